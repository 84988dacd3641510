/*
 * Maps request paths onto a table of Brotli-compressed interface files. The constructor indexes
 * entries by their path views, which point into the caller's span, so that span must outlive the
 * table. serve turns the request into a key with ui_file_key, tries four candidate keys in order,
 * decompresses the first hit into a buffer of its recorded size and labels it with
 * content_type_for.
 */
#include "context/ui_file_table.hpp"

#include <brotli/decode.h>

#include <array>

namespace hub::shell {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '%' not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the '%': for "%41", i = 0 and 2 < 3, so it decodes to 'A'.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%2F" decodes to '/', so an encoded slash later splits components in ui_file_key
                // like a real one.
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

Result<std::string> decompress(const UiFile& file) {
    // The buffer is exactly original_size bytes, so a stream that decodes to fewer bytes, or needs
    // more, fails.
    std::string body(file.original_size, '\0');
    std::size_t decoded_size = body.size();
    const auto status = BrotliDecoderDecompress(file.data.size(), file.data.data(), &decoded_size,
                                                reinterpret_cast<std::uint8_t*>(body.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != body.size()) {
        return fail("damaged interface file " + std::string(file.path));
    }
    return body;
}

}  // namespace

UiFileTable::UiFileTable(std::span<const UiFile> files) {
    // emplace keeps the first entry when two entries share a path.
    for (const auto& file : files) by_path_.emplace(file.path, &file);
}

const UiFile* UiFileTable::find(std::string_view key) const {
    const auto it = by_path_.find(key);
    return it == by_path_.end() ? nullptr : it->second;
}

Result<ServedFile> UiFileTable::serve(std::string_view request_path) const {
    const std::string key = ui_file_key(request_path);
    // For "/docs" the order is "/docs", "/docs.html", "/docs/index.html", then "/index.html", so
    // an unknown path gets the main page.
    const std::array candidates{key, key + ".html", key + "/index.html", std::string("/index.html")};
    for (const auto& candidate : candidates) {
        const UiFile* file = find(candidate);
        if (!file) continue;
        auto body = decompress(*file);
        // A damaged hit fails the request rather than falling through to the next candidate.
        if (!body) return body.failure();
        return ServedFile{std::string(file->path), std::string(content_type_for(file->path)), std::move(*body)};
    }
    return fail("the interface has no /index.html");
}

std::string ui_file_key(std::string_view request_path) {
    // Only one trailing '/' is dropped, and before decoding: "/a//" keeps one, which then forms an
    // empty component and vanishes.
    if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
    std::string path = percent_decode(request_path);
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (path.empty()) path = "index.html";

    // Empty and "." components vanish, as in a file-system path.
    std::string key;
    std::size_t start = 0;
    // The `<=` reads the component after the last '/'; find then gives npos, which is clamped to
    // the size. "a/./b" gives "/a/b", while ".." components are kept as they are.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view component(path.data() + start, end - start);
        if (!component.empty() && component != ".") {
            key += '/';
            key += component;
        }
        start = end + 1;
    }
    // The key is empty only when every component was empty or ".", as for ".", which gives "/".
    return key.empty() ? "/" : key;
}

std::string_view content_type_for(std::string_view path) {
    struct Kind {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr std::array<Kind, 10> kinds{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".json", "application/json"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain"},
    }};
    for (const auto& kind : kinds) {
        // Suffixes are compared in table order and case-sensitively, so "app.JS" gets
        // application/octet-stream.
        if (path.size() >= kind.extension.size() && path.substr(path.size() - kind.extension.size()) == kind.extension) {
            return kind.type;
        }
    }
    return "application/octet-stream";
}

}  // namespace hub::shell
