#pragma once

#include "core/plugin.hpp"

namespace hub::shell {

// The set-up step: registers the running program as the user's handler of the
// "mirecastle" scheme at every start. Always succeeds: a registration that cannot be
// written leaves start-up as it is.
Status register_url_scheme(HostApp& app);

}  // namespace hub::shell
