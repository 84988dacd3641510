#pragma once
// COM objects of our own that the runtime calls: the reference count and QueryInterface of
// one interface, and handlers whose Invoke runs a function.

#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

#include "webview2/com_ptr.hpp"
#include "webview2/fatal_box.hpp"

namespace hub::shell::webview {

// `Derived` implements `Interface` (which carries its IID as kIid). No virtual destructor:
// the vtable holds the interface's slots and nothing else.
template <typename Derived, typename Interface>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, Interface::kIid)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

    // A new object, holding its first reference.
    template <typename... Args>
    static ComPtr<Interface> make(Args&&... args) {
        return ComPtr<Interface>::adopt(new Derived(std::forward<Args>(args)...));
    }

private:
    std::atomic<ULONG> references_{1};
};

template <typename Interface, typename Method = decltype(&Interface::Invoke)>
class Handler;

// A completed or event handler: Invoke calls the function. While a fatal error's message
// is on screen the program does nothing more, so callbacks do nothing then.
template <typename Interface, typename Owner, typename... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Owner::*)(Args...)> final
    : public ComObject<Handler<Interface>, Interface> {
public:
    using Function = std::function<HRESULT(Args...)>;
    explicit Handler(Function function) : function_(std::move(function)) {}

    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        if (fatal_error_showing()) return S_OK;
        return function_(args...);
    }

private:
    Function function_;
};

template <typename Interface, typename Function>
ComPtr<Interface> make_handler(Function function) {
    return Handler<Interface>::make(typename Handler<Interface>::Function(std::move(function)));
}

}  // namespace hub::shell::webview
