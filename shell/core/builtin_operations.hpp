#pragma once
// The host's own operation groups that do something here: events and application
// information. The other granted operations exist only in the permission set.

#include "context/app_context.hpp"
#include "core/event_hub.hpp"
#include "core/operation_table.hpp"

namespace hub::shell {

void add_event_operations(OperationTable& table, EventHub& events);
void add_app_operations(OperationTable& table, const AppContext& context);

// Reading host-operation arguments: the call's name and the key appear in every refusal.
Result<std::string> read_text_argument(const HostCall& call, std::string_view key);
Result<std::uint64_t> read_id_argument(const HostCall& call, std::string_view key);

}  // namespace hub::shell
