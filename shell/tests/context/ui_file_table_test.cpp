/*
 * Tests the embedded UI file table against the fixture build folder. It covers how request paths
 * become keys, that every file is embedded at its size on disk, which file a request is served
 * with what content type, and when serving fails.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "context/ui_file_table.hpp"

namespace hub::shell {
const UiFileTable& fixture_ui_files();
}

namespace {

using hub::shell::content_type_for;
using hub::shell::fixture_ui_files;
using hub::shell::ui_file_key;

// Reads a fixture file whole as bytes; a file that cannot be opened reads as empty.
std::string fixture(const std::string& relative) {
    std::ifstream in(std::string(HUB_SHELL_FIXTURE_DIST) + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(UiFileKey, NormalisesRequestPaths) {
    // Empty and / mean /index.html. Trailing and repeated slashes and . segments are removed.
    // Escapes are decoded, %2F included, while a % without two hex digits stays as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/assets/app.js", "/assets/app.js"},
        {"assets/app.js", "/assets/app.js"},
        {"/guide/", "/guide"},
        {"//assets//./app.js", "/assets/app.js"},
        {"/icons/%E5%9B%BE.png", "/icons/\xE5\x9B\xBE.png"},
        {"/a%2Fb", "/a/b"},
        {"/100%", "/100%"},
        {"/%zz", "/%zz"},
    };
    for (const auto& [request, key] : cases) EXPECT_EQ(ui_file_key(request), key) << request;
}

TEST(UiFileTable, EmbedsEveryFileOfTheBuildFolder) {
    const auto& table = fixture_ui_files();
    // Exactly six, so any file embedded beyond the listed ones also fails.
    EXPECT_EQ(table.size(), 6u);
    for (const char* path : {"/index.html", "/assets/app.js", "/assets/style.css", "/brand-mark.svg", "/icons/chrome.png", "/guide/index.html"}) {
        const auto* file = table.find(path);
        ASSERT_NE(file, nullptr) << path;
        // original_size must equal the file's byte count on disk.
        EXPECT_EQ(file->original_size, fixture(path).size()) << path;
    }
}

TEST(UiFileTable, ServesDecompressedFilesInLookupOrder) {
    struct Case {
        const char* request;
        const char* served_path;
        const char* content_type;
    };
    const Case cases[] = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/assets/app.js", "/assets/app.js", "text/javascript"},
        {"/assets/style.css", "/assets/style.css", "text/css"},
        {"/brand-mark.svg", "/brand-mark.svg", "image/svg+xml"},
        {"/icons/chrome.png", "/icons/chrome.png", "image/png"},
        {"/index", "/index.html", "text/html"},             // key + ".html"
        {"/guide", "/guide/index.html", "text/html"},       // key + "/index.html"
        {"/guide/", "/guide/index.html", "text/html"},
        {"/icons/missing.png", "/index.html", "text/html"}, // falls back to the page
        {"/../index.html", "/index.html", "text/html"},
        {"/assets/APP.JS", "/index.html", "text/html"},     // keys are case-sensitive
    };
    for (const auto& c : cases) {
        auto served = fixture_ui_files().serve(c.request);
        ASSERT_TRUE(served.ok()) << c.request;
        EXPECT_EQ(served->path, c.served_path) << c.request;
        EXPECT_EQ(served->content_type, c.content_type) << c.request;
        // Byte-for-byte equality with the fixture checks that the body was decompressed intact.
        EXPECT_EQ(served->body, fixture(c.served_path)) << c.request;
    }
}

TEST(UiFileTable, FailsOnlyWithoutAPageToFallBackTo) {
    // With no files, there is no page to fall back to.
    const hub::shell::UiFileTable empty({});
    EXPECT_FALSE(empty.serve("/").ok());
    const std::uint8_t garbage[] = {0xff, 0xff, 0xff};
    // An index page whose stored bytes cannot be decompressed is itself the fallback, so serving
    // fails here too.
    const hub::shell::UiFile damaged[] = {{"/index.html", garbage, 10}};
    EXPECT_FALSE(hub::shell::UiFileTable(damaged).serve("/").ok());
}

TEST(ContentType, FollowsTheFileKind) {
    // Only the extension decides: hashed names keep theirs, and a name without a recognised
    // extension, even one ending in js without a dot, is served as application/octet-stream.
    EXPECT_EQ(content_type_for("/assets/index-DWR8QvH2.js"), "text/javascript");
    EXPECT_EQ(content_type_for("/assets/index-DsPQ5LPg.css"), "text/css");
    EXPECT_EQ(content_type_for("/icons/wsl.png"), "image/png");
    EXPECT_EQ(content_type_for("/brand-mark.svg"), "image/svg+xml");
    EXPECT_EQ(content_type_for("/index.html"), "text/html");
    EXPECT_EQ(content_type_for("/data.bin"), "application/octet-stream");
    EXPECT_EQ(content_type_for("/js"), "application/octet-stream");
}

}  // namespace
