// The windows' bookkeeping that every engine shares, without a window: which are open, the
// last one's end, how an event batch reaches a page and what is said when it does not.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "core/host_core.hpp"

namespace hub::shell {
const UiFileTable& fixture_ui_files();
}

namespace {

using namespace hub::shell;

using WindowMade = hub::Result<std::unique_ptr<EngineWindow>>;

// A window of no engine: it records what the core asks of it, and the test ends its scripts.
class RecordedWindow final : public EngineWindow {
public:
    RecordedWindow(std::string label, WindowEvents events, std::vector<std::string>& log)
        : label(std::move(label)), events(std::move(events)), log_(log) {}

    void present() override { log_.push_back("present " + label); }
    void run_script(std::string script, ScriptEnd end) override {
        scripts.push_back(std::move(script));
        ends.push_back(std::move(end));
    }

    // Ends the oldest script still running.
    void end_script(std::optional<std::string> failure) {
        ASSERT_FALSE(ends.empty());
        auto end = std::move(ends.front());
        ends.pop_front();
        end(std::move(failure));
    }

    const std::string label;
    const WindowEvents events;
    std::vector<std::string> scripts;
    std::deque<ScriptEnd> ends;

private:
    std::vector<std::string>& log_;
};

class ExitRecorder final : public Plugin {
public:
    explicit ExitRecorder(std::vector<std::string>& log) : log_(log) {}
    std::string_view name() const override { return "exit-recorder"; }
    hub::Status initialise(HostApp&, PluginRegistrar&) override { return {}; }
    void on_ready(HostApp&) override { log_.push_back("ready"); }
    void on_exit(HostApp&) override { log_.push_back("exit"); }

private:
    std::vector<std::string>& log_;
};

class HostCoreTest : public testing::Test {
protected:
    // A host whose context configures a window for each of `labels`.
    std::unique_ptr<HostCore> make_core(const std::vector<std::string>& labels) {
        AppContext context = build_app_context(fixture_ui_files());
        const WindowSettings main = context.config.windows.front();
        context.config.windows.clear();
        for (const auto& label : labels) {
            WindowSettings settings = main;
            settings.label = label;
            context.config.windows.push_back(settings);
        }
        auto core = std::make_unique<HostCore>(HostCoreSetup{
            .context = std::move(context),
            .arguments = {"program"},
            .run_on_main_thread = [this](std::function<void()> work) { main_loop.push_back(std::move(work)); },
            .end_event_loop = [this] { log.push_back("end of loop"); },
            .channel = "channel",
            .token = "token",
            .handler = [](hub::CommandCall call) {
                call.responder.abandon();
                return false;
            },
            .setup = [this](HostApp&) {
                log.push_back("set-up step");
                return hub::Status{};
            },
        });
        std::vector<std::unique_ptr<Plugin>> plugins;
        plugins.push_back(std::make_unique<ExitRecorder>(log));
        EXPECT_TRUE(core->initialise(std::move(plugins)).ok());
        return core;
    }

    // Makes the windows through the core's ready step, as an engine does.
    void ready(HostCore& core) {
        core.ready([this](const WindowSettings& settings, WindowEvents events) -> WindowMade {
            log.push_back("open " + settings.label);
            auto window = std::make_unique<RecordedWindow>(settings.label, std::move(events), log);
            windows.push_back(window.get());
            return std::unique_ptr<EngineWindow>(std::move(window));
        });
    }

    void run_main_loop() {
        while (!main_loop.empty()) {
            auto work = std::move(main_loop.front());
            main_loop.pop_front();
            work();
        }
    }

    static std::vector<std::string> labels_of(const std::vector<RecordedWindow*>& open) {
        std::vector<std::string> labels;
        for (const auto* window : open) labels.push_back(window->label);
        return labels;
    }

    std::deque<std::function<void()>> main_loop;
    std::vector<std::string> log;
    std::vector<RecordedWindow*> windows;  // as made, in order
};

TEST_F(HostCoreTest, OnlyTheLastWindowToCloseEndsTheLoopAfterThePluginsExit) {
    auto core = make_core({"w1", "w2", "w3"});
    ready(*core);
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(log, (std::vector<std::string>{"open w1", "open w2", "open w3", "set-up step", "ready"}));
    log.clear();

    windows[1]->events.closed();
    core->app().present_window("w2");
    core->app().present_window("w3");
    EXPECT_EQ(labels_of(core->open_windows<RecordedWindow>()), (std::vector<std::string>{"w1", "w3"}));
    EXPECT_EQ(log, std::vector<std::string>{"present w3"}) << "a closed window is not brought forward";

    windows[0]->events.closed();
    EXPECT_EQ(log, std::vector<std::string>{"present w3"}) << "one window is still open";
    windows[2]->events.closed();
    windows[2]->events.closed();  // a window reports its end once; a second report changes nothing
    EXPECT_EQ(log, (std::vector<std::string>{"present w3", "exit", "end of loop"}));
    EXPECT_TRUE(core->open_windows<RecordedWindow>().empty());
}

TEST_F(HostCoreTest, ABatchThePageDidNotRunIsReportedAndTheNextOneFollows) {
    auto core = make_core({"main"});
    ready(*core);
    ASSERT_EQ(windows.size(), 1u);
    RecordedWindow& window = *windows.front();
    EventHub& events = core->app().events();
    ASSERT_TRUE(events.listen("main", "test:note", 7).ok());

    ASSERT_TRUE(events.emit("test:note", "\"first\"").ok());
    run_main_loop();
    ASSERT_EQ(window.scripts.size(), 1u);
    EXPECT_NE(window.scripts[0].find("__MIRECASTLE_BRIDGE__"), std::string::npos) << "the bridge's deliver takes it";
    EXPECT_NE(window.scripts[0].find("first"), std::string::npos);

    ASSERT_TRUE(events.emit("test:note", "\"second\"").ok());
    run_main_loop();
    EXPECT_EQ(window.scripts.size(), 1u) << "the next batch waits for the end of the one on its way";

    testing::internal::CaptureStderr();
    window.end_script("the page went away");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "mirecastle-hub: events for window \"main\" not delivered: the page went away\n");
    ASSERT_EQ(window.scripts.size(), 2u);
    EXPECT_NE(window.scripts[1].find("second"), std::string::npos);

    testing::internal::CaptureStderr();
    window.end_script(std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a batch the page ran is not reported";
}

TEST_F(HostCoreTest, AWindowThatCannotBeMadeIsFatal) {
    auto core = make_core({"main"});
    const auto cannot_make = [](const WindowSettings&, WindowEvents) -> WindowMade { return hub::fail("no display"); };
    EXPECT_DEATH(core->ready(cannot_make), "fatal error: the window could not be set up: no display");
}

}  // namespace
