#include "installer/system/shell_link.h"

#include "base/codepage.h"
#include "base/com_ref.h"
#include "base/wide_text.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

namespace tvl {
bool CreateShellLink(const std::u16string& file, const ShellLink& link) {
  ComRef<IShellLinkW> shellLink;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                shellLink.putVoid()))) {
    return false;
  }
  if (FAILED(shellLink->SetPath(Wide(Utf16FromCp936(link.target))))) return false;
  if (!link.description.empty()) shellLink->SetDescription(Wide(Utf16FromCp936(link.description)));
  if (!link.arguments.empty()) shellLink->SetArguments(Wide(Utf16FromCp936(link.arguments)));
  shellLink->SetShowCmd(SW_SHOWNORMAL);
  ComRef<IPersistFile> persist;
  if (FAILED(shellLink->QueryInterface(IID_IPersistFile, persist.putVoid()))) {
    return false;
  }
  return SUCCEEDED(persist->Save(Wide(file), TRUE));
}

}  // namespace tvl
