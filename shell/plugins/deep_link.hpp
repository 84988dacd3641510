#pragma once
// The link a launch was started with: one argument after the program path, a URL of one of
// the configured schemes. A start-up link is stored and published as "deep-link://new-url";
// the page reads the stored link once it listens, through the current-links query.
//
// A later launch's arguments arrive split at every "|" (a "|" in its working directory or
// program path adds arguments), so its link is found by its scheme instead. Later launches
// can come in floods, so a link longer than kMaxLaterLinkBytes (no install link comes near
// it) is not taken from them: the page is never handed megabytes for nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plugin.hpp"

namespace hub::shell {

inline constexpr std::string_view kDeepLinkEvent = "deep-link://new-url";
inline constexpr std::size_t kMaxLaterLinkBytes = 4096;

// The launch's link as the URL parser writes it, or nothing: more or fewer than one
// argument after the program path, text that is not a URL, or a scheme not in `schemes`.
std::optional<std::string> launch_link(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& schemes);

// Where a later launch's link stands among its handed-over arguments: the last one that is
// a URL of one of `schemes`, at most kMaxLaterLinkBytes long as typed and as the parser
// writes it.
std::optional<std::size_t> later_launch_link_position(const std::vector<std::string>& arguments,
                                                      const std::vector<std::string>& schemes);

class DeepLinkPlugin final : public Plugin {
public:
    std::string_view name() const override { return "deep-link"; }
    Status initialise(HostApp& app, PluginRegistrar& registrar) override;

    // A later launch's arguments, handed over to this instance: its link, if it has one,
    // becomes the current link and is published to the page's listeners.
    void take_later_launch(HostApp& app, const std::vector<std::string>& arguments);

private:
    void publish(HostApp& app, std::string link);

    std::optional<std::string> current_;
};

}  // namespace hub::shell
