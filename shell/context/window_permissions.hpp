#pragma once
// What the page may call of the host: grants of host operations per window label pattern
// and origin. The application's own commands never pass through here.

#include <string>
#include <string_view>
#include <vector>

#include "result/result.hpp"
#include "context/glob_pattern.hpp"

namespace hub::shell {

enum class PageOrigin { local, remote };
enum class GrantOrigin { local_only, any };

struct CommandGrant {
    GlobPattern window_label;
    std::vector<GlobPattern> webview_labels;
    GrantOrigin origin = GrantOrigin::local_only;
};

struct OperationGrant {
    std::string operation;
    CommandGrant grant;
};

class WindowPermissions {
public:
    explicit WindowPermissions(std::vector<OperationGrant> grants);

    // The set of the window "main": every granted host operation, local origin only.
    static WindowPermissions for_main_window();

    // Allowed, or refused with a text that names the operation, the window and the origin.
    Status check(std::string_view window_label, PageOrigin origin, std::string_view operation) const;

    const std::vector<OperationGrant>& grants() const { return grants_; }

private:
    std::vector<OperationGrant> grants_;
};

}  // namespace hub::shell
