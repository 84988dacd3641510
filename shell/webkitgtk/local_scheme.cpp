/*
 * Serves the UI file table through a custom WebKit URI scheme. register_local_scheme installs
 * serve_request with the table as user data and no destroy notify, so the table must outlive the
 * context. It also marks the scheme secure and CORS-enabled. Each request is checked for the local
 * origin and resolved through files.serve. It is then answered with a 200 response streaming the
 * served bytes, or finished with a GIO error.
 */
#include "webkitgtk/local_scheme.hpp"

#include <libsoup/soup.h>

#include "webkitgtk/gobject_ptr.hpp"

namespace hub::shell {

namespace {

void finish_with_error(WebKitURISchemeRequest* request, GQuark domain, int code, const std::string& message) {
    GErrorPtr error(g_error_new_literal(domain, code, message.c_str()));
    // The request does not take the error, so GErrorPtr frees it on return.
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& files = *static_cast<const UiFileTable*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // A null URI is treated as empty, which is not local, so it fails as not found.
    if (!is_local_origin(uri ? uri : "")) {
        return finish_with_error(request, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A null path is served as the root.
    auto served = files.serve(path ? path : "/");
    if (!served) return finish_with_error(request, G_IO_ERROR, G_IO_ERROR_FAILED, served.error());

    // The body moves to the heap so GBytes can point at its buffer without copying. The free
    // function deletes the string once the stream drops its last reference to the bytes.
    auto* body = new std::string(std::move(served->body));
    GBytesPtr bytes(g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer b) { delete static_cast<std::string*>(b); }, body));
    auto stream = adopt_object(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = adopt_object(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
    // Page code sees the type only through the headers.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, const UiFileTable& files) {
    const std::string scheme(kLocalScheme);
    // The user data is a plain gpointer; serve_request only reads the table through it, and the
    // null destroy notify leaves the table unowned.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_request, const_cast<UiFileTable*>(&files), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace hub::shell
