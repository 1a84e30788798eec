#include "base/system_library.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace tvl {
namespace {

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length);
}

TEST(SystemLibraryTest, LoadsFromTheSystemFolderByName) {
  HMODULE module = LoadSystemLibrary("wininet.dll");
  ASSERT_NE(module, nullptr);
  const std::wstring path = ModulePath(module);
  const std::wstring folder = SystemFolder();
  EXPECT_EQ(::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), static_cast<int>(folder.size()),
                             folder.c_str(), static_cast<int>(folder.size())),
            CSTR_EQUAL)
      << "loaded from elsewhere";
}

TEST(SystemLibraryTest, TakesOnlyAPlainFileName) {
  // Anything that could lead out of the system folder, or is no DLL name at all, is not loaded.
  for (const char* name : {"", "..\\wininet.dll", "C:\\Windows\\System32\\wininet.dll", "sub/wininet.dll",
                           "C:wininet.dll", "\xC4\xE3.dll", "no-such-library-here.dll"}) {
    EXPECT_EQ(LoadSystemLibrary(name), nullptr) << name;
  }
}

// This test program carries the installer's side-by-side manifest as resource 3, as the installer does, so the
// path Windows XP takes (GDI+ only in the side-by-side store) runs here too: Wine keeps GDI+ in its store as well.
TEST(SystemLibraryTest, TakesGdiplusFromTheSideBySideStoreInsideTheWindowsFolder) {
  HMODULE module = LoadSideBySideLibrary("gdiplus.dll");
  ASSERT_NE(module, nullptr);
  wchar_t windows[MAX_PATH] = {};
  const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring path = ModulePath(module);
  EXPECT_EQ(::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), static_cast<int>(length), windows,
                             static_cast<int>(length)),
            CSTR_EQUAL)
      << "loaded from elsewhere";
  EXPECT_NE(::GetProcAddress(module, "GdiplusStartup"), nullptr);
  // A DLL the manifest does not name is not looked for at all.
  EXPECT_EQ(LoadSideBySideLibrary("wininet.dll"), nullptr);
}

}  // namespace
}  // namespace tvl
