#pragma once

#include <optional>
#include <string>
#include <utility>
#include <string_view>

namespace hub {

// An event name is non-empty UTF-8 made of letters, digits and the characters - / : _
bool is_valid_event_name(std::string_view name);

// A name that has passed is_valid_event_name: checked once, then used for many events.
class CheckedEventName {
public:
    static std::optional<CheckedEventName> check(std::string name);
    std::string_view view() const { return name_; }

private:
    explicit CheckedEventName(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

}  // namespace hub
