#pragma once
// The interface files compiled into the program, Brotli-compressed, and how a request
// path finds one of them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "result/result.hpp"

namespace hub::shell {

struct UiFile {
    std::string_view path;                // "/index.html": forward slashes, one leading '/'
    std::span<const std::uint8_t> data;   // Brotli stream
    std::size_t original_size = 0;        // bytes after decompression
};

struct ServedFile {
    std::string path;          // the table entry that answered
    std::string content_type;
    std::string body;
};

class UiFileTable {
public:
    explicit UiFileTable(std::span<const UiFile> files);

    const UiFile* find(std::string_view key) const;
    std::size_t size() const { return by_path_.size(); }

    // Looks up the key, the key + ".html", the key + "/index.html", then "/index.html",
    // and decompresses the first hit. Fails only for a table without "/index.html" or a
    // damaged entry.
    Result<ServedFile> serve(std::string_view request_path) const;

private:
    std::unordered_map<std::string_view, const UiFile*> by_path_;
};

// A request path as a table key: one trailing '/' dropped, percent-decoded, one leading
// '/' dropped, empty meaning "index.html", components joined behind one leading '/'.
std::string ui_file_key(std::string_view request_path);

// The content type served for a file, by its extension.
std::string_view content_type_for(std::string_view path);

// The table compiled into the program.
const UiFileTable& embedded_ui_files();

}  // namespace hub::shell
