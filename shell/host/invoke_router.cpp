/*
 * Routes one page invoke message. The message's token, cmd and args are read, and the origin is
 * local only when the token matches and the page URI is local. Names containing ':' are host
 * operations: the permission check applies, and they take JSON arguments only. Other names go to
 * the application command handler, and only for local pages. Each answer goes through a Responder
 * that moves the WebKit reply out of a shared slot and returns it as a JSON array [ok, value].
 */
#include "host/invoke_router.hpp"

#include "host/gobject_ptr.hpp"
#include "host/local_scheme.hpp"
#include "host/main_thread.hpp"

namespace hub::shell {

namespace {

struct InvokeMessage {
    std::string token;
    std::string command;
    Payload args;
};

// One context for every reply value: a context per reply does not survive long.
JSCContext* reply_context() {
    // The static context is created on first use and is never released.
    static JSCContext* context = jsc_context_new();
    return context;
}

void send_answer(WebKitScriptMessageReply* reply, const Answer& answer) {
    // An ok answer with json_text {"a":1} becomes [true,{"a":1}]. A failure with "nope" becomes
    // [false,"nope"].
    const std::string envelope = std::string(answer.ok ? "[true," : "[false,") + answer.json_text + "]";
    auto value = adopt_object(jsc_value_new_from_json(reply_context(), envelope.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
}

// Answers from any thread; the reply itself is only touched on the main thread. An answer
// from a task waits until the events the task emitted before it have reached the page, so a
// page that stops listening when the call returns misses none of them.
Responder responder_for(std::shared_ptr<ScriptReplyPtr> slot, std::shared_ptr<EventHub> events) {
    return Responder([slot, events](Answer answer) {
        // Moving the reply out of the shared slot leaves the slot empty, which is how route can
        // tell that an answer has gone out.
        auto reply = std::make_shared<ScriptReplyPtr>(std::move(*slot));
        if (on_main_thread()) return send_answer(reply->get(), answer);
        events->after_delivered([reply, answer = std::move(answer)] { send_answer(reply->get(), answer); });
    });
}

std::string text_property(JSCValue* object, const char* name) {
    auto value = adopt_object(jsc_value_object_get_property(object, name));
    // A missing or non-string property gives an empty string. read_message then sees that as no
    // command, or as a token that cannot match.
    if (!value || !jsc_value_is_string(value.get())) return {};
    GCharPtr text(jsc_value_to_string(value.get()));
    return text ? std::string(text.get()) : std::string();
}

Result<Payload> read_args(JSCValue* message) {
    auto args = adopt_object(jsc_value_object_get_property(message, "args"));
    if (!args) return fail("the call carries no arguments");
    gsize size = 0;
    // Typed arrays and ArrayBuffers are copied byte for byte into RawBytes; any other value goes
    // through JSON.
    if (jsc_value_is_typed_array(args.get()) || jsc_value_is_array_buffer(args.get())) {
        const auto* data = static_cast<const std::uint8_t*>(
            jsc_value_is_typed_array(args.get()) ? jsc_value_typed_array_get_data(args.get(), &size)
                                                 : jsc_value_array_buffer_get_data(args.get(), &size));
        return Payload(RawBytes{std::vector<std::uint8_t>(data, data + size)});
    }
    GCharPtr text(jsc_value_to_json(args.get(), 0));
    // A value with no JSON text becomes an empty object.
    if (!text) return Payload(json::Json::object());
    auto parsed = json::parse_strict(text.get());
    if (!parsed) return fail("the arguments are not JSON: " + parsed.error());
    return Payload(std::move(*parsed));
}

Result<InvokeMessage> read_message(JSCValue* message) {
    if (!message || !jsc_value_is_object(message)) return fail("malformed invoke message");
    InvokeMessage out{text_property(message, "token"), text_property(message, "cmd"), {}};
    if (out.command.empty()) return fail("malformed invoke message: no command name");
    auto args = read_args(message);
    if (!args) return args.failure();
    out.args = std::move(*args);
    return out;
}

}  // namespace

InvokeRouter::InvokeRouter(HostApp& app, const OperationTable& operations, CommandHandler handler, std::string token)
    : app_(app), operations_(operations), handler_(std::move(handler)), token_(std::move(token)) {}

void InvokeRouter::route(const std::string& window_label, std::string_view page_uri, JSCValue* message, ScriptReplyPtr reply) {
    auto slot = std::make_shared<ScriptReplyPtr>(std::move(reply));
    Responder responder = responder_for(slot, app_.shared_events());

    auto call = read_message(message);
    if (!call) return responder.reject(call.error());
    // Both conditions are needed: the right token on a non-local page, or a local page with the
    // wrong token, counts as remote.
    const PageOrigin origin = call->token == token_ && is_local_origin(page_uri) ? PageOrigin::local : PageOrigin::remote;

    // Operations run for remote pages too, so the per-window permission check is their only gate.
    if (call->command.find(':') != std::string::npos) {
        auto allowed = app_.context().permissions.check(window_label, origin, call->command);
        if (!allowed) return responder.reject(allowed.error());
        const HostOperation* operation = operations_.find(call->command);
        if (!operation) return responder.reject("host operation " + call->command + " is not available in this host");
        // Binary arguments are refused here, because host operations read only JSON.
        auto* args = std::get_if<json::Json>(&call->args);
        if (!args) return responder.reject("host operation " + call->command + " takes JSON arguments");
        HostCall host_call{call->command, std::move(*args), std::move(responder), window_label};
        return (*operation)(host_call);
    }

    if (origin != PageOrigin::local) {
        return responder.reject("command " + call->command + " refused: the page is not from the local origin");
    }
    // The name is copied so the not-found message can still use it after the call's fields have
    // been moved into the handler.
    const std::string name = call->command;
    const bool handled = handler_(CommandCall{name, std::move(call->args), std::move(responder), app_.handle()});
    // The slot is still full only when the handler returned false without the responder answering.
    // In that case the page gets a "not found" failure.
    if (!handled && *slot) send_answer(slot->get(), {false, json::quote("command " + name + " not found")});
}

}  // namespace hub::shell
