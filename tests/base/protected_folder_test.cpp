#include "base/protected_folder.h"

#include "base/temporary_file.h"
#include "base/wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <string>
#include <vector>

// These tests read back what a folder was given, not who may write into it: Wine does not enforce file ACLs.
// Wine as Debian ships it does not keep them either (it maps a DACL to Unix mode bits and makes one up from
// those when asked), so the DACL's case skips there with a note; it runs where a DACL set can be read back.

namespace {

// A name of its own under the temporary folder, with whatever was made there removed again.
class ScratchPath {
 public:
  ScratchPath() {
    path_ = tvl::WideString(tvl::TemporaryFolder()) + L"tvl-protected-" + std::to_wstring(::GetCurrentProcessId()) +
            L"-" + std::to_wstring(++count_);
  }
  ~ScratchPath() {
    ::DeleteFileW((path_ + L"\\inside.txt").c_str());
    ::RemoveDirectoryW((path_ + L"\\inside").c_str());
    if (!::RemoveDirectoryW(path_.c_str())) ::DeleteFileW(path_.c_str());
  }
  const std::wstring& path() const { return path_; }

 private:
  static inline int count_ = 0;
  std::wstring path_;
};

std::vector<unsigned char> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!::CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

struct Entry {
  BYTE type;
  BYTE flags;
  ACCESS_MASK mask;
  std::vector<unsigned char> sid;
  bool operator==(const Entry&) const = default;
};

// The DACL's entries as stored, and whether the DACL is protected from what its parent would pass on.
struct Dacl {
  bool protectedFromParent = false;
  std::vector<Entry> entries;
};

Dacl ReadDacl(const std::wstring& path) {
  Dacl result;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
    ADD_FAILURE() << "GetNamedSecurityInfoW failed";
    return result;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (::GetSecurityDescriptorControl(descriptor, &control, &revision)) {
    result.protectedFromParent = (control & SE_DACL_PROTECTED) != 0;
  }
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) break;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    Entry entry{header->AceType, header->AceFlags, 0, {}};
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
      entry.mask = allowed->Mask;
      PSID sid = const_cast<DWORD*>(&allowed->SidStart);
      const auto* bytes = static_cast<const unsigned char*>(sid);
      entry.sid.assign(bytes, bytes + ::GetLengthSid(sid));
    }
    result.entries.push_back(entry);
  }
  ::LocalFree(descriptor);
  return result;
}

// Whether a DACL given to a folder comes back as it was set: a protected one with a single entry for Users.
bool KeepsFolderDacls() {
  ScratchPath probe;
  if (!::CreateDirectoryW(probe.path().c_str(), nullptr)) return false;
  const std::vector<unsigned char> users = WellKnownSid(WinBuiltinUsersSid);
  std::vector<unsigned char> buffer(256);
  auto* acl = reinterpret_cast<PACL>(buffer.data());
  if (users.empty() || !::InitializeAcl(acl, static_cast<DWORD>(buffer.size()), ACL_REVISION) ||
      !::AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, const_cast<unsigned char*>(users.data()))) {
    return false;
  }
  if (::SetNamedSecurityInfoW(const_cast<wchar_t*>(probe.path().c_str()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                              nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const Dacl read = ReadDacl(probe.path());
  const std::vector<Entry> set = {{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_GENERIC_READ, users}};
  return read.protectedFromParent && read.entries == set;
}

TEST(ProtectedFolder, GetsAProtectedDaclOfExactlyAdministratorsSystemAndUsers) {
  if (!KeepsFolderDacls()) GTEST_SKIP() << "this system does not give a folder's DACL back as it was set";
  ScratchPath folder;
  ASSERT_TRUE(tvl::CreateProtectedFolder(folder.path())) << ::GetLastError();
  EXPECT_TRUE(::GetFileAttributesW(folder.path().c_str()) & FILE_ATTRIBUTE_DIRECTORY);

  const BYTE inherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  const std::vector<Entry> expected = {
      {ACCESS_ALLOWED_ACE_TYPE, inherited, FILE_ALL_ACCESS, WellKnownSid(WinBuiltinAdministratorsSid)},
      {ACCESS_ALLOWED_ACE_TYPE, inherited, FILE_ALL_ACCESS, WellKnownSid(WinLocalSystemSid)},
      {ACCESS_ALLOWED_ACE_TYPE, inherited, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, WellKnownSid(WinBuiltinUsersSid)},
  };
  const Dacl dacl = ReadDacl(folder.path());
  EXPECT_TRUE(dacl.protectedFromParent);
  EXPECT_TRUE(dacl.entries == expected) << dacl.entries.size() << " entries";
}

// Whatever holds the name already, it is neither taken over nor changed.
TEST(ProtectedFolder, RefusesANameThatExists) {
  struct Row {
    const char* name;
    bool folder;
  };
  for (const Row& row : {Row{"an existing folder", true}, Row{"an existing file", false}}) {
    SCOPED_TRACE(row.name);
    ScratchPath path;
    if (row.folder) {
      ASSERT_TRUE(::CreateDirectoryW(path.path().c_str(), nullptr));
      HANDLE inside = ::CreateFileW((path.path() + L"\\inside.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(inside, INVALID_HANDLE_VALUE);
      ::CloseHandle(inside);
    } else {
      HANDLE file = ::CreateFileW(path.path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      ::CloseHandle(file);
    }
    const Dacl before = ReadDacl(path.path());

    EXPECT_FALSE(tvl::CreateProtectedFolder(path.path()));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    const DWORD attributes = ::GetFileAttributesW(path.path().c_str());
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, row.folder);
    const Dacl after = ReadDacl(path.path());
    EXPECT_EQ(after.protectedFromParent, before.protectedFromParent);
    EXPECT_TRUE(after.entries == before.entries);
    if (row.folder) {
      EXPECT_NE(::GetFileAttributesW((path.path() + L"\\inside.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    }
  }
}

TEST(ProtectedFolder, NeedsItsParent) {
  ScratchPath parent;
  EXPECT_FALSE(tvl::CreateProtectedFolder(parent.path() + L"\\inside"));
  EXPECT_EQ(::GetFileAttributesW(parent.path().c_str()), INVALID_FILE_ATTRIBUTES);
}

// The walk opens each object relative to its held folder and gives all four the protected owner and list. While
// it is inside the inner folder (stopped there through the question whether a file is about to be written anew)
// neither that folder nor the one above can be moved away, so that a link put in its place would lead the rest
// of the walk to files elsewhere. Wine refuses such a move while any handle below is open, delete sharing or
// not; on Windows the inner folder's move is what holding it without delete sharing stops.
TEST(ProtectedTree, EachFolderOnTheWayIsHeldAgainstAMoveUntilItsObjectsAreDone) {
  ScratchPath root;
  ASSERT_TRUE(::CreateDirectoryW(root.path().c_str(), nullptr));
  const std::wstring inner = root.path() + L"\\inside";
  ASSERT_TRUE(::CreateDirectoryW(inner.c_str(), nullptr));
  for (const std::wstring& file : {inner + L"\\deeper.txt", root.path() + L"\\inside.txt"}) {
    const HANDLE made = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    ::CloseHandle(made);
  }
  std::vector<std::wstring> asked;
  bool innerMoved = true;
  bool rootMoved = true;
  const tvl::TreeProtection done = tvl::ProtectExistingTree(root.path(), [&](const std::wstring& relative) {
    asked.push_back(relative);
    if (relative == L"inside\\deeper.txt") {
      innerMoved = ::MoveFileW(inner.c_str(), (root.path() + L"\\moved").c_str()) != FALSE;
      rootMoved = ::MoveFileW(root.path().c_str(), (root.path() + L"-moved").c_str()) != FALSE;
    }
    return false;
  });
  ::DeleteFileW((inner + L"\\deeper.txt").c_str());
  EXPECT_FALSE(innerMoved);
  EXPECT_FALSE(rootMoved);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(done.left, 0u);
  EXPECT_EQ(done.reset, 4u);
}

// No case makes a link itself: a link made from a Windows program needs rights and a Windows that has the call.
// The uninstaller's end-to-end test shows IsReparsePoint on a link Wine reports as a reparse point.

}  // namespace
