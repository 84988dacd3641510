/*
 * Holds a flat list of operation grants and answers permission checks by scanning it. The
 * main-window set gives each name in kGrantedHostOperations a local-only grant on the main
 * window's pattern.
 */
#include "context/window_permissions.hpp"

#include "context/host_operations.hpp"

namespace hub::shell {

WindowPermissions::WindowPermissions(std::vector<OperationGrant> grants) : grants_(std::move(grants)) {}

WindowPermissions WindowPermissions::for_main_window() {
    const GlobPattern main = main_window_pattern();
    std::vector<OperationGrant> grants;
    grants.reserve(kGrantedHostOperations.size());
    for (const auto operation : kGrantedHostOperations) {
        grants.push_back({std::string(operation), CommandGrant{main, {}, GrantOrigin::local_only}});
    }
    return WindowPermissions(std::move(grants));
}

Status WindowPermissions::check(std::string_view window_label, PageOrigin origin, std::string_view operation) const {
    for (const auto& entry : grants_) {
        if (entry.operation != operation) continue;
        // A local_only grant admits only local pages, while an any grant admits both origins.
        const bool origin_ok = entry.grant.origin == GrantOrigin::any || origin == PageOrigin::local;
        // Several grants may name one operation; the first whose origin and window label both fit
        // allows the call.
        if (origin_ok && entry.grant.window_label.matches(window_label)) return {};
    }
    return fail("permission denied: " + std::string(operation) + " is not allowed for window \"" +
                std::string(window_label) + "\" from " +
                (origin == PageOrigin::local ? "the local origin" : "a remote origin"));
}

}  // namespace hub::shell
