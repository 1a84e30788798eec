// The Windows owners of base: each releases what it holds exactly once, restores what its release needs
// (the selected object, the COM apartment's count), and none of them changes the last error on the way.

#include "base/com_ref.h"
#include "base/gdi_handles.h"
#include "base/kernel_handles.h"
#include "base/memory_stream.h"
#include "base/registry_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <windows.h>

namespace tvl {
namespace {

// Counts its references; Release also sets a last error, as a real release might.
struct CountingInterface : IUnknown {
  int references = 1;
  int releases = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override {
    ++releases;
    ::SetLastError(ERROR_INVALID_HANDLE);
    return --references;
  }
};

TEST(ComRef, ReleasesEachReferenceOnceAcrossMoveResetAndScopeExit) {
  CountingInterface a, b, c;
  {
    ComRef<CountingInterface> first(&a);
    ComRef<CountingInterface> second(std::move(first));
    EXPECT_FALSE(first);
    ComRef<CountingInterface> third(&b);
    third = std::move(second);  // releases b, holds a
    EXPECT_EQ(b.releases, 1);
    *third.put() = &c;  // releases a, holds c
    EXPECT_EQ(a.releases, 1);
    ComRef<CountingInterface> kept(&b);
    b.AddRef();
    EXPECT_EQ(kept.release(), &b);
  }
  EXPECT_EQ(a.releases, 1);
  EXPECT_EQ(b.releases, 1);
  EXPECT_EQ(c.releases, 1);
}

TEST(PlatformOwners, ReleasesLeaveTheLastErrorAlone) {
  CountingInterface counted;
  const HDC screen = ::GetDC(nullptr);
  // Each release below would set an error of its own: the bogus handles fail, the fake interface sets one.
  ::SetLastError(ERROR_DISK_FULL);
  {
    UniqueKernelHandle bogusKernel(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7ff0)));
    UniqueFile bogusFile(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7ff4)));
    UniqueRegKey bogusKey(reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x7ff8)));
    ComRef<CountingInterface> reference(&counted);
    UniqueMemoryDc memory(::CreateCompatibleDC(screen));
    WindowDc window(nullptr);
    ::SetLastError(ERROR_DISK_FULL);
  }
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(counted.releases, 1);
  ::ReleaseDC(nullptr, screen);
}

TEST(SelectedObject, PutsThePreviousObjectBackSoTheBitmapCanBeDeleted) {
  UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  const HGDIOBJ original = ::GetCurrentObject(dc.get(), OBJ_BITMAP);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc.get(), 4, 4);
  ASSERT_NE(bitmap, nullptr);
  {
    SelectedObject selected(dc.get(), bitmap);
    EXPECT_TRUE(selected);
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), bitmap);
    SelectedObject moved(std::move(selected));
    EXPECT_FALSE(selected);
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), bitmap);
  }
  EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), original);
  EXPECT_TRUE(::DeleteObject(bitmap));
}

TEST(MemoryStream, ReadsBackTheBytesItWasMadeFrom) {
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 250, 251, 252, 0, 9};
  MemoryStream stream = MemoryStream::FromBytes(bytes);
  ASSERT_TRUE(stream);
  std::vector<std::uint8_t> read(bytes.size() + 4);
  ULONG count = 0;
  ASSERT_TRUE(SUCCEEDED(stream.get()->Read(read.data(), static_cast<ULONG>(read.size()), &count)));
  read.resize(count);
  EXPECT_EQ(read, bytes);
  EXPECT_FALSE(MemoryStream::FromBytes({}));
}

// Runs on a thread of its own, so that the test thread's COM state cannot mix in.
DWORD WINAPI NestedApartments(void* result) {
  auto& answers = *static_cast<std::vector<HRESULT>*>(result);
  {
    ComApartment outer(COINIT_APARTMENTTHREADED);
    {
      // The other model is refused but leaves COM usable, and must not uninitialise the outer apartment.
      ComApartment inner(COINIT_MULTITHREADED);
      answers.push_back(inner.usable() ? S_OK : E_FAIL);
    }
    const HRESULT again = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    answers.push_back(again);  // S_FALSE: still initialised
    if (SUCCEEDED(again)) ::CoUninitialize();
  }
  const HRESULT after = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  answers.push_back(after);  // S_OK: the outer guard ended the apartment, so any model goes
  if (SUCCEEDED(after)) ::CoUninitialize();
  return 0;
}

TEST(ComApartment, KeepsAnOtherModelsApartmentAndBalancesItsOwn) {
  std::vector<HRESULT> answers;
  UniqueKernelHandle thread(::CreateThread(nullptr, 0, &NestedApartments, &answers, 0, nullptr));
  ASSERT_TRUE(thread);
  ASSERT_EQ(::WaitForSingleObject(thread.get(), 10000), WAIT_OBJECT_0);
  EXPECT_EQ(answers, (std::vector<HRESULT>{S_OK, S_FALSE, S_OK}));
}

}  // namespace
}  // namespace tvl
