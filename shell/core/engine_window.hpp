#pragma once
// One window of the web engine as the host's core sees it: what the core asks of the
// engine's window, and what the window tells the core. Each engine folder implements
// EngineWindow with its own window and web view; everything here happens on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/page_reply.hpp"

namespace hub::shell {

// How a script handed to a page ended: nothing when the page ran it, or when the window had
// no page to run it; else why the page did not run it.
using ScriptEnd = std::function<void(std::optional<std::string> failure)>;

class EngineWindow {
public:
    virtual ~EngineWindow() = default;

    // Brings the window to the front.
    virtual void present() = 0;

    // Runs `script` in the window's page. `end` runs once, later, on the main thread: never
    // inside this call.
    virtual void run_script(std::string script, ScriptEnd end) = 0;
};

// What the engine's window reports to the core, bound to that window.
struct WindowEvents {
    // A message of the page's channel; `page_is_local`: the page is of the local origin.
    std::function<void(std::string_view message, bool page_is_local, std::unique_ptr<PageReply> reply)>
        page_message;
    // The window's page is gone with its listeners: a new document has been committed or is
    // on its way, or the process that ran the page ended.
    std::function<void()> page_gone;
    // The process that ran the page ended (`how` says why) and the engine loads the page
    // again: the page is gone, as above, and the third such loss within a minute is fatal.
    std::function<void(std::string_view how)> page_process_ended;
    // The window is gone. Its object stays until the process ends.
    std::function<void()> closed;
};

}  // namespace hub::shell
