/*
 * Gives a test a fresh directory under the system temporary directory, removed with everything in
 * it when the ScratchDirectory is destroyed. operator/ and write take UTF-8 relative paths through
 * path_from_utf8, and the free helpers set file times and list or read files.
 */
#include "test_support/scratch_directory.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "platform/utf8_path.hpp"

namespace hub::test_support {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
    // A fresh name that no one else holds: create_directory fails on a taken one.
    std::random_device random;
    // Up to 100 random decimal names are tried before it gives up with an exception.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = fs::temp_directory_path() / ("hub-test-" + std::to_string(random()));
        if (fs::create_directory(path_)) return;
    }
    throw std::runtime_error("cannot create a scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
}

fs::path ScratchDirectory::operator/(std::string_view relative) const {
    return path_ / platform::path_from_utf8(relative);
}

fs::path ScratchDirectory::write(std::string_view relative, std::string_view bytes) const {
    const fs::path file = *this / relative;
    // Creates missing parents, so write("a/b/c.txt", ...) makes a and a/b first.
    fs::create_directories(file.parent_path());
    // trunc replaces any existing content.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

fs::file_time_type file_time_at(std::int64_t unix_seconds) {
    // Converts through the system clock, since file_clock's epoch can differ from the Unix one.
    return std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(unix_seconds)));
}

std::set<std::string> entry_names(const fs::path& directory) {
    std::set<std::string> names;
    // Lists one level only; entries come back as file names, sorted by the set.
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; an unopenable path gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace hub::test_support
