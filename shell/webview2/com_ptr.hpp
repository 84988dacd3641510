#pragma once
// One owned reference to a COM object, released when dropped.

#include <unknwn.h>

#include <utility>

namespace hub::shell::webview {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr& other) : ComPtr(retain(other.pointer_)) {}
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Takes over a reference the caller owns (an out parameter's, or a new object's).
    static ComPtr adopt(T* pointer) {
        ComPtr out;
        out.pointer_ = pointer;
        return out;
    }
    // Takes a reference of its own.
    static ComPtr retain(T* pointer) {
        if (pointer) pointer->AddRef();
        return adopt(pointer);
    }

    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // For an out parameter: drops what is held and hands out the slot.
    T** put() {
        reset();
        return &pointer_;
    }
    void reset() {
        if (T* old = std::exchange(pointer_, nullptr)) old->Release();
    }

private:
    T* pointer_ = nullptr;
};

}  // namespace hub::shell::webview
