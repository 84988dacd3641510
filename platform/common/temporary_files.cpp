#include "platform/temporary_files.hpp"

#include <charconv>
#include <vector>

#include "platform/processes.hpp"
#include "platform/utf8_path.hpp"

namespace hub::platform {

namespace {

constexpr std::string_view kMarker = ".tmp-";

// A decimal number without sign or leading zero that fits 64 bits.
std::optional<std::uint64_t> decimal(std::string_view digits) {
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string temporary_file_name(std::string_view file_name, std::uint64_t process_id, std::uint64_t counter) {
    std::string name = ".";
    name += file_name;
    name += kMarker;
    name += std::to_string(process_id);
    name += '-';
    name += std::to_string(counter);
    return name;
}

std::optional<std::uint64_t> temporary_file_writer(std::string_view entry_name, std::string_view file_name) {
    if (!entry_name.starts_with('.')) return std::nullopt;
    entry_name.remove_prefix(1);
    if (!entry_name.starts_with(file_name)) return std::nullopt;
    entry_name.remove_prefix(file_name.size());
    if (!entry_name.starts_with(kMarker)) return std::nullopt;
    entry_name.remove_prefix(kMarker.size());
    const std::size_t dash = entry_name.find('-');
    if (dash == std::string_view::npos || !decimal(entry_name.substr(dash + 1))) return std::nullopt;
    return decimal(entry_name.substr(0, dash));
}

void remove_stale_temporaries(const std::filesystem::path& directory, const std::filesystem::path& file_name) {
    namespace fs = std::filesystem;
    const std::string name = utf8_from_path(file_name);
    std::vector<fs::path> stale;
    std::error_code error;
    fs::directory_iterator listing(directory.empty() ? fs::path(".") : directory, error);
    for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
        const auto writer = temporary_file_writer(utf8_from_path(listing->path().filename()), name);
        if (writer && !process_is_running(*writer)) stale.push_back(listing->path());
    }
    for (const fs::path& entry : stale) {
        // Only files: a directory of that name is nobody's temporary.
        std::error_code ignored;
        if (fs::is_regular_file(fs::symlink_status(entry, ignored))) fs::remove(entry, ignored);
    }
}

}  // namespace hub::platform
