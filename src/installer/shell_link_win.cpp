#include "installer/shell_link.h"

#include "base/codepage.h"
#include "base/wide_text.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

namespace tvl {
namespace {

template <typename T>
struct ComRelease {
  T* pointer = nullptr;
  ~ComRelease() {
    if (pointer) pointer->Release();
  }
};

}  // namespace

bool CreateShellLink(const std::u16string& file, const ShellLink& link) {
  ComRelease<IShellLinkW> shellLink;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink.pointer)))) {
    return false;
  }
  if (FAILED(shellLink.pointer->SetPath(Wide(Utf16FromCp936(link.target))))) return false;
  if (!link.description.empty()) shellLink.pointer->SetDescription(Wide(Utf16FromCp936(link.description)));
  if (!link.arguments.empty()) shellLink.pointer->SetArguments(Wide(Utf16FromCp936(link.arguments)));
  shellLink.pointer->SetShowCmd(SW_SHOWNORMAL);
  ComRelease<IPersistFile> persist;
  if (FAILED(shellLink.pointer->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist.pointer)))) {
    return false;
  }
  return SUCCEEDED(persist.pointer->Save(Wide(file), TRUE));
}

}  // namespace tvl
