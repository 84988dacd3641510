// The Windows engine's rules that need no window or runtime: what counts as the local
// origin and how its requests are answered, the channel's framing, which runtime versions
// the host takes, what it does about the failures the runtime reports.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "webview2/local_origin.hpp"
#include "webview2/local_response.hpp"
#include "webview2/page_channel.hpp"
#include "webview2/runtime_failures.hpp"
#include "webview2/runtime_version.hpp"

namespace hub::shell {
// The table the LocalResponse cases serve from; each expected body is compared with the bytes
// fixture() reads for the same path.
const UiFileTable& fixture_ui_files();
}

namespace {

using namespace hub::shell::webview;

// Reads the whole file at HUB_SHELL_FIXTURE_DIST plus `relative` in binary mode, so bytes come
// back unchanged; if the file cannot be opened, the read yields an empty string.
std::string fixture(const std::string& relative) {
    std::ifstream in(std::string(HUB_SHELL_FIXTURE_DIST) + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The cases show the rules: scheme and host match regardless of case, and an explicit :80 is
// accepted. Any other port, https, user info, a longer or sub-host, or a non-URL gives nullopt.
// The path drops the query and fragment, an empty path becomes "/", and percent-escapes are kept
// as written.
TEST(LocalOrigin, OnlyPlainHttpOnTheFixedHostIsLocal) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"http://mirecastle-hub.localhost/", "/"},
        {"http://mirecastle-hub.localhost", "/"},
        {"http://mirecastle-hub.localhost/index.html?x=1#top", "/index.html"},
        {"HTTP://Mirecastle-Hub.LOCALHOST:80/assets/a.js", "/assets/a.js"},
        {"http://mirecastle-hub.localhost/icons/%E5%9B%BE.png", "/icons/%E5%9B%BE.png"},
        {"https://mirecastle-hub.localhost/", std::nullopt},
        {"http://mirecastle-hub.localhost:8080/", std::nullopt},
        {"http://user@mirecastle-hub.localhost/", std::nullopt},
        {"http://mirecastle-hub.localhost.example.com/", std::nullopt},
        {"http://evil.mirecastle-hub.localhost/", std::nullopt},
        {"http://localhost/", std::nullopt},
        {"about:blank", std::nullopt},
        {"not a url", std::nullopt},
    };
    // Streaming `uri` into the failure message names the case that failed.
    for (const auto& [uri, path] : cases) EXPECT_EQ(local_path(uri), path) << uri;
    EXPECT_EQ(local_url("index.html"), "http://mirecastle-hub.localhost/index.html");
    EXPECT_EQ(local_request_filter(), "http://mirecastle-hub.localhost/*");
}

TEST(LocalResponse, ServesTheTableByItsRuleAndRefusesOtherOrigins) {
    const auto& files = hub::shell::fixture_ui_files();
    struct Case {
        std::string uri;
        int status;
        std::string content_type;
        std::string file;  // whose bytes the body is; empty: not a file
    };
    // The query is stripped before lookup (style.css?v=2), and "/guide" resolves to its
    // directory's index.html. Another port or origin gets a 404 with a plain-text type and no file
    // body to compare.
    const Case cases[] = {
        {"http://mirecastle-hub.localhost/", 200, "text/html", "/index.html"},
        {"http://mirecastle-hub.localhost/assets/app.js", 200, "text/javascript", "/assets/app.js"},
        {"http://mirecastle-hub.localhost/assets/style.css?v=2", 200, "text/css", "/assets/style.css"},
        {"http://mirecastle-hub.localhost/icons/chrome.png", 200, "image/png", "/icons/chrome.png"},
        {"http://mirecastle-hub.localhost/guide", 200, "text/html", "/guide/index.html"},
        // A path the table lacks: the table's own last resort, the page.
        {"http://mirecastle-hub.localhost/icons/nothing.png", 200, "text/html", "/index.html"},
        {"http://mirecastle-hub.localhost:81/index.html", 404, "text/plain; charset=utf-8", ""},
        {"https://example.com/index.html", 404, "text/plain; charset=utf-8", ""},
    };
    for (const auto& c : cases) {
        const LocalResponse response = local_response(files, c.uri);
        EXPECT_EQ(response.status, c.status) << c.uri;
        // The expected header block is exactly one Content-Type line, so any extra header fails
        // the case.
        EXPECT_EQ(response.headers, "Content-Type: " + c.content_type) << c.uri;
        // An empty `file` skips the body check, which is how the 404 cases opt out.
        if (!c.file.empty()) {
            EXPECT_EQ(response.body, fixture(c.file)) << c.uri;
        }
    }
}

// A message is a decimal id, one space, then the text, which is kept verbatim, for example 42 and
// the JSON array after it.
TEST(PageChannel, ReadsOnlyMessagesOfItsFormAndAnswersById) {
    const auto message = read_channel_message("42 [\"token\",\"list_tools\",{}]");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->id, 42u);
    EXPECT_EQ(message->text, "[\"token\",\"list_tools\",{}]");
    // A bare id and space is valid and gives empty text.
    EXPECT_EQ(read_channel_message("7 ")->text, "");
    // Refused: empty input, no space, a leading space, a non-digit start, a sign, and a 23-digit
    // id too large for the id type.
    for (const char* bad : {"", "[1]", " 1 x", "x1 y", "-1 x", "+1 x", "99999999999999999999999 x"}) {
        EXPECT_FALSE(read_channel_message(bad)) << bad;
    }
    // A reply uses the same framing: the id, a space, then the text.
    EXPECT_EQ(channel_reply(42, "[true,null]"), "42 [true,null]");
}

TEST(PageChannel, PageScriptsRunInTheLocalTopFrameOnly) {
    const std::string script = local_top_frame_script("// last line is a comment");
    // rfind with position 0 only matches at the start, so this checks that the guard is a prefix
    // of the script.
    EXPECT_EQ(script.rfind("if (window === window.top && location.origin === \"http://mirecastle-hub.localhost\") {\n", 0), 0u);
    // The wrapped code is followed by a newline before the closing brace, so a trailing line
    // comment cannot swallow the brace.
    EXPECT_NE(script.find("// last line is a comment\n}"), std::string::npos);
}

TEST(RuntimeVersion, TakesFourPartVersionsFromTheOldestUsableOn) {
    const std::pair<const char*, bool> cases[] = {
        {"131.0.2903.70", true}, {"86.0.616.0", true},  {"86.0.615.99", false}, {"85.9.9999.0", false},
        {"0.0.0.0", false},      {"", false},           {"131.0.2903", false},  {"131.0.2903.70.1", false},
        {"131.0.x.70", false},   {" 131.0.2903.70", false},
    };
    for (const auto& [version, usable] : cases) EXPECT_EQ(runtime_version_usable(version), usable) << version;
}

// Cancellation and a taken data folder are final on any failure count. Any other error, such as
// E_FAIL or a missing file, is retried after the first failure and fails from the second on.
TEST(RuntimeFailures, ACreationIsTriedOnceMoreUnlessCancelledOrItsDataFolderIsTaken) {
    const HRESULT taken = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    const HRESULT missing = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    struct Case {
        HRESULT error;
        int failures;
        CreationOutcome outcome;
    };
    const Case cases[] = {
        {E_ABORT, 1, CreationOutcome::cancelled},        {E_ABORT, 2, CreationOutcome::cancelled},
        {taken, 1, CreationOutcome::data_folder_in_use}, {taken, 2, CreationOutcome::data_folder_in_use},
        {E_FAIL, 1, CreationOutcome::retry},             {missing, 1, CreationOutcome::retry},
        {E_FAIL, 2, CreationOutcome::failed},            {missing, 3, CreationOutcome::failed},
    };
    for (const auto& c : cases) {
        // std::hex prints the HRESULT in its usual hexadecimal form in failure messages.
        EXPECT_EQ(creation_outcome(c.error, c.failures), c.outcome) << std::hex << c.error << " #" << c.failures;
    }
}

}  // namespace
