#include "base/protected_folder.h"

#include <windows.h>
#include <sddl.h>
#include <aclapi.h>

#include "base/kernel_handles.h"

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

void Protect(const std::wstring& path, int depth, const ProtectedSecurity& security, TreeProtection& done) {
  if (depth > 0 && *security.writtenAnew && (*security.writtenAnew)(path.substr(security.rootLength + 1))) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  }
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  UniqueFile object(::CreateFileW(path.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES,
                                  kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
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
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") Protect(path + L"\\" + name, depth + 1, security, done);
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
    Protect(folder, 0, security, done);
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
