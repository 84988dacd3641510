// The host's start-up and exit with real GTK and WebKit (run under Xvfb): plugins in
// registration order, the set-up step between the window and the ready event, exit code 0
// when the last window closes; a page whose web process dies comes back.

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/json_text.hpp"
#include "context/app_context.hpp"
#include "plugins/deep_link.hpp"
#include "plugins/single_instance_plugin.hpp"
#include "startup/second_instance.hpp"
#include "webkitgtk/host.hpp"

namespace hub::shell {
const UiFileTable& fixture_ui_files();
}

namespace {

using namespace hub::shell;

// The web view's data goes to a home of the test's own, removed at the end. A death test's
// child (the program run again for that one test) keeps the home it inherits.
class TemporaryHome final : public testing::Environment {
public:
    void SetUp() override {
        // GTK and WebKit start threads of their own in this process (the build of a test
        // that does not die): a child forked from it could wait forever on a lock one of
        // them held. Each death test runs the program afresh instead.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (in_death_test_child()) return;
        char pattern[] = "/tmp/hub-host-test-XXXXXX";
        home_ = mkdtemp(pattern);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home_ + "/cache").c_str(), 1);
        // The single-instance guard's place: no other instance on the machine is ours.
        const std::string runtime = home_ + "/runtime";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
    }
    void TearDown() override {
        if (!home_.empty()) std::filesystem::remove_all(home_);
    }

private:
    static bool in_death_test_child() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }
    std::string home_;
};

const auto* const kTemporaryHome = testing::AddGlobalTestEnvironment(new TemporaryHome);


void say(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::fflush(stderr);
}

int count_toplevels() {
    GList* list = gtk_window_list_toplevels();
    const int count = static_cast<int>(g_list_length(list));
    g_list_free(list);
    return count;
}

// Records each step; the last plugin closes every window once it sees the ready event.
class RecordingPlugin final : public Plugin {
public:
    RecordingPlugin(std::string name, bool closes_windows) : name_(std::move(name)), closes_windows_(closes_windows) {}
    std::string_view name() const override { return name_; }
    hub::Status initialise(HostApp&, PluginRegistrar&) override {
        say("initialise " + name_ + " windows=" + std::to_string(count_toplevels()));
        return {};
    }
    void on_ready(HostApp&) override {
        say("ready " + name_);
        if (!closes_windows_) return;
        g_idle_add(+[](gpointer) {
            GList* list = gtk_window_list_toplevels();
            for (GList* item = list; item; item = item->next) gtk_widget_destroy(GTK_WIDGET(item->data));
            g_list_free(list);
            return G_SOURCE_REMOVE;
        }, nullptr);
    }
    void on_exit(HostApp&) override { say("exit " + name_); }

private:
    std::string name_;
    bool closes_windows_;
};

class FailingPlugin final : public Plugin {
public:
    std::string_view name() const override { return "broken"; }
    hub::Status initialise(HostApp&, PluginRegistrar&) override { return hub::fail("no way"); }
};

void run_recorded_host() {
    HostBuilder builder;
    builder.add_plugin(std::make_unique<RecordingPlugin>("first", false));
    builder.add_plugin(std::make_unique<RecordingPlugin>("second", false));
    builder.add_plugin(std::make_unique<RecordingPlugin>("third", true));
    builder.setup([](HostApp& app) {
        say("setup windows=" + std::to_string(count_toplevels()) + " id=" + app.context().config.identifier);
        return hub::Status{};
    });
    auto host = Host::build(builder.finish(build_app_context(fixture_ui_files()), {"program", "--automation", "mirecastle://x"}));
    if (!host) {
        say("build failed: " + host.error());
        std::_Exit(3);
    }
    say("arguments " + std::to_string((*host)->app().arguments().size()));
    (*host)->run();
}

TEST(HostLifecycle, PluginsSetUpStepAndExitInOrder) {
    EXPECT_EXIT(run_recorded_host(), testing::ExitedWithCode(0),
                "initialise first windows=0\n"
                "initialise second windows=0\n"
                "initialise third windows=0\n"
                "arguments 2\n"
                "setup windows=1 id=com.mirecastle.hub\n"
                "ready first\nready second\nready third\n"
                "(.|\n)*exit first\nexit second\nexit third\n");
}

// Closes the windows one at a time in title order, each time after naming those still open.
class ClosingPlugin final : public Plugin {
public:
    std::string_view name() const override { return "closing"; }
    hub::Status initialise(HostApp&, PluginRegistrar&) override { return {}; }
    void on_ready(HostApp&) override { g_idle_add(close_first, nullptr); }
    void on_exit(HostApp&) override { say("exit"); }

private:
    // The windows of the host, by title; GTK may hold untitled toplevels of its own.
    static std::map<std::string, GtkWidget*> titled_windows() {
        std::map<std::string, GtkWidget*> windows;
        GList* list = gtk_window_list_toplevels();
        for (GList* item = list; item; item = item->next) {
            if (const char* title = gtk_window_get_title(GTK_WINDOW(item->data))) windows.emplace(title, GTK_WIDGET(item->data));
        }
        g_list_free(list);
        return windows;
    }

    static gboolean close_first(gpointer) {
        const auto windows = titled_windows();
        if (windows.empty()) return G_SOURCE_REMOVE;
        std::string titles;
        for (const auto& [title, window] : windows) titles += " " + title;
        say("open" + titles);
        gtk_widget_destroy(windows.begin()->second);
        return G_SOURCE_CONTINUE;
    }
};

void run_three_windows() {
    HostBuilder builder;
    builder.add_plugin(std::make_unique<ClosingPlugin>());
    AppContext context = build_app_context(fixture_ui_files());
    WindowSettings settings = context.config.windows.front();
    context.config.windows.clear();
    for (const char* label : {"w1", "w2", "w3"}) {
        settings.label = label;
        settings.title = label;
        context.config.windows.push_back(settings);
    }
    auto host = Host::build(builder.finish(std::move(context), {"program"}));
    if (!host) std::_Exit(3);
    (*host)->run();
}

TEST(HostLifecycle, ClosingOneOfSeveralWindowsKeepsTheOthers) {
    EXPECT_EXIT(run_three_windows(), testing::ExitedWithCode(0),
                "open w1 w2 w3\n(.|\n)*open w2 w3\n(.|\n)*open w3\n(.|\n)*exit\n");
}

TEST(HostLifecycle, APluginThatFailsStopsTheBuild) {
    HostBuilder builder;
    builder.add_plugin(std::make_unique<FailingPlugin>());
    auto host = Host::build(builder.finish(build_app_context(fixture_ui_files()), {"program"}));
    ASSERT_FALSE(host.ok());
    EXPECT_EQ(host.error(), "plugin broken: no way");
}

TEST(HostLifecycle, AFailingSetUpStepIsFatal) {
    const auto run = [] {
        HostBuilder builder;
        builder.setup([](HostApp&) { return hub::Status(hub::fail("registry says no")); });
        auto host = Host::build(builder.finish(build_app_context(fixture_ui_files()), {"program"}));
        if (host) (*host)->run();
    };
    EXPECT_DEATH(run(), "fatal error: the set-up step failed: registry says no");
}

// The web process of this program's page: its own child running WebKitWebProcess (other
// programs on the machine run their own).
std::optional<pid_t> web_process_child() {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        long parent = 0;
        if (std::sscanf(text.c_str() + close + 1, " %*c %ld", &parent) != 1 || parent != getpid()) continue;
        std::error_code error;
        const auto exe = fs::read_symlink(entry.path() / "exe", error);
        if (!error && exe.filename() == "WebKitWebProcess") return static_cast<pid_t>(std::stol(name));
    }
    return std::nullopt;
}

WebKitWebView* main_view() {
    WebKitWebView* view = nullptr;
    GList* list = gtk_window_list_toplevels();
    for (GList* item = list; item && !view; item = item->next) {
        GtkWidget* child = GTK_IS_BIN(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
        if (child && WEBKIT_IS_WEB_VIEW(child)) view = WEBKIT_WEB_VIEW(child);
    }
    g_list_free(list);
    return view;
}

// Drives the page of window "main" through steps, each a script polled until it yields
// true (a page that is not there yields false), then an action. Waits are bounded: a step
// that never comes true ends the program with 1.
class PageScenario final : public Plugin {
public:
    struct Step {
        std::string until;
        std::function<void(HostApp&)> then;
    };
    explicit PageScenario(std::vector<Step> steps) : steps_(std::move(steps)) {}
    std::string_view name() const override { return "scenario"; }
    hub::Status initialise(HostApp& app, PluginRegistrar&) override {
        app_ = &app;
        return {};
    }
    void on_ready(HostApp&) override {
        started_ = std::chrono::steady_clock::now();
        g_timeout_add(50, poll, this);
    }
    void on_exit(HostApp&) override { say("exit"); }

private:
    static gboolean poll(gpointer self) {
        auto* scenario = static_cast<PageScenario*>(self);
        if (scenario->next_ == scenario->steps_.size()) return G_SOURCE_REMOVE;
        if (std::chrono::steady_clock::now() - scenario->started_ > std::chrono::seconds(30)) {
            say("stuck before: " + scenario->steps_[scenario->next_].until);
            std::_Exit(1);
        }
        if (scenario->evaluating_) return G_SOURCE_CONTINUE;
        WebKitWebView* view = main_view();
        if (!view) return G_SOURCE_CONTINUE;
        scenario->evaluating_ = true;
        const std::string& script = scenario->steps_[scenario->next_].until;
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, evaluated, scenario);
        return G_SOURCE_CONTINUE;
    }

    static void evaluated(GObject* view, GAsyncResult* result, gpointer self) {
        auto* scenario = static_cast<PageScenario*>(self);
        scenario->evaluating_ = false;
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        const bool yes = value && jsc_value_to_boolean(value);
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        if (!yes) return;
        auto then = scenario->steps_[scenario->next_++].then;
        scenario->started_ = std::chrono::steady_clock::now();
        if (then) then(*scenario->app_);
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool evaluating_ = false;
    std::chrono::steady_clock::time_point started_;
    HostApp* app_ = nullptr;
};

// A page that has loaded since the last kill, with the bridge.
constexpr char kFreshPage[] =
    "document.readyState === 'complete' && !!window.__MIRECASTLE_BRIDGE__ && !window.oldPage";

// The page listens to `event`, counting what it gets in window.counts and keeping the last
// payload in window.last; true once it listens.
std::string listen_script(const std::string& event) {
    return "(() => { const e = " + hub::json::quote(event) +
           "; window.listening = window.listening || {}; window.counts = window.counts || {}; window.last = window.last || {};"
           " if (e in window.listening) return window.listening[e];"
           " window.listening[e] = false; window.counts[e] = 0; const b = window.__MIRECASTLE_BRIDGE__;"
           " const got = (record) => { window.counts[e]++; window.last[e] = record.payload; };"
           " b.invoke('event:listen', { event: e, handler: b.registerCallback(got) })"
           "  .then(() => { window.listening[e] = true; }); return false; })()";
}

void kill_web_process(HostApp&) {
    const auto web = web_process_child();
    if (!web) {
        say("no web process");
        std::_Exit(1);
    }
    say("killing the web process");
    kill(*web, SIGKILL);
}

bool flooding = false;

// Emits "test:flood" from the host, a thousand at a time, while `flooding` holds.
void flood(HostApp& app) {
    flooding = true;
    g_timeout_add(1, +[](gpointer data) -> gboolean {
        auto& events = static_cast<HostApp*>(data)->events();
        for (int i = 0; i < 1000 && flooding; ++i) (void)events.emit("test:flood", "1");
        return flooding ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }, &app);
}

std::optional<int> later_exit;  // how the later launch ended, once it has

// A later launch of the program with `link`, as the desktop starts it.
void later_launch(const std::string& link) {
    char* argv[] = {const_cast<char*>(HUB_PROGRAM), const_cast<char*>(link.c_str()), nullptr};
    GPid pid = 0;
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &error)) {
        say(std::string("cannot start a later launch: ") + error->message);
        std::_Exit(1);
    }
    g_child_watch_add(pid, +[](GPid child, gint status, gpointer) {
        later_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        g_spawn_close_pid(child);
    }, nullptr);
}

// Once the later launch has ended: says how, then closes every window.
void close_after_later_launch(HostApp&) {
    g_timeout_add(50, +[](gpointer) -> gboolean {
        if (!later_exit) return G_SOURCE_CONTINUE;
        say("later launch exited " + std::to_string(*later_exit));
        GList* list = gtk_window_list_toplevels();
        for (GList* item = list; item; item = item->next) gtk_widget_destroy(GTK_WIDGET(item->data));
        g_list_free(list);
        return G_SOURCE_REMOVE;
    }, nullptr);
}

// The host as the program wires it for later launches: the single-instance guard hands a
// later launch's link to the deep-link handler, which publishes it to the page.
void run_scenario(std::vector<PageScenario::Step> steps) {
    auto deep_links = std::make_unique<DeepLinkPlugin>();
    DeepLinkPlugin* links = deep_links.get();
    HostBuilder builder;
    builder.add_plugin(std::make_unique<SingleInstancePlugin>(
        [links](HostApp& app, std::vector<std::string> arguments, std::string working_directory) {
            on_second_instance(app, *links, std::move(arguments), std::move(working_directory));
        }));
    builder.add_plugin(std::move(deep_links));
    builder.add_plugin(std::make_unique<PageScenario>(std::move(steps)));
    auto host = Host::build(builder.finish(build_app_context(fixture_ui_files()), {"program"}));
    if (!host) std::_Exit(3);
    (*host)->run();
}

TEST(HostLifecycle, APageWhoseWebProcessDiesIsLoadedAgainAndTakesALaterLaunchsLink) {
    const auto run = [] {
        run_scenario({
            {kFreshPage, [](HostApp&) { say("page loaded"); }},
            {listen_script("test:flood"), flood},
            // Events are on their way to the page when its process dies.
            {"window.counts['test:flood'] > 0", nullptr},
            {"window.oldPage = true", kill_web_process},
            {kFreshPage, [](HostApp&) {
                 say("page back");
                 flooding = false;
             }},
            // Nothing of the old page holds the new one back: a later launch's link reaches it.
            {listen_script("deep-link://new-url"), [](HostApp&) { later_launch("mirecastle://install?pkg=uv"); }},
            {"JSON.stringify(window.last['deep-link://new-url']) === '[\"mirecastle://install?pkg=uv\"]'",
             [](HostApp& app) {
                 say("the link reached the new page");
                 close_after_later_launch(app);
             }},
        });
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0),
                "page loaded\n(.|\n)*killing the web process\n(.|\n)*page back\n(.|\n)*"
                "the link reached the new page\n(.|\n)*later launch exited 0\n(.|\n)*exit\n");
}

TEST(HostLifecycle, AWebProcessThatKeepsDyingEndsTheProgram) {
    const auto run = [] {
        std::vector<PageScenario::Step> steps;
        for (int i = 0; i < 3; ++i) {
            steps.push_back({kFreshPage, nullptr});
            steps.push_back({"window.oldPage = true", kill_web_process});
        }
        steps.push_back({kFreshPage, [](HostApp&) { say("loaded a fourth time"); }});
        run_scenario(std::move(steps));
    };
    EXPECT_DEATH(run(), "fatal error: the page of window \"main\" lost its web process 3 times within a minute "
                        "\\(the last one crashed\\): not loading it again");
}

}  // namespace
