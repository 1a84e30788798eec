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

// The tests run the 64-bit build, which always has both views: the flag must be there, and the delete must
// reach the 32-bit key only, leaving the same name in the 64-bit view alone.
TEST(RegistryView, DeletesFromThe32BitViewOnly) {
  ASSERT_EQ(Registry32BitView(), static_cast<REGSAM>(KEY_WOW64_32KEY));
  ASSERT_TRUE(CreateKey(KEY_WOW64_32KEY));
  ASSERT_TRUE(CreateKey(KEY_WOW64_64KEY));

  EXPECT_EQ(DeleteRegistryKeyIn32BitView(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(KEY_WOW64_32KEY));
  EXPECT_TRUE(KeyExists(KEY_WOW64_64KEY));
  EXPECT_EQ(DeleteRegistryKeyIn32BitView(HKEY_LOCAL_MACHINE, kKey), ERROR_FILE_NOT_FOUND);

  ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey);
  EXPECT_FALSE(KeyExists(KEY_WOW64_64KEY));
}

}  // namespace
}  // namespace tvl
