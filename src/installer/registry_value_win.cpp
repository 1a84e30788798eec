#include "installer/registry_value.h"

#include "base/codepage.h"
#include "base/registry_key.h"
#include "base/registry_view.h"
#include "base/wide_text.h"

#include <windows.h>

namespace tvl {

bool WriteMachineText(const std::string& key, const std::string& name, const std::string& data) {
  std::u16string wideKey = Utf16FromCp936(key);
  std::u16string wideName = Utf16FromCp936(name);
  std::u16string wideData = Utf16FromCp936(data);
  UniqueRegKey opened;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(wideKey), 0, nullptr, 0,
                        KEY_SET_VALUE | Registry32BitView(), nullptr, opened.put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG written = ::RegSetValueExW(opened.get(), Wide(wideName), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(wideData.c_str()),
                                  static_cast<DWORD>((wideData.size() + 1) * sizeof(char16_t)));
  return written == ERROR_SUCCESS;
}

}  // namespace tvl
