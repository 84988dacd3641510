/*
 * Registers host operations in an OperationTable: the event group forwards to an EventHub, and the
 * app group answers fixed texts taken from the AppContext. Event handlers read their arguments
 * through the shared readers, whose refusals name the key and the command. answering turns a
 * handler's Result into a single resolve or reject on the call's responder. The event lambdas hold
 * the hub by reference, so the hub must outlive the table.
 */
#include "core/builtin_operations.hpp"

#include <utility>

namespace hub::shell {

namespace {

Failure bad_argument(const HostCall& call, std::string_view key, std::string_view reason) {
    return fail("invalid args `" + std::string(key) + "` for command `" + call.name + "`: " + std::string(reason));
}

const json::Json* member(const HostCall& call, std::string_view key) {
    // Args that are not an object, such as null or an array, read as if every key were missing.
    if (!call.args.is_object()) return nullptr;
    const auto it = call.args.find(key);
    return it == call.args.end() ? nullptr : &*it;
}

std::string payload_of(const HostCall& call) {
    const json::Json* payload = member(call, "payload");
    // An absent payload travels on as the JSON text null; a present one is compacted.
    return payload ? json::compact(*payload) : "null";
}

Result<json::Json> null_or_failure(const Status& status) {
    if (!status) return status.failure();
    return json::Json(nullptr);
}

// An operation that answers at once with what `body` gives back.
template <typename Body>
HostOperation answering(Body body) {
    return [body = std::move(body)](HostCall& call) {
        // The body sees the call only as const; the responder is touched only after the body
        // returns.
        auto answer = body(std::as_const(call));
        if (answer) return call.responder.resolve(*answer);
        call.responder.reject(answer.error());
    };
}

}  // namespace

Result<std::string> read_text_argument(const HostCall& call, std::string_view key) {
    const json::Json* value = member(call, key);
    if (!value) return bad_argument(call, key, "missing key");
    if (!value->is_string()) return bad_argument(call, key, "expected a string");
    return value->get<std::string>();
}

Result<std::uint64_t> read_id_argument(const HostCall& call, std::string_view key) {
    const json::Json* value = member(call, key);
    if (!value) return bad_argument(call, key, "missing key");
    // Only a value the JSON type reports as unsigned and above zero passes, so 0, a negative
    // number and the string "7" are refused.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > 0) return value->get<std::uint64_t>();
    return bad_argument(call, key, "expected a positive integer");
}

void add_event_operations(OperationTable& table, EventHub& events) {
    table.add("event:listen", answering([&events](const HostCall& call) -> Result<json::Json> {
        auto event = read_text_argument(call, "event");
        if (!event) return event.failure();
        auto handler = read_id_argument(call, "handler");
        if (!handler) return handler.failure();
        // The listener is bound to the calling window's own label, not to a label taken from the
        // arguments.
        auto id = events.listen(call.window_label, *event, *handler);
        if (!id) return id.failure();
        return json::Json(*id);
    }));
    table.add("event:unlisten", answering([&events](const HostCall& call) -> Result<json::Json> {
        auto event = read_text_argument(call, "event");
        if (!event) return event.failure();
        auto id = read_id_argument(call, "eventId");
        if (!id) return id.failure();
        // Removing an id that is not registered still succeeds, provided the event name is valid.
        return null_or_failure(events.unlisten(call.window_label, *event, *id));
    }));
    table.add("event:emit", answering([&events](const HostCall& call) -> Result<json::Json> {
        auto event = read_text_argument(call, "event");
        if (!event) return event.failure();
        // Only the event name is checked; the compacted payload text is passed on as it is.
        return null_or_failure(events.emit(*event, payload_of(call)));
    }));
    table.add("event:emit_to", answering([&events](const HostCall& call) -> Result<json::Json> {
        auto target = read_text_argument(call, "target");
        if (!target) return target.failure();
        auto event = read_text_argument(call, "event");
        if (!event) return event.failure();
        return null_or_failure(events.emit_to(*target, *event, payload_of(call)));
    }));
}

void add_app_operations(OperationTable& table, const AppContext& context) {
    // Each value is copied into its handler at registration, so later changes to the context do
    // not reach the answers.
    const auto constant = [&table](std::string name, std::string value) {
        table.add(std::move(name), [value = std::move(value)](HostCall& call) { call.responder.resolve(json::Json(value)); });
    };
    const SemVer& v = context.identity.version;
    constant("app:name", context.identity.product_name);
    // Only the three numbers are answered: a version 1.4.0-beta+7 answers "1.4.0".
    constant("app:version", std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch));
    constant("app:identifier", context.config.identifier);
}

}  // namespace hub::shell
