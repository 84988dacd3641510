#pragma once
// Keeps one instance per user: a later launch hands its working directory and arguments to
// the running instance and exits with 0 before any window exists; the running instance
// passes them to the program's callback on the main thread. A later launch that another
// instance does not take (it refused it, or did not answer in time) says so on standard
// error and exits with 0 as well, without a window. A launch for which no guard can be made
// says why (where the system has a reason to tell) and runs on as an instance of its own.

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

// What this launch hands over: all of it when it fits the hand-over's limit; else its
// program path and its link (the last argument that is a URL of one of `schemes`), with its
// working directory when that still fits; else its program path, with the working
// directory when that fits.
platform::HandOver fitted_hand_over(platform::HandOver launch, const std::vector<std::string>& schemes);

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
