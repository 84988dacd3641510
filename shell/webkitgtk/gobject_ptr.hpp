#pragma once
// Owning pointers for GLib, GObject and WebKit handles.

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace hub::shell {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GBytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// Takes over a reference the caller already owns (a "transfer full" result).
template <typename T>
GObjectPtr<T> adopt_object(T* object) {
    return GObjectPtr<T>(object);
}

// Takes a new reference of its own.
template <typename T>
GObjectPtr<T> retain_object(T* object) {
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// Owns what a GError out-parameter receives: `call(&slot.out)`.
struct ErrorSlot {
    GError* out = nullptr;
    ~ErrorSlot() {
        if (out) g_error_free(out);
    }
};

}  // namespace hub::shell
