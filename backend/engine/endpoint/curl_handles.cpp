#include "engine/endpoint/curl_handles.hpp"

namespace hub {

CurlEasy make_curl_easy() {
    // Done once per process; thread-safe as a function-local static.
    static const CURLcode global_setup = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (global_setup != CURLE_OK) return nullptr;
    return CurlEasy(curl_easy_init());
}

bool append_to_list(CurlList& list, const char* line) {
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (!grown) return false;
    (void)list.release();
    list.reset(grown);
    return true;
}

}  // namespace hub
