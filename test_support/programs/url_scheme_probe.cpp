// Test program: registers itself as the handler of the "mirecastle" scheme, or records how
// the desktop started it.
//
//   url-scheme-probe register      registers the running program, prints the error code
//   url-scheme-probe ARGUMENT...   appends each argument as a line to $PROBE_RECORD
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/url_scheme_registration.hpp"

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "register") {
        const auto registered = hub::platform::register_url_scheme_handler({"mirecastle", "com.example.probe", "Probe"});
        std::printf("%d\n", registered ? 0 : registered.error_code().value());
        return 0;
    }
    const char* record = std::getenv("PROBE_RECORD");
    if (!record) return 2;
    std::FILE* file = std::fopen(record, "a");
    if (!file) return 2;
    std::fprintf(file, "%d\n", argc - 1);
    for (int i = 1; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
    std::fclose(file);
    return 0;
}
