#pragma once
// Owning handles for libcurl objects.

#include <curl/curl.h>

#include <memory>

namespace hub {

struct CurlEasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListFree>;

// A new easy handle, after libcurl's one-time global set-up; null when either fails.
CurlEasy make_curl_easy();

// Appends one line to `list`; false when libcurl could not allocate it.
bool append_to_list(CurlList& list, const char* line);

}  // namespace hub
