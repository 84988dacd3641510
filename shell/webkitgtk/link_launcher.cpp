// Opens a link with the desktop's default handler for its scheme, through GIO.

#include "startup/web_engine.hpp"

#include <gio/gio.h>

#include <memory>

#include "webkitgtk/gobject_ptr.hpp"

namespace hub::shell {

namespace {

void opened(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Responder> responder(static_cast<Responder*>(data));
    ErrorSlot error;
    if (g_app_info_launch_default_for_uri_finish(result, &error.out)) return responder->resolve(json::Json(nullptr));
    responder->reject(std::string("cannot open the link: ") + (error.out ? error.out->message : "unknown error"));
}

}  // namespace

void open_with_default_handler(const std::string& url, Responder responder) {
    g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, opened, new Responder(std::move(responder)));
}

}  // namespace hub::shell
