// The Windows program, mirecastle-hub.exe, run under Wine against the stand-in Edge web view
// runtime: the runtime found as an installed one is found, the interface served from the
// local origin, page messages answered by the backend, events delivered, foreign pages and
// navigation refused, a later launch's link handed to the running window, the window closed
// with exit code 0, also while its web view is being made; a failed creation tried again and
// the browser process's exit recovered from. Without a runtime, or with failures the program
// cannot get over, a message box says what is wrong and the process ends through fail-fast. The stand-in records the host's calls in a transcript and plays
// what "the page" does from a scenario (shell/tests/win/standin_runtime/entry.c).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_process.hpp"
#include "transcript.hpp"

namespace hub::test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kHost = HUB_HOST_PROGRAM;
const fs::path kStandIn = HUB_STANDIN_LIBRARY;
const fs::path kInterface = HUB_UI_DIST_DIR;
const fs::path kLinuxCatalogue = HUB_LINUX_LIST_TOOLS;
constexpr wchar_t kWindowClass[] = L"MirecastleHubWindow";
constexpr char kOrigin[] = "http://mirecastle-hub.localhost";
constexpr DWORD kFailFastStatus = 0xC0000409;

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string utf8(const std::wstring& text) {
    const auto u8 = fs::path(text).u8string();
    return std::string(u8.begin(), u8.end());
}

// The interface's script or style sheet, by extension.
fs::path interface_asset(const std::string& extension) {
    for (const auto& entry : fs::directory_iterator(kInterface / "assets")) {
        if (entry.path().extension() == extension) return entry.path();
    }
    return {};
}

// The page's first steps in every scenario: the document loaded, the bridge's token taken.
const std::vector<std::string> kPageLoaded = {
    std::string("wait-line resource-response\\t") + kOrigin + "/index.html",
    R"(capture TOKEN var\stoken\s=\s" ";)",
};

// A message of the page's channel, "<id> <invoke message>", posted from `source`.
std::string post(const std::string& source, int id, const std::string& command, const std::string& args) {
    return "post-string " + source + " " + std::to_string(id) + " [\"${TOKEN}\",\"" + command + "\"," + args + "]";
}

// The reply to message `id`, as the host posted it.
std::string reply(const Transcript& transcript, int id) {
    const std::string start = std::to_string(id) + " ";
    for (const auto& record : transcript.all("PostWebMessageAsString")) {
        if (record.size() > 1 && record[1].rfind(start, 0) == 0) return record[1].substr(start.size());
    }
    return "(no reply to " + std::to_string(id) + ")";
}

// The runtime's entry-point calls: checkRunningInstance, the runtime type, the data folder.
constexpr char kInstalledRuntime[] = "0";
constexpr char kFixedVersionRuntime[] = "1";

std::vector<TranscriptRecord> runtime_starts(const Transcript& transcript) {
    return transcript.all("CreateWebViewEnvironmentWithOptionsInternal");
}

// The second field of every record named `name`, in order.
std::vector<std::string> second_fields(const Transcript& transcript, std::string_view name) {
    std::vector<std::string> out;
    for (const auto& record : transcript.all(name)) out.push_back(record.size() > 1 ? record[1] : "");
    return out;
}

struct Ending {
    std::optional<DWORD> code;
    std::optional<MessageBoxSeen> box;
};

// Waits up to `limit` for the program to end; a message box it shows meanwhile is read and
// answered, as a user would.
Ending ending(HostProcess& host, std::chrono::milliseconds limit) {
    Ending out;
    eventually([&] {
        if (!out.box) out.box = answer_message_box(host.id(), 0ms);
        out.code = host.wait(0ms);
        return out.code.has_value();
    }, limit);
    return out;
}

// One start, with the per-user data folder named by the application identifier.
std::vector<TranscriptRecord> started_once(const char* runtime_type) {
    return {{"CreateWebViewEnvironmentWithOptionsInternal", "1", runtime_type,
             utf8(_wgetenv(L"LOCALAPPDATA")) + "\\com.mirecastle.hub"}};
}

class WindowsHost : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = fs::path(HUB_HOST_TEST_WORK) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work_);
        fs::create_directories(work_);
    }

    fs::path transcript_file() const { return work_ / "transcript.txt"; }
    // Forward slashes: a backslash in a scenario line starts an escape.
    std::string scenario_path(const char* name) const { return (work_ / name).generic_string(); }

    // Starts the host with the stand-in playing `steps`.
    std::unique_ptr<HostProcess> start(const std::vector<std::string>& steps,
                                       const std::vector<std::wstring>& arguments = {}) {
        std::ofstream scenario(work_ / "scenario.txt", std::ios::binary);
        scenario << "timeout 20000\n";
        for (const auto& step : steps) scenario << step << "\n";
        scenario.close();
        const ScopedEnvironment transcript(L"HUB_STANDIN_TRANSCRIPT", transcript_file().c_str());
        const ScopedEnvironment plays(L"HUB_STANDIN_SCENARIO", (work_ / "scenario.txt").c_str());
        return std::make_unique<HostProcess>(kHost, arguments, work_ / "host");
    }

    // The scenario ran to its end and the program left with exit code 0.
    Transcript finished(HostProcess& host) {
        const auto code = host.wait(60s);
        EXPECT_EQ(code, std::optional<DWORD>(0)) << host.standard_error();
        Transcript transcript(transcript_file());
        const int failure = transcript.find({"failure"});
        EXPECT_EQ(failure, -1) << (failure < 0 ? "" : transcript.records()[static_cast<std::size_t>(failure)].back());
        EXPECT_NE(transcript.find({"scenario-end", "completed"}), -1);
        EXPECT_NE(transcript.find({"Close"}), -1);
        return transcript;
    }

    fs::path work_;
};

// Found as an installed runtime (the stand-in registered per machine, as the runtime's
// installer does): the interface served and talked to, refusals, the window closed.
TEST_F(WindowsHost, ServesTheInterfaceAnswersThePageAndClosesWithZero) {
    const std::string local = std::string(kOrigin) + "/index.html";
    const fs::path script = interface_asset(".js");
    const fs::path style = interface_asset(".css");
    std::vector<std::string> steps = kPageLoaded;
    steps.insert(steps.end(), {
        "request script " + std::string(kOrigin) + "/assets/" + script.filename().string(),
        "request stylesheet " + std::string(kOrigin) + "/assets/" + style.filename().string(),
        "request image " + std::string(kOrigin) + "/icons/no-such-icon.png",
        "request document " + std::string(kOrigin) + "/",
        post(local, 1, "list_tools", "{}"),
        "wait-line PostWebMessageAsString\\t1\\s",
        post(local, 2, "event:listen", R"({"event":"hub-test","handler":7})"),
        "wait-line PostWebMessageAsString\\t2\\s",
        post(local, 3, "event:emit", R"({"event":"hub-test","payload":"事件"})"),
        "wait-line script-executed",
        post("https://example.com/", 4, "list_tools", "{}"),
        "wait-line PostWebMessageAsString\\t4\\s",
        "navigate https://example.com/",
        "new-window https://example.com/popup",
        "close",
    });
    auto host = start(steps);
    ASSERT_TRUE(host->started());
    const Transcript transcript = finished(*host);

    EXPECT_EQ(runtime_starts(transcript), started_once(kInstalledRuntime));
    for (const auto& setting : std::vector<std::vector<std::string>>{{"put_IsZoomControlEnabled", "0"},
                                                                      {"put_AreDefaultScriptDialogsEnabled", "1"},
                                                                      {"put_IsWebMessageEnabled", "1"},
                                                                      {"put_AreDevToolsEnabled", "0"}}) {
        EXPECT_NE(transcript.find(setting), -1) << setting[0];
    }
    EXPECT_NE(transcript.find({"AddWebResourceRequestedFilter", std::string(kOrigin) + "/*", "all"}), -1);

    // The bridge and the plugins' scripts are in before the first navigation.
    const auto scripts = transcript.all("AddScriptToExecuteOnDocumentCreated");
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_NE(scripts[0][1].find("window.__MIRECASTLE_BRIDGE__"), std::string::npos);
    EXPECT_NE(scripts[0][1].find("window.chrome.webview"), std::string::npos);
    const int navigate = transcript.find({"Navigate", local});
    ASSERT_NE(navigate, -1);
    const int second_script = transcript.find({"script-added", "2"});
    ASSERT_NE(second_script, -1);
    EXPECT_LT(second_script, navigate);
    EXPECT_NE(transcript.find({"navigation-starting", local, "host", "allowed"}), -1);

    // Every request of the local origin from the embedded files; a path the table lacks
    // gets the page, as the table's lookup says.
    const std::string page = read_file(kInterface / "index.html");
    struct Served {
        std::string path;
        std::string content_type;
        std::string body;
    };
    for (const Served& served : std::vector<Served>{{"/index.html", "text/html", page},
                                                    {"/assets/" + script.filename().string(), "text/javascript", read_file(script)},
                                                    {"/assets/" + style.filename().string(), "text/css", read_file(style)},
                                                    {"/icons/no-such-icon.png", "text/html", page},
                                                    {"/", "text/html", page}}) {
        const int at = transcript.find({"resource-response", kOrigin + served.path, "200", "OK"});
        ASSERT_NE(at, -1) << served.path;
        const auto& response = transcript.records()[static_cast<std::size_t>(at)];
        EXPECT_EQ(response[4], "Content-Type: " + served.content_type) << served.path;
        EXPECT_TRUE(transcript.body(response) == served.body) << served.path;
    }

    // The backend's catalogue, byte for byte as the Linux build answers it.
    const std::string linux_answer = read_file(kLinuxCatalogue);
    ASSERT_EQ(linux_answer.rfind("ok ", 0), 0u);
    EXPECT_TRUE(reply(transcript, 1) == "[true," + linux_answer.substr(3, linux_answer.size() - 4) + "]");

    // The event reached the page's bridge, for the listener's callback.
    EXPECT_EQ(reply(transcript, 2), "[true,1]");
    const auto delivered = transcript.all("ExecuteScript");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_NE(delivered[0][1].find(R"([[7,\"hub-test\",1,[\"事件\"]]])"), std::string::npos) << delivered[0][1];
    EXPECT_NE(delivered[0][1].find("b.deliver(out)"), std::string::npos);

    // A page of another origin is refused; so are navigation away and new windows.
    EXPECT_EQ(reply(transcript, 4), R"([false,"command list_tools refused: the page is not from the local origin"])");
    EXPECT_NE(transcript.find({"navigation-starting", "https://example.com/", "user", "cancelled"}), -1);
    EXPECT_NE(transcript.find({"new-window", "https://example.com/popup", "1", "0"}), -1);
}

// A later launch with an install link: it hands over and ends with 0 without a window of its
// own; the running window comes back from the taskbar and its page gets the link.
TEST_F(WindowsHost, LaterLaunchBringsTheWindowBackWithItsLink) {
    const std::string link = "mirecastle://install?pkg=claude-code";
    std::vector<std::string> steps = kPageLoaded;
    steps.insert(steps.end(), {
        post(std::string(kOrigin) + "/index.html", 1, "event:listen", R"({"event":"deep-link://new-url","handler":5})"),
        "wait-line PostWebMessageAsString\\t1\\s",
        "touch " + scenario_path("listening"),
        "wait-file " + scenario_path("handed-over"),
        "wait-line ExecuteScript\\t",
        "close",
    });
    auto host = start(steps);
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(eventually([&] { return fs::exists(work_ / "listening"); }, 30s));

    const HWND window = host->window(kWindowClass);
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(eventually([&] { return ::IsIconic(window) != FALSE; }, 10s));

    HostProcess later(kHost, {std::wstring(link.begin(), link.end())}, work_ / "later");
    EXPECT_EQ(later.wait(30s), std::optional<DWORD>(0)) << later.standard_error();
    EXPECT_TRUE(eventually([&] { return ::IsIconic(window) == FALSE; }, 10s));
    std::ofstream(work_ / "handed-over").close();

    const Transcript transcript = finished(*host);
    // One web view in all: the later launch made none.
    EXPECT_EQ(runtime_starts(transcript), started_once(kInstalledRuntime));
    const auto delivered = transcript.all("ExecuteScript");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_NE(delivered[0][1].find(R"(\"deep-link://new-url\",1,[[\")" + link + R"(\"]])"), std::string::npos)
        << delivered[0][1];
    // Minimised, the web view was hidden; restored, shown again.
    const int hidden = transcript.find({"put_IsVisible", "0"});
    ASSERT_NE(hidden, -1);
    EXPECT_NE(transcript.find({"put_IsVisible", "1"}, hidden), -1);
}

// A slow first start: the user closes the window while its web view is being made, and the
// runtime cancels the creation (E_ABORT, from inside the window's WM_DESTROY). Nothing failed:
// no box, and exit code 0 as after any close.
TEST_F(WindowsHost, ClosingTheWindowWhileItsWebViewIsMadeEndsWithZero) {
    auto host = start({"controller-held 1"});
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(eventually([&] { return Transcript(transcript_file()).find({"controller-held"}) != -1; }, 30s));
    const HWND window = host->window(kWindowClass);
    ASSERT_NE(window, nullptr);
    ::PostMessageW(window, WM_CLOSE, 0, 0);

    const Ending end = ending(*host, 30s);
    EXPECT_FALSE(end.box) << utf8(end.box ? end.box->text : L"");
    EXPECT_EQ(end.code, std::optional<DWORD>(0)) << host->standard_error();
    const Transcript transcript(transcript_file());
    EXPECT_EQ(second_fields(transcript, "controller-completed"), std::vector<std::string>{"0x80004004"});
    EXPECT_EQ(transcript.all("CreateCoreWebView2Controller").size(), 1u) << "a cancelled creation is not tried again";
}

// The first creation fails and is tried again from a new environment; later the browser
// process exits with an event on its way to the page (its evaluation never ends) and a new
// web view in the same window serves the page afresh, whose listeners get the events from
// then on; a render process that exits has the page loaded again. The window closes with 0.
TEST_F(WindowsHost, RetriesAFailedCreationAndRecoversFromTheBrowsersExit) {
    const std::string local = std::string(kOrigin) + "/index.html";
    std::vector<std::string> steps = {"controller-fails 1 0x80004005"};
    steps.insert(steps.end(), kPageLoaded.begin(), kPageLoaded.end());
    steps.insert(steps.end(), {
        post(local, 1, "event:listen", R"({"event":"hub-test","handler":7})"),
        "wait-line PostWebMessageAsString\\t1\\s",
        "mark",
        // On the same turn of the loop as the event's delivery: its evaluation is under way.
        post(local, 2, "event:emit", R"({"event":"hub-test","payload":"前"})"),
        "process-failed browser_process_exited",
        "wait-line resource-response\\t" + local,
        post(local, 3, "event:listen", R"({"event":"hub-test","handler":8})"),
        "wait-line PostWebMessageAsString\\t3\\s",
        post(local, 4, "event:emit", R"({"event":"hub-test","payload":"后"})"),
        "wait-line script-executed\\tnull",
        "mark",
        "process-failed render_process_exited",
        "wait-line resource-response\\t" + local,
        "close",
    });
    auto host = start(steps);
    ASSERT_TRUE(host->started());
    const Transcript transcript = finished(*host);

    // A new environment for the second creation and one after the browser's exit.
    const auto starts = runtime_starts(transcript);
    ASSERT_EQ(starts.size(), 3u);
    for (const auto& start : starts) EXPECT_EQ(start, started_once(kInstalledRuntime)[0]);
    EXPECT_EQ(second_fields(transcript, "controller-completed"),
              (std::vector<std::string>{"0x80004005", "0x00000000", "0x00000000"}));
    EXPECT_NE(transcript.find({"process-failed", "browser_process_exited", "1"}), -1);

    // The new web view got the page scripts and the page before the events.
    const int exited = transcript.find({"process-failed", "browser_process_exited"});
    const int served_again = transcript.find({"resource-response", local, "200"}, exited);
    ASSERT_NE(served_again, -1);
    EXPECT_EQ(transcript.all("AddScriptToExecuteOnDocumentCreated").size(), 4u);
    EXPECT_EQ(transcript.all("Navigate").size(), 2u);

    // The batch on its way when the browser exited never came back; the new page's listener
    // got the later event all the same.
    EXPECT_NE(transcript.find({"completion-dropped", "script-executed"}), -1);
    const auto delivered = transcript.all("ExecuteScript");
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_NE(delivered[0][1].find(R"([[7,\"hub-test\",1,[\"前\"]]])"), std::string::npos) << delivered[0][1];
    EXPECT_NE(delivered[1][1].find(R"([[8,\"hub-test\",2,[\"后\"]]])"), std::string::npos) << delivered[1][1];

    // After the render process's exit, the page again.
    const int reloaded = transcript.find({"Reload"});
    ASSERT_NE(reloaded, -1);
    EXPECT_GT(reloaded, transcript.find({"process-failed", "render_process_exited", "1"}));
    EXPECT_NE(transcript.find({"resource-response", local, "200"}, reloaded), -1);
}

// What the program cannot get over: another program with the web view's data folder (no
// retry helps), a creation that fails again when tried again, a browser process or a page's
// process that keeps exiting. A box says which, then the report goes to standard error and fail-fast ends it.
TEST_F(WindowsHost, FailuresItCannotGetOverEndOnTheFatalPath) {
    const std::string local = std::string(kOrigin) + "/index.html";
    std::vector<std::string> exits = kPageLoaded;
    for (int i = 0; i < 2; ++i) {
        exits.insert(exits.end(),
                     {"mark", "process-failed browser_process_exited", "wait-line resource-response\\t" + local});
    }
    exits.push_back("process-failed browser_process_exited");
    std::vector<std::string> render_exits = kPageLoaded;
    for (int i = 0; i < 2; ++i) {
        render_exits.insert(render_exits.end(),
                            {"mark", "process-failed render_process_exited", "wait-line resource-response\\t" + local});
    }
    render_exits.push_back("process-failed render_process_exited");
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> said;
        std::size_t creations;
    };
    const Case cases[] = {
        {"the data folder in use",
         {"controller-fails 1 0x8007139F"},
         {"another program uses its data folder, " + utf8(_wgetenv(L"LOCALAPPDATA")) + "\\com.mirecastle.hub,",
          "0x8007139F"},
         1},
        {"a creation that fails when tried again",
         {"controller-fails 1 0x80004005", "controller-fails 2 0x80004005"},
         {"the web view could not be created in the window: 0x80004005",
          "https://developer.microsoft.com/microsoft-edge/webview2/"},
         2},
        {"three browser exits within a minute", exits, {"browser process ended 3 times within a minute"}, 3},
        {"three page process exits within a minute", render_exits,
         {"the page of window \"main\" lost its web process 3 times within a minute"}, 1},
    };
    for (const Case& c : cases) {
        fs::remove(transcript_file());
        auto host = start(c.steps);
        ASSERT_TRUE(host->started()) << c.name;
        const Ending end = ending(*host, 60s);
        ASSERT_TRUE(end.box) << c.name << ": " << host->standard_error();
        EXPECT_EQ(end.box->title, L"Mirecastle Hub") << c.name;
        const std::string text = utf8(end.box->text);
        for (const auto& part : c.said) EXPECT_NE(text.find(part), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(end.code, std::optional<DWORD>(kFailFastStatus)) << c.name;
        std::string report = host->standard_error();
        std::erase(report, '\r');
        EXPECT_NE(report.find("mirecastle-hub: fatal error: " + text), std::string::npos) << c.name << ": " << report;
        const Transcript transcript(transcript_file());
        EXPECT_EQ(transcript.all("CreateCoreWebView2Controller").size(), c.creations) << c.name;
    }
}

// In a prefix of its own with a 2560 x 1600 screen at 144 DPI and no runtime registered:
// a fixed-version runtime named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER is used, and the
// window's client area is 1180 x 760 logical pixels at that scale.
TEST_F(WindowsHost, FixedVersionFolderAndTheMonitorsScale) {
    const fs::path folder = work_ / "runtime";
    fs::create_directories(folder / "EBWebView" / "x64");
    fs::copy_file(kStandIn, folder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll");
    const ScopedEnvironment fixed(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder.c_str());
    std::vector<std::string> steps = kPageLoaded;
    steps.push_back("close");
    auto host = start(steps);
    ASSERT_TRUE(host->started());
    const Transcript transcript = finished(*host);

    EXPECT_EQ(runtime_starts(transcript), started_once(kFixedVersionRuntime));
    EXPECT_NE(transcript.find({"put_Bounds", "0", "0", "1770", "1140"}), -1);
}

// Without a usable runtime the user is told what is missing in a box; then the report goes
// to standard error and the process ends through fail-fast.
TEST_F(WindowsHost, WithoutARuntimeABoxSaysWhatToInstallThenFailFast) {
    const fs::path empty_library = work_ / "broken" / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll";
    fs::create_directories(empty_library.parent_path());
    std::ofstream(empty_library).close();
    struct Case {
        const char* name;
        std::optional<fs::path> fixed_folder;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"none registered", std::nullopt,
         {"Microsoft Edge WebView2 Runtime is not installed", "https://developer.microsoft.com/microsoft-edge/webview2/",
          "找不到 Microsoft Edge WebView2 Runtime"}},
        {"a library that does not load", work_ / "broken",
         {"cannot load the fixed-version Microsoft Edge WebView2 Runtime",
          "https://developer.microsoft.com/microsoft-edge/webview2/"}},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment fixed(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
                                      c.fixed_folder ? c.fixed_folder->c_str() : nullptr);
        HostProcess host(kHost, {}, work_ / "host");
        ASSERT_TRUE(host.started()) << c.name;
        const auto box = answer_message_box(host.id(), 30s);
        ASSERT_TRUE(box) << c.name;
        EXPECT_EQ(box->title, L"Mirecastle Hub") << c.name;
        const std::string text = utf8(box->text);
        for (const auto& part : c.said) EXPECT_NE(text.find(part), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(host.wait(30s), std::optional<DWORD>(kFailFastStatus)) << c.name;
        // Standard error is in text mode: its line ends are CRLF.
        std::string report = host.standard_error();
        std::erase(report, '\r');
        EXPECT_EQ(report.rfind("mirecastle-hub: fatal error: ", 0), 0u) << c.name << ": " << report;
        EXPECT_NE(report.find(text), std::string::npos) << c.name << ": " << report;
        EXPECT_EQ(host.window(kWindowClass), nullptr) << c.name;
    }
}

}  // namespace
}  // namespace hub::test_support
