/*
 * Parses a page's invoke message and dispatches it. Names containing a colon go to a host
 * operation after a permission check. Other names go to the application command handler, but only
 * for the local origin. Every path answers through one responder, which waits for earlier events
 * when the answer comes from another thread.
 */
#include "core/invoke_router.hpp"

namespace hub::shell {

namespace {

struct InvokeMessage {
    std::string token;
    std::string command;
    Payload args;
};

// Each element must be an unsigned integer up to 255: [0,255] passes, while [256], [-1] or [1.5]
// fail.
Result<RawBytes> raw_bytes_of(const json::Json& numbers) {
    RawBytes raw;
    if (!numbers.is_array()) return fail("malformed invoke message: no bytes");
    raw.bytes.reserve(numbers.size());
    for (const auto& n : numbers) {
        if (!n.is_number_unsigned() || n.get<std::uint64_t>() > 255) return fail("malformed invoke message: not a byte");
        raw.bytes.push_back(static_cast<std::uint8_t>(n.get<std::uint64_t>()));
    }
    return raw;
}

// [token, command, args] as JSON text, or [token, command, null, [bytes...]] for raw bytes.
Result<InvokeMessage> read_message(std::string_view message) {
    // Accepts only an array of 3 or 4 elements whose first two are strings.
    auto parsed = json::parse_strict(message);
    if (!parsed || !parsed->is_array() || parsed->size() < 3 || parsed->size() > 4 || !(*parsed)[0].is_string() ||
        !(*parsed)[1].is_string()) {
        return fail("malformed invoke message");
    }
    auto& fields = *parsed;
    InvokeMessage out{fields[0].get<std::string>(), fields[1].get<std::string>(), {}};
    // With 3 elements the third is the JSON arguments as given; with 4 the third is ignored and
    // the fourth holds the bytes.
    if (fields.size() == 3) {
        out.args = std::move(fields[2]);
        return out;
    }
    auto bytes = raw_bytes_of(fields[3]);
    if (!bytes) return bytes.failure();
    out.args = std::move(*bytes);
    return out;
}

}  // namespace

InvokeRouter::InvokeRouter(HostApp& app, const OperationTable& operations, CommandHandler handler, std::string token)
    : app_(app), operations_(operations), handler_(std::move(handler)), token_(std::move(token)) {}

void InvokeRouter::route(const std::string& window_label, bool page_is_local, std::string_view message,
                         std::unique_ptr<PageReply> reply) {
    // Shared so that both the responder and the not-found answer below can reach the same reply.
    std::shared_ptr<PageReply> shared_reply = std::move(reply);
    Responder responder = page_responder(shared_reply, [events = app_.shared_events()](std::function<void()> then) {
        events->after_delivered(std::move(then));
    });

    auto call = read_message(message);
    // A malformed message is still answered, as a rejection.
    if (!call) return responder.reject(call.error());
    // Both the token and the page's origin must match; either one failing makes the call remote.
    const PageOrigin origin = call->token == token_ && page_is_local ? PageOrigin::local : PageOrigin::remote;

    if (call->command.find(':') != std::string::npos) {
        auto allowed = app_.context().permissions.check(window_label, origin, call->command);
        if (!allowed) return responder.reject(allowed.error());
        const HostOperation* operation = operations_.find(call->command);
        // A permitted name may still be absent from the table, which is rejected as unavailable.
        if (!operation) return responder.reject("host operation " + call->command + " is not available in this host");
        auto* args = std::get_if<json::Json>(&call->args);
        // Raw-byte arguments are refused for host operations.
        if (!args) return responder.reject("host operation " + call->command + " takes JSON arguments");
        HostCall host_call{call->command, std::move(*args), std::move(responder), window_label};
        return (*operation)(host_call);
    }

    if (origin != PageOrigin::local) {
        return responder.reject("command " + call->command + " refused: the page is not from the local origin");
    }
    // Copied because the name is needed for the not-found text after the call is handed over.
    const std::string name = call->command;
    const bool handled = handler_(CommandCall{name, std::move(call->args), std::move(responder), app_.shared_events()});
    // Answers the reply directly; PageReply::answer ignores any answer given after the first.
    if (!handled) shared_reply->answer({false, json::quote("command " + name + " not found")});
}

}  // namespace hub::shell
