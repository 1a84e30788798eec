#include "ui/runtime/gdiplus_functions.h"

#include "base/system_library.h"

#include <mutex>

namespace tvl {
namespace gdip {

#define TVL_GDIPLUS_POINTER(name) decltype(&Gdiplus::DllExports::name) name = nullptr;
TVL_GDIPLUS_FUNCTIONS(TVL_GDIPLUS_POINTER)
#undef TVL_GDIPLUS_POINTER
decltype(&Gdiplus::GdiplusStartup) GdiplusStartup = nullptr;
decltype(&Gdiplus::GdiplusShutdown) GdiplusShutdown = nullptr;

}  // namespace gdip

namespace {

template <typename Pointer>
bool Bind(HMODULE library, const char* name, Pointer& pointer) {
  pointer = reinterpret_cast<Pointer>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
  return pointer != nullptr;
}

bool BindAll() {
  HMODULE library = LoadSystemLibrary("gdiplus.dll");
  if (library == nullptr) return false;
  bool bound = Bind(library, "GdiplusStartup", gdip::GdiplusStartup) &&
               Bind(library, "GdiplusShutdown", gdip::GdiplusShutdown);
#define TVL_GDIPLUS_BIND(name) bound = bound && Bind(library, #name, gdip::name);
  TVL_GDIPLUS_FUNCTIONS(TVL_GDIPLUS_BIND)
#undef TVL_GDIPLUS_BIND
  // All or nothing: a GDI+ without one of them is not started at all.
  if (!bound) gdip::GdiplusStartup = nullptr;
  return bound;
}

}  // namespace

bool BindGdiplus() {
  static std::once_flag once;
  static bool bound = false;
  std::call_once(once, [] { bound = BindAll(); });
  return bound;
}

}  // namespace tvl
