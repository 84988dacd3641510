#pragma once
// What the host answers for a request the runtime hands it under the local origin's filter.

#include <string>
#include <string_view>

#include "context/ui_file_table.hpp"

namespace hub::shell::webview {

struct LocalResponse {
    int status = 200;
    std::string reason;
    std::string headers;  // "Name: value" lines joined by CRLF
    std::string body;
};

// A URI of the local origin is answered from the file table by its rule (the path, with
// ".html" or "/index.html" added, else "/index.html"); any other URI with 404.
LocalResponse local_response(const UiFileTable& files, std::string_view uri);

}  // namespace hub::shell::webview
