// The one rule for addresses of the local origin, with each engine's origin.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/local_origin.hpp"

namespace {

using hub::shell::LocalOrigin;

// The origins the two engines serve the interface from.
constexpr LocalOrigin kLinux{"mirecastle-hub", "localhost"};
constexpr LocalOrigin kWindows{"http", "mirecastle-hub.localhost"};

TEST(LocalOrigin, TheAddressIsLocalOnlyWithTheOriginsSchemeHostAndNothingElse) {
    struct Case {
        const LocalOrigin& origin;
        const char* uri;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {kLinux, "mirecastle-hub://localhost/index.html", "/index.html"},
        {kLinux, "mirecastle-hub://localhost/", "/"},
        {kLinux, "mirecastle-hub://localhost/assets/a.js?v=1#top", "/assets/a.js"},
        {kLinux, "MIRECASTLE-HUB://localhost/icons/%E5%9B%BE.png", "/icons/%E5%9B%BE.png"},
        {kLinux, "mirecastle-hub://@localhost/", "/"},  // empty user information is none
        {kLinux, "mirecastle-hub://user@localhost/index.html", std::nullopt},
        {kLinux, "mirecastle-hub://user:secret@localhost/", std::nullopt},
        {kLinux, "mirecastle-hub://:secret@localhost/", std::nullopt},
        {kLinux, "mirecastle-hub://localhost:80/", std::nullopt},
        {kLinux, "mirecastle-hub://LOCALHOST/", std::nullopt},  // an opaque host keeps its case
        {kLinux, "mirecastle-hub://localhost.example.com/", std::nullopt},
        {kLinux, "mirecastle-hub:/localhost/index.html", std::nullopt},
        {kLinux, "mirecastle-hub:localhost", std::nullopt},
        {kLinux, "mirecastle://localhost/", std::nullopt},
        {kLinux, "http://localhost/", std::nullopt},
        {kLinux, "http://mirecastle-hub.localhost/", std::nullopt},
        {kWindows, "http://mirecastle-hub.localhost/", "/"},
        {kWindows, "http://mirecastle-hub.localhost", "/"},
        {kWindows, "HTTP://Mirecastle-Hub.LOCALHOST:80/assets/a.js", "/assets/a.js"},
        {kWindows, "http://user@mirecastle-hub.localhost/", std::nullopt},
        {kWindows, "http://user:secret@mirecastle-hub.localhost/index.html", std::nullopt},
        {kWindows, "http://:secret@mirecastle-hub.localhost/", std::nullopt},
        {kWindows, "https://mirecastle-hub.localhost/", std::nullopt},
        {kWindows, "http://mirecastle-hub.localhost:8080/", std::nullopt},
        {kWindows, "http://evil.mirecastle-hub.localhost/", std::nullopt},
        {kWindows, "mirecastle-hub://localhost/", std::nullopt},
        {kWindows, "about:blank", std::nullopt},
        {kWindows, "", std::nullopt},
        {kWindows, "not a url", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hub::shell::local_path(c.uri, c.origin), c.path) << c.uri;
        EXPECT_EQ(hub::shell::is_local_origin(c.uri, c.origin), c.path.has_value()) << c.uri;
    }
}

TEST(LocalOrigin, WritesItsOriginAndAddresses) {
    EXPECT_EQ(kLinux.origin(), "mirecastle-hub://localhost");
    EXPECT_EQ(kLinux.url("index.html"), "mirecastle-hub://localhost/index.html");
    EXPECT_EQ(kWindows.origin(), "http://mirecastle-hub.localhost");
    EXPECT_EQ(kWindows.url("*"), "http://mirecastle-hub.localhost/*");
}

}  // namespace
