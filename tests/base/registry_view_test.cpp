#include "base/registry_view.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace tvl {
namespace {

const wchar_t* const kKey = L"SOFTWARE\\TvlRegistryViewTest";

bool KeyExists(REGSAM view) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

bool CreateKey(REGSAM view) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(key);
  return true;
}

// Removes the key from the 64-bit view. RegDeleteKeyW works in the caller's own view, which for the 32-bit
// build under WOW64 is the 32-bit one; the Ex form the XP headers of that build leave out is looked up.
void DeleteFrom64BitView() {
  using RegDeleteKeyExWFunction = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
  const auto deleteKeyEx = reinterpret_cast<RegDeleteKeyExWFunction>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
  ASSERT_NE(deleteKeyEx, nullptr);
  deleteKeyEx(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY, 0);
}

// The tests run the 64-bit build and the 32-bit one under WOW64, so both views exist: the flag must be there,
// and the delete must reach the 32-bit key only, leaving the same name in the 64-bit view alone.
TEST(RegistryView, DeletesFromThe32BitViewOnly) {
  ASSERT_EQ(Registry32BitView(), static_cast<REGSAM>(KEY_WOW64_32KEY));
  ASSERT_TRUE(CreateKey(KEY_WOW64_32KEY));
  ASSERT_TRUE(CreateKey(KEY_WOW64_64KEY));

  EXPECT_EQ(DeleteRegistryKeyIn32BitView(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(KEY_WOW64_32KEY));
  EXPECT_TRUE(KeyExists(KEY_WOW64_64KEY));
  EXPECT_EQ(DeleteRegistryKeyIn32BitView(HKEY_LOCAL_MACHINE, kKey), ERROR_FILE_NOT_FOUND);

  DeleteFrom64BitView();
  EXPECT_FALSE(KeyExists(KEY_WOW64_64KEY));
}

}  // namespace
}  // namespace tvl
