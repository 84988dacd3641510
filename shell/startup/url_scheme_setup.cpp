/*
 * Registers the program for the mirecastle scheme under the configured identifier and product
 * name, discarding what the registration returns, and always succeeds.
 */
#include "startup/url_scheme_setup.hpp"

#include "core/host_app.hpp"
#include "platform/url_scheme_registration.hpp"

namespace hub::shell {

inline constexpr const char* kUrlScheme = "mirecastle";

Status register_url_scheme(HostApp& app) {
    const auto& config = app.context().config;
    [[maybe_unused]] const auto dropped =
        platform::register_url_scheme_handler({kUrlScheme, config.identifier, config.product_name});
    return {};
}

}  // namespace hub::shell
