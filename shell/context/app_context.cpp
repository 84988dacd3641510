/*
 * Builds the single fixed context from literals: one main window showing index.html at 1180 by
 * 760, the "mirecastle" deep-link scheme, and the host identity.
 */
#include "context/app_context.hpp"

#include "base/fatal.hpp"

namespace hub::shell {

namespace {

WindowSettings main_window_settings() {
    WindowSettings window;
    window.label = "main";
    window.url = "index.html";
    window.title = "Mirecastle 工具 Hub";
    window.width = 1180.0;
    window.height = 760.0;
    return window;
}

}  // namespace

AppContext build_app_context(const UiFileTable& ui_files) {
    AppConfig config;
    config.product_name = "Mirecastle Hub";
    config.identifier = "com.mirecastle.hub";
    config.windows = {main_window_settings()};
    config.deep_link_schemes = {"mirecastle"};

    // A HUB_VERSION that is not valid semver ends the process through expect.
    AppIdentity identity{
        "Mirecastle Hub",
        expect(parse_semver(HUB_VERSION)),  // from the VERSION file, as the interface's text
        "mirecastle-hub",
    };

    // Only a pointer to ui_files is kept, so the table must outlive the returned context.
    return AppContext{std::move(config), &ui_files, default_window_icon(), std::move(identity),
                      WindowPermissions::for_main_window()};
}

}  // namespace hub::shell
