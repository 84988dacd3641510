#pragma once
// What the host offers the program: plugins, host operations, the command handler and
// the set-up step.

#include <functional>
#include <string>
#include <string_view>

#include "contract/command_call.hpp"
#include "common/json_text.hpp"

namespace hub::shell {

class HostApp;

// One call of a host operation ("<group>:<operation>") from a page, on the main thread.
struct HostCall {
    std::string name;
    json::Json args;  // the named arguments; an object, {} when the page gave none
    Responder responder;
    std::string window_label;
};

using HostOperation = std::function<void(HostCall&)>;

// Receives every application command of the page; false when it does not know the name.
using CommandHandler = std::function<bool(CommandCall)>;

// Runs once, after the windows made at start exist and before plugins see the ready event.
using SetupStep = std::function<Status(HostApp&)>;

// What a plugin may add while it is initialised.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    // A script run at document start in the top frame of every page of the local origin,
    // after the bridge and the scripts added before it.
    virtual void add_page_script(std::string source) = 0;
    // A host operation; whether a page may call it is the window's permission set's call.
    virtual void add_operation(std::string name, HostOperation operation) = 0;
};

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // During the build, in registration order, before the event loop runs and before any
    // window exists. A failure is fatal.
    virtual Status initialise(HostApp& app, PluginRegistrar& registrar) = 0;
    // Once, when the event loop is ready, after the set-up step.
    virtual void on_ready(HostApp&) {}
    // Once, when the last window has closed, before the process exits.
    virtual void on_exit(HostApp&) {}
};

}  // namespace hub::shell
