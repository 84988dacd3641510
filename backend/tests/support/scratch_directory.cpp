/*
 * Test scratch space: a fresh directory under the system's temporary directory, removed with
 * everything in it when the object is destroyed, plus helpers that write, list and read files.
 */
#include "support/scratch_directory.hpp"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace hub::testing {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
    // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the created path.
    std::string pattern = (fs::temp_directory_path() / "hub-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch directory");
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    // Removal errors are ignored, so the destructor never throws.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path ScratchDirectory::write(std::string_view relative, std::string_view bytes) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

fs::file_time_type file_time_at(std::int64_t unix_seconds) {
    return std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(unix_seconds)));
}

std::set<std::string> entry_names(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace hub::testing
