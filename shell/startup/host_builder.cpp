/*
 * Gathers what the program chooses for its host. At finish it packs this with the context, the
 * arguments without the automation flag and a fresh random token into the parts an engine builds
 * from.
 */
#include "startup/host_builder.hpp"

#include <algorithm>
#include <string_view>

#include "base/fatal.hpp"
#include "platform/random_bytes.hpp"

namespace hub::shell {

namespace {

constexpr std::string_view kAutomationFlag = "--automation";

// Sixteen random bytes written as 32 lower-case hex digits, high half first, so 0xa7 becomes "a7";
// without random bytes, start-up ends through fatal.
std::string random_token() {
    unsigned char bytes[16] = {};
    if (!platform::fill_random_bytes(bytes, sizeof bytes)) fatal("no random bytes for the bridge token");
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

}  // namespace

// The default handler abandons each call's responder and returns false.
HostBuilder::HostBuilder() : handler_([](CommandCall call) {
    call.responder.abandon();
    return false;
}), setup_([](HostApp&) { return Status{}; }) {}

HostBuilder& HostBuilder::add_plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

HostBuilder& HostBuilder::command_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

HostBuilder& HostBuilder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

HostParts HostBuilder::finish(AppContext context, std::vector<std::string> arguments) {
    // Only the first "--automation" is taken off; a repeated flag stays in the arguments the
    // program sees.
    const auto flag = std::find(arguments.begin(), arguments.end(), kAutomationFlag);
    const bool automation = flag != arguments.end();
    if (automation) arguments.erase(flag);
    return HostParts{.core = {.context = std::move(context),
                              .arguments = std::move(arguments),
                              .run_on_main_thread = {},
                              .end_event_loop = {},
                              .channel = {},
                              .token = random_token(),
                              .handler = std::move(handler_),
                              .setup = std::move(setup_)},
                     .plugins = std::move(plugins_),
                     .automation = automation};
}

}  // namespace hub::shell
