#include "installer/registry_value.h"

#include "base/codepage.h"
#include "base/registry_key.h"
#include "base/registry_view.h"
#include "base/wide_text.h"

#include <windows.h>

namespace tvl {
namespace {

bool WriteMachineValue(const std::string& key, const std::string& name, DWORD type, const void* data, DWORD size) {
  std::u16string wideKey = Utf16FromCp936(key);
  std::u16string wideName = Utf16FromCp936(name);
  UniqueRegKey opened;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(wideKey), 0, nullptr, 0,
                        KEY_SET_VALUE | Registry32BitView(), nullptr, opened.put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return ::RegSetValueExW(opened.get(), Wide(wideName), 0, type, static_cast<const BYTE*>(data), size) ==
         ERROR_SUCCESS;
}

}  // namespace

bool WriteMachineText(const std::string& key, const std::string& name, const std::string& data) {
  std::u16string wideData = Utf16FromCp936(data);
  return WriteMachineValue(key, name, REG_SZ, wideData.c_str(),
                           static_cast<DWORD>((wideData.size() + 1) * sizeof(char16_t)));
}

bool WriteMachineNumber(const std::string& key, const std::string& name, std::uint32_t data) {
  const DWORD value = data;
  return WriteMachineValue(key, name, REG_DWORD, &value, sizeof(value));
}

}  // namespace tvl
