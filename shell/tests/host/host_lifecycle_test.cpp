// The host's start-up and exit with real GTK and WebKit (run under Xvfb): plugins in
// registration order, the set-up step between the window and the ready event, exit code 0
// when the last window closes.

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "context/app_context.hpp"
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

}  // namespace
