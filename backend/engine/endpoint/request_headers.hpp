#pragma once
// Request headers kept the way HTTP header maps keep them: names in the order they first
// came, and every value of one name together, in the order added.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hub {

class RequestHeaders {
public:
    // Adds a value; a name already present gets it right after its last value.
    void append(std::string_view name, std::string_view value);
    void remove(std::string_view name);

    // "name: value" lines joined by CRLF, without a final CRLF.
    std::string block() const;

private:
    std::vector<std::pair<std::string, std::string>> lines_;
};

// A header value may hold the tab and visible bytes, but no other control character and no
// DEL: anything else could end the line or break the request apart.
bool is_valid_header_value(std::string_view value);

}  // namespace hub
