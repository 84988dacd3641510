// mirecastle-hub: the desktop application.

#include "platform/program_entry.hpp"
#include "startup/process_arguments.hpp"
#include "startup/run.hpp"

// Records the launch's arguments before run, which passes them to the host builder.
int main(int argc, char** argv) {
    hub::shell::record_process_arguments(hub::platform::program_arguments(argc, argv));
    hub::shell::run();
}
