#include "installer/system/registry_value.h"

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

std::optional<std::string> ReadMachineText(const std::string& key, const std::string& name) {
  UniqueRegKey opened;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(Utf16FromCp936(key)), 0, KEY_QUERY_VALUE | Registry32BitView(),
                      opened.put()) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const std::u16string wideName = Utf16FromCp936(name);
  DWORD type = 0;
  DWORD bytes = 0;
  if (::RegQueryValueExW(opened.get(), Wide(wideName), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      type != REG_SZ || bytes > 64 * 1024) {
    return std::nullopt;
  }
  std::u16string data(bytes / sizeof(char16_t) + 1, u'\0');
  if (::RegQueryValueExW(opened.get(), Wide(wideName), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &bytes) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  data.resize(bytes / sizeof(char16_t));
  while (!data.empty() && data.back() == u'\0') data.pop_back();
  return Cp936FromUtf16(data);
}

}  // namespace tvl
