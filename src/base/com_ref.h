#pragma once
// COM for the calling thread and counted references to COM interfaces. Neither releasing a reference nor
// ending the apartment changes the last error. Windows only.

#include "base/last_error.h"
#include "base/unique_handle.h"

#include <windows.h>
#include <objbase.h>

namespace tvl {

template <typename Interface>
void ReleaseReference(Interface* pointer) {
  pointer->Release();
}

// One counted reference to a COM interface, released once: move-only, so no copy can release it twice.
// Constructed from a pointer, it takes over a reference the caller already holds.
template <typename Interface>
class ComRef : public UniqueHandle<ReleasedBy<Interface*, ReleaseReference<Interface>>> {
 public:
  using UniqueHandle<ReleasedBy<Interface*, ReleaseReference<Interface>>>::UniqueHandle;

  Interface* operator->() const { return this->get(); }
  // The out-parameter slot as CoCreateInstance and QueryInterface take it.
  void** putVoid() { return reinterpret_cast<void**>(this->put()); }
};

// Memory the shell or COM hands out for the caller to free with CoTaskMemFree (an item id list, a string).
template <typename Pointer>
using UniqueCoTaskMemory = UniqueHandle<ReleasedBy<Pointer, ::CoTaskMemFree>>;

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
