#include "base/unlinked_files.h"

#include "base/kernel_handles.h"
#include "base/system_function.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tvl {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// value's lower-case hex digits appended to text (not through the C library's formatted output, which would link
// a whole printf implementation into each program).
void AppendHex(std::wstring& text, std::uint32_t value) {
  wchar_t digits[8];
  int count = 0;
  do {
    digits[count++] = L"0123456789abcdef"[value & 0xFu];
    value >>= 4;
  } while (value != 0);
  while (count > 0) text += digits[--count];
}

bool NameIsLink(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The native calls on an open file: present on every Windows we start on (the documented wrappers came with
// Vista), looked up at run time because the import libraries leave the native layer out.
struct IoStatus {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};
using SetInformationFileFunction = LONG(NTAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
constexpr int kRenameInformationClass = 10;
constexpr int kBasicInformationClass = 4;
constexpr int kDispositionInformationClass = 13;

struct BasicInformation {
  LARGE_INTEGER creationTime;
  LARGE_INTEGER lastAccessTime;
  LARGE_INTEGER lastWriteTime;
  LARGE_INTEGER changeTime;
  ULONG attributes;
};
struct RenameInformation {
  BOOLEAN replaceIfExists;
  HANDLE rootDirectory;
  ULONG nameBytes;
  WCHAR name[1];
};

bool SetInformation(HANDLE file, void* information, ULONG bytes, int informationClass) {
  static const auto setInformation = SystemFunction<SetInformationFileFunction>(L"ntdll.dll", "NtSetInformationFile");
  IoStatus status{};
  return setInformation && setInformation(file, &status, information, bytes, informationClass) >= 0;
}

// target in the native name space (\??\C:\... or \??\UNC\server\...), made whole the way the by-name calls make
// it (separators, dots, trailing spaces). Nothing for a name with no such form.
std::optional<std::wstring> NativeName(const std::wstring& target) {
  wchar_t full[MAX_PATH];
  const DWORD length = ::GetFullPathNameW(target.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  const std::wstring path(full, length);
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\??\\" + path;
  if (path.size() > 2 && path.compare(0, 2, L"\\\\") == 0 && path[2] != L'?' && path[2] != L'.') {
    return L"\\??\\UNC\\" + path.substr(2);
  }
  return std::nullopt;
}

// Opens the file at path for its attributes without following a link at the name, and keeps it only when it
// is a plain file of its own.
UniqueFile OpenPlainForAttributes(const std::wstring& path) {
  if (NameIsLink(path)) return UniqueFile();
  UniqueFile file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file || !IsPlainSingleFile(file.get())) return UniqueFile();
  return file;
}

}  // namespace

bool IsPlainSingleFile(HANDLE file) {
  if (::GetFileType(file) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file, &information)) return false;
  constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  return !(information.dwFileAttributes & kNotPlain) && information.nNumberOfLinks == 1;
}

bool NameLeadsElsewhere(const std::wstring& path) {
  if (NameIsLink(path)) return true;
  UniqueFile file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !::GetFileInformationByHandle(file.get(), &information)) return false;
  return (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
         (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && information.nNumberOfLinks > 1);
}

bool ClearAttributesOfPlainFile(const std::wstring& path) {
  UniqueFile file = OpenPlainForAttributes(path);
  if (!file) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  BasicInformation information{};  // times of zero are left as they are
  information.attributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetInformation(file.get(), &information, sizeof(information), kBasicInformationClass)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

bool RenameOpenFile(HANDLE file, const std::wstring& target) {
  std::optional<std::wstring> native = NativeName(target);
  if (!native) return false;
  const std::size_t nameBytes = native->size() * sizeof(wchar_t);
  std::vector<unsigned char> block(offsetof(RenameInformation, name) + nameBytes);
  auto* information = reinterpret_cast<RenameInformation*>(block.data());
  information->replaceIfExists = TRUE;
  information->rootDirectory = nullptr;
  information->nameBytes = static_cast<ULONG>(nameBytes);
  std::memcpy(information->name, native->data(), nameBytes);
  return SetInformation(file, information, static_cast<ULONG>(block.size()), kRenameInformationClass);
}

bool FreeName(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  // Not deleted by name: a delete opens the name, and where the file system resolves a link on opening (Wine
  // does, and shows a file's symbolic link as a plain file) it removes what the link leads to. A new empty file
  // of ours is moved over the name instead, which replaces the name alone, and is deleted through its handle.
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
  // Made new and deleted on close, so that a run ended in between leaves no placeholder behind.
  UniqueFile file;
  static std::atomic<unsigned> made{0};
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    std::wstring name = folder + L"\\tvl";
    AppendHex(name, ::GetCurrentProcessId());
    AppendHex(name, made.fetch_add(1) & 0xFFFFFu);
    name += L".tmp";
    file.reset(::CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                             FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file && ::GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (!file) return false;
  if (!IsPlainSingleFile(file.get())) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  BOOLEAN remove = TRUE;
  bool moved = RenameOpenFile(file.get(), path);
  // A read-only file refuses to be replaced until its attribute is cleared, which is done on a file of its own
  // only: on a second name the attributes are the other file's too.
  if (!moved && !NameLeadsElsewhere(path) && ClearAttributesOfPlainFile(path)) moved = RenameOpenFile(file.get(), path);
  SetInformation(file.get(), &remove, sizeof(remove), kDispositionInformationClass);
  if (!moved) ::SetLastError(ERROR_ACCESS_DENIED);
  return moved;
}

HANDLE CreateNewPlainFile(const std::wstring& path, DWORD access) {
  if (!FreeName(path)) return INVALID_HANDLE_VALUE;
  UniqueFile file(::CreateFileW(path.c_str(), access, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return INVALID_HANDLE_VALUE;
  if (!IsPlainSingleFile(file.get())) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return file.release();
}

std::optional<Bytes> ReadOpenFile(HANDLE file, std::uint64_t maxBytes) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0) return std::nullopt;
  if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes) return std::nullopt;
  Bytes bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t read = 0;
  while (read < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - read, 1u << 30));
    DWORD done = 0;
    if (!::ReadFile(file, bytes.data() + read, chunk, &done, nullptr)) return std::nullopt;
    if (done == 0) break;
    read += done;
  }
  bytes.resize(read);
  return bytes;
}

std::optional<Bytes> ReadPlainFile(const std::wstring& path, std::uint64_t maxBytes) {
  if (NameIsLink(path)) return std::nullopt;
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file || !IsPlainSingleFile(file.get())) return std::nullopt;
  return ReadOpenFile(file.get(), maxBytes);
}

bool TrustOnlyAdministratorRedirections() {
  // Windows 8 on; the redirection trust policy itself is known from Windows 10 22H2 and Windows 11 on, and
  // refused as an unknown policy before.
  using SetMitigationPolicyFunction = BOOL(WINAPI*)(int, PVOID, SIZE_T);
  constexpr int kRedirectionTrustPolicy = 16;
  constexpr DWORD kEnforceRedirectionTrust = 1;
  static const auto setPolicy =
      SystemFunction<SetMitigationPolicyFunction>(L"kernel32.dll", "SetProcessMitigationPolicy");
  DWORD flags = kEnforceRedirectionTrust;
  return setPolicy && setPolicy(kRedirectionTrustPolicy, &flags, sizeof(flags));
}

}  // namespace tvl
