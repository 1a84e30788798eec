#include "base/protected_folder.h"

#include <windows.h>
#include <sddl.h>
#include <aclapi.h>

#include "base/kernel_handles.h"
#include "base/unlinked_files.h"

namespace tvl {
namespace {

// P: protected, nothing inherited. OICI: each entry passes to files and folders made inside.
// FA: full control; FRFX: read and execute. BA Administrators, SY SYSTEM, BU Users.
constexpr wchar_t kProtectedFolderDacl[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FRFX;;;BU)";

constexpr int kDeepestLevel = 64;

struct ProtectedSecurity {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  std::size_t rootLength = 0;
  const std::function<bool(const std::wstring&)>* writtenAnew = nullptr;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The object at path, opened without following a link. Below the top it is name in the open folder parent,
// looked up there rather than along the path: a folder on the way cannot lead the open elsewhere.
UniqueFile OpenObject(HANDLE parent, const std::wstring& name, const std::wstring& path) {
  constexpr DWORD kAccess = READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES;
  if (parent) return UniqueFile(OpenNameIn(parent, name, kAccess));
  return UniqueFile(::CreateFileW(path.c_str(), kAccess, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The folder at path held for reading its names: with a data right and without delete sharing, so that it cannot
// be renamed or removed (and a link put in its place) until its objects are done.
UniqueFile HoldFolder(HANDLE parent, const std::wstring& name, const std::wstring& path) {
  if (parent) return UniqueFile(OpenRealFolderIn(parent, name, FILE_LIST_DIRECTORY, path));
  return UniqueFile(OpenRealFolder(path, FILE_LIST_DIRECTORY, false));
}

// parent is the held folder that holds name, or none for the top and where the system lacks the calls relative
// to a folder (the objects are then opened by their paths).
void Protect(HANDLE parent, const std::wstring& name, const std::wstring& path, int depth,
             const ProtectedSecurity& security, TreeProtection& done) {
  if (depth > 0 && *security.writtenAnew && (*security.writtenAnew)(path.substr(security.rootLength + 1))) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  }
  UniqueFile object = OpenObject(parent, name, path);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!object || !::GetFileInformationByHandle(object.get(), &information)) {
    ++done.failed;
    return;
  }
  const bool folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // The name is asked too: a file system may follow a link on opening and show its target on the handle.
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || IsReparsePoint(path) ||
      (!folder && information.nNumberOfLinks != 1)) {
    ++done.left;
    return;
  }
  constexpr SECURITY_INFORMATION kWhat =
      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
  if (::SetSecurityInfo(object.get(), SE_FILE_OBJECT, kWhat, security.owner, nullptr, security.dacl, nullptr) ==
      ERROR_SUCCESS) {
    ++done.reset;
  } else {
    ++done.failed;
  }
  if (!folder || depth >= kDeepestLevel) return;
  UniqueFile held;
  if (RelativeFileCallsAvailable()) {
    held = HoldFolder(parent, name, path);
    if (!held) {
      ++done.failed;
      return;
    }
  }
  // The names are read along the path; each is then looked up in the held folder, so that names read elsewhere
  // (an empty folder turned into a mount point in place) are simply not found there.
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring child = found.cFileName;
    if (child != L"." && child != L"..") {
      Protect(held ? held.get() : nullptr, child, path + L"\\" + child, depth + 1, security, done);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace

TreeProtection ProtectExistingTree(const std::wstring& folder,
                                   const std::function<bool(const std::wstring&)>& writtenAnew) {
  TreeProtection done;
  ProtectedSecurity security;
  security.rootLength = folder.size();
  security.writtenAnew = &writtenAnew;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderDacl, SDDL_REVISION_1,
                                                              &security.descriptor, nullptr)) {
    ++done.failed;
    return done;
  }
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  if (::GetSecurityDescriptorDacl(security.descriptor, &present, &security.dacl, &defaulted) && present &&
      ::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                 0, &security.owner)) {
    Protect(nullptr, folder, folder, 0, security, done);
    ::FreeSid(security.owner);
  } else {
    ++done.failed;
  }
  ::LocalFree(security.descriptor);
  return done;
}

bool RunsAsAdministrator() {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                  0, 0, &administrators)) {
    return false;
  }
  BOOL member = FALSE;
  if (!::CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  ::FreeSid(administrators);
  return member != FALSE;
}

bool CreateProtectedFolder(const std::wstring& folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderDacl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof(attributes);
  attributes.lpSecurityDescriptor = descriptor;
  attributes.bInheritHandle = FALSE;
  const BOOL created = ::CreateDirectoryW(folder.c_str(), &attributes);
  const DWORD error = ::GetLastError();
  ::LocalFree(descriptor);
  ::SetLastError(created ? ERROR_SUCCESS : error);
  return created != FALSE;
}

bool IsReparsePoint(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace tvl
