// Opens a link with the system's default handler for its scheme.

#include "startup/web_engine.hpp"

#include <windows.h>
#include <shellapi.h>

#include "platform/os_error.hpp"
#include "platform/wide_text.hpp"

namespace hub::shell {

// On the main thread, whose apartment the shell's handlers may need.
void open_with_default_handler(const std::string& url, Responder responder) {
    const std::wstring target = platform::wide_from_utf8(url);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (::ShellExecuteExW(&info)) return responder.resolve(json::Json(nullptr));
    responder.reject("cannot open the link: " + platform::describe_last_os_error());
}

}  // namespace hub::shell
