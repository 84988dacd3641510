// Messages from a page through the host core, without a window: who may call what, and
// the one reply each message gets.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "context/app_context.hpp"
#include "core/builtin_operations.hpp"
#include "core/host_app.hpp"
#include "core/invoke_router.hpp"
#include "core/main_thread.hpp"

namespace hub::shell {
const UiFileTable& fixture_ui_files();
}

namespace {

using namespace hub::shell;

constexpr const char* kToken = "secret-token";

// The product's one version, as the build reads it.
std::string version_file_text() {
    std::ifstream file(HUB_VERSION_FILE);
    std::string version;
    std::getline(file, version);
    return version;
}

class StringReply final : public PageReply {
public:
    explicit StringReply(std::string& sent) : sent_(sent) {}
    void send(const std::string& envelope) override { sent_ += envelope; }

private:
    std::string& sent_;
};

class InvokeRouterTest : public testing::Test {
protected:
    InvokeRouterTest() {
        mark_main_thread();
        add_event_operations(operations, app.events());
        add_app_operations(operations, app.context());
        app.events().attach_window("main", [](std::string, std::function<void()> done) { done(); });
    }

    // The reply the page gets for `message` from a window showing a local or remote page.
    std::string reply_to(const std::string& message, const std::string& label = "main", bool page_is_local = true) {
        std::string sent;
        router.route(label, page_is_local, message, std::make_unique<StringReply>(sent));
        return sent;
    }
    static std::string call(const std::string& token, const std::string& command, const std::string& args = "{}") {
        return "[\"" + token + "\",\"" + command + "\"," + args + "]";
    }

    std::deque<std::function<void()>> main_loop;
    HostApp app{build_app_context(fixture_ui_files()), {"mirecastle-hub"},
                [this](std::function<void()> work) { main_loop.push_back(std::move(work)); }};
    OperationTable operations;
    std::vector<std::string> handled;
    InvokeRouter router{app, operations,
                        [this](hub::CommandCall c) {
                            if (c.name != "list_tools") {
                                c.responder.abandon();
                                return false;
                            }
                            handled.push_back(c.name);
                            c.responder.resolve_json_text("[]");
                            return true;
                        },
                        kToken};
};

TEST_F(InvokeRouterTest, TheMainWindowsLocalPageReachesCommandsAndGrantedOperations) {
    EXPECT_EQ(reply_to(call(kToken, "list_tools")), "[true,[]]");
    EXPECT_EQ(handled, std::vector<std::string>{"list_tools"});
    EXPECT_EQ(reply_to(call(kToken, "app:name")), "[true,\"Mirecastle Hub\"]");
    const std::string version = version_file_text();
    ASSERT_FALSE(version.empty()) << HUB_VERSION_FILE;
    EXPECT_EQ(reply_to(call(kToken, "app:version")), "[true,\"" + version + "\"]");
    EXPECT_EQ(reply_to(call(kToken, "app:identifier")), "[true,\"" + app.context().config.identifier + "\"]");
    EXPECT_EQ(reply_to(call(kToken, "event:listen", R"({"event":"e","handler":3})")), "[true,1]");
}

TEST_F(InvokeRouterTest, EveryOtherMessageIsRefusedWithItsReason) {
    const struct {
        std::string message;
        std::string label;
        bool page_is_local;
        std::string reason;
    } cases[] = {
        {call(kToken, "list_toolz"), "main", true, "command list_toolz not found"},
        {call("guessed", "list_tools"), "main", true, "command list_tools refused: the page is not from the local origin"},
        {call(kToken, "list_tools"), "main", false, "command list_tools refused: the page is not from the local origin"},
        {call("guessed", "app:version"), "main", true, "permission denied"},
        {call(kToken, "app:version"), "main", false, "permission denied"},
        {call(kToken, "app:version"), "other", true, "permission denied"},
        {call(kToken, "window:close"), "main", true, "permission denied"},
        {call(kToken, "window:title"), "main", true, "not available in this host"},
        {call(kToken, "event:listen", R"({"event":"a b","handler":1})"), "main", true, "invalid event name"},
        {call(kToken, "event:listen", R"({"event":"e"})"), "main", true, "`handler`"},
        {"not json", "main", true, "malformed invoke message"},
        {"[\"" + std::string(kToken) + "\",\"list_tools\"]", "main", true, "malformed invoke message"},
    };
    for (const auto& c : cases) {
        const std::string reply = reply_to(c.message, c.label, c.page_is_local);
        EXPECT_EQ(reply.rfind("[false,\"", 0), 0u) << c.message << " -> " << reply;
        EXPECT_NE(reply.find(c.reason), std::string::npos) << c.message << " -> " << reply;
    }
    EXPECT_TRUE(handled.empty()) << "a refused message reached the command handler";
}

}  // namespace
