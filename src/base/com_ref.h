#pragma once
// COM for the calling thread and counted references to COM interfaces. Neither releasing a reference nor
// ending the apartment changes the last error. Windows only.

#include "base/last_error.h"
#include "base/unique_handle.h"

#include <utility>

#include <windows.h>
#include <objbase.h>

namespace tvl {

// One counted reference to a COM interface, released once: move-only, so no copy can release it twice.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference the caller already holds.
  explicit ComRef(Interface* pointer) : pointer_(pointer) {}
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& other) noexcept : pointer_(other.release()) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~ComRef() { reset(); }

  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  Interface* release() { return std::exchange(pointer_, nullptr); }
  void reset(Interface* pointer = nullptr) {
    if (Interface* old = std::exchange(pointer_, pointer)) {
      LastErrorKept kept;
      old->Release();
    }
  }

  // For out-parameters: releases what is held, then hands out the slot.
  Interface** put() {
    reset();
    return &pointer_;
  }
  // The same slot, as CoCreateInstance and QueryInterface take it.
  void** putVoid() { return reinterpret_cast<void**>(put()); }

 private:
  Interface* pointer_ = nullptr;
};

// Memory the shell or COM hands out for the caller to free with CoTaskMemFree (an item id list, a string).
template <typename Pointer>
struct CoTaskMemoryTraits {
  using Handle = Pointer;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle memory) {
    LastErrorKept kept;
    ::CoTaskMemFree(memory);
  }
};
template <typename Pointer>
using UniqueCoTaskMemory = UniqueHandle<CoTaskMemoryTraits<Pointer>>;

// COM on the calling thread in the given model (COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED) for as long
// as the guard lives. A thread that already runs COM in the other model keeps it, is not uninitialised here,
// and can still use COM.
class ComApartment {
 public:
  explicit ComApartment(DWORD model) : result_(::CoInitializeEx(nullptr, model)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    // S_FALSE (already initialised in this model) counts too and is balanced as well.
    if (SUCCEEDED(result_)) {
      LastErrorKept kept;
      ::CoUninitialize();
    }
  }

  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

}  // namespace tvl
