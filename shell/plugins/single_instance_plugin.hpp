#pragma once
// Keeps one instance per user: a later launch hands its working directory and arguments to
// the running instance and exits with 0 before any window exists; the running instance
// passes them to the program's callback on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/plugin.hpp"
#include "platform/single_instance.hpp"

namespace hub::shell {

// The later launch's arguments (program path first) and its working directory.
using SecondInstanceCallback =
    std::function<void(HostApp& app, std::vector<std::string> arguments, std::string working_directory)>;

class SingleInstancePlugin final : public Plugin {
public:
    explicit SingleInstancePlugin(SecondInstanceCallback callback) : callback_(std::move(callback)) {}
    std::string_view name() const override { return "single-instance"; }
    Status initialise(HostApp& app, PluginRegistrar& registrar) override;
    void on_exit(HostApp& app) override;

private:
    SecondInstanceCallback callback_;
    std::unique_ptr<platform::SingleInstanceGuard> guard_;
};

}  // namespace hub::shell
