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

// Numbers the placeholder files that free names, so that two in one folder never share a name.
std::atomic<unsigned> placeholdersMade{0};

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

// The Win32 error for a native status, set as the last error; false for any failure.
bool Succeeded(LONG status) {
  if (status >= 0) return true;
  using StatusToErrorFunction = ULONG(NTAPI*)(LONG);
  static const auto toError = SystemFunction<StatusToErrorFunction>(L"ntdll.dll", "RtlNtStatusToDosError");
  ::SetLastError(toError ? toError(status) : ERROR_ACCESS_DENIED);
  return false;
}

bool SetInformation(HANDLE file, void* information, ULONG bytes, int informationClass) {
  static const auto setInformation = SystemFunction<SetInformationFileFunction>(L"ntdll.dll", "NtSetInformationFile");
  IoStatus status{};
  return setInformation && Succeeded(setInformation(file, &status, information, bytes, informationClass));
}

// A name looked up in an open folder rather than along a path: whatever the folder's path leads to by now, the
// name is taken in the folder the handle holds.
struct CountedName {
  USHORT bytes;
  USHORT maximumBytes;
  const wchar_t* text;
};
struct NameInFolder {
  ULONG length = sizeof(NameInFolder);
  HANDLE rootDirectory;
  const CountedName* objectName;
  ULONG attributes = 0x40;  // names compared without regard to case, as the by-name calls do
  void* securityDescriptor = nullptr;
  void* securityQualityOfService = nullptr;
};
using CreateFileFunction = LONG(NTAPI*)(HANDLE*, ACCESS_MASK, NameInFolder*, IoStatus*, LARGE_INTEGER*, ULONG, ULONG,
                                        ULONG, ULONG, void*, ULONG);
constexpr ULONG kOpenExisting = 1;
constexpr ULONG kCreateNew = 2;
constexpr ULONG kFolderOnly = 0x1;
constexpr ULONG kSynchronous = 0x20;
constexpr ULONG kFileOnly = 0x40;
constexpr ULONG kDeleteOnClose = 0x1000;
constexpr ULONG kBackupIntent = 0x4000;
constexpr ULONG kOpenLinkItself = 0x200000;

CreateFileFunction CreateFileCall() {
  static const auto create = SystemFunction<CreateFileFunction>(L"ntdll.dll", "NtCreateFile");
  return create;
}

// A single component (no separator) that the native calls take as it is.
bool IsPlainComponent(const std::wstring& name) {
  return !name.empty() && name.size() < 256 && name.find_first_of(L"\\/:") == std::wstring::npos &&
         name != L"." && name != L"..";
}

HANDLE OpenIn(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG disposition,
              ULONG options) {
  const CreateFileFunction create = CreateFileCall();
  if (!create || !folder || folder == INVALID_HANDLE_VALUE) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return INVALID_HANDLE_VALUE;
  }
  if (!IsPlainComponent(name)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const CountedName counted{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                            static_cast<USHORT>(name.size() * sizeof(wchar_t)), name.c_str()};
  NameInFolder where{};
  where.rootDirectory = folder;
  where.objectName = &counted;
  HANDLE opened = INVALID_HANDLE_VALUE;
  IoStatus status{};
  if (!Succeeded(create(&opened, access | SYNCHRONIZE, &where, &status, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                        disposition, options | kSynchronous | kOpenLinkItself, nullptr, 0))) {
    return INVALID_HANDLE_VALUE;
  }
  return opened;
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

// The attributes of what stands at name in folder, read on a handle opened without following a link (a link shows
// as a reparse point where the system keeps it as one). INVALID_FILE_ATTRIBUTES when there is none; GetLastError
// says why.
DWORD AttributesIn(HANDLE folder, const std::wstring& name) {
  UniqueFile item(OpenIn(folder, name, FILE_READ_ATTRIBUTES, kShareAll, kOpenExisting, kBackupIntent));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!item) return INVALID_FILE_ATTRIBUTES;
  if (!::GetFileInformationByHandle(item.get(), &information)) return INVALID_FILE_ATTRIBUTES;
  return information.dwFileAttributes;
}

bool NameInLeadsElsewhere(HANDLE folder, const std::wstring& name) {
  const DWORD attributes = AttributesIn(folder, name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  UniqueFile file(OpenIn(folder, name, FILE_READ_ATTRIBUTES, kShareAll, kOpenExisting, kBackupIntent));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !::GetFileInformationByHandle(file.get(), &information)) return false;
  return (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
         (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && information.nNumberOfLinks > 1);
}

bool ClearAttributesOfPlainFileIn(HANDLE folder, const std::wstring& name) {
  const DWORD attributes = AttributesIn(folder, name);
  UniqueFile file;
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    file.reset(OpenIn(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, kOpenExisting, kFileOnly));
  }
  BasicInformation information{};  // times of zero are left as they are
  information.attributes = FILE_ATTRIBUTE_NORMAL;
  if (!file || !IsPlainSingleFile(file.get()) ||
      !SetInformation(file.get(), &information, sizeof(information), kBasicInformationClass)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace

bool RelativeFileCallsAvailable() {
  static const bool available =
      CreateFileCall() && SystemFunction<SetInformationFileFunction>(L"ntdll.dll", "NtSetInformationFile");
  return available;
}

bool RenameOpenFileIn(HANDLE file, HANDLE folder, const std::wstring& name) {
  if (!IsPlainComponent(name)) {
    ::SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  const std::size_t nameBytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> block(offsetof(RenameInformation, name) + nameBytes);
  auto* information = reinterpret_cast<RenameInformation*>(block.data());
  information->replaceIfExists = TRUE;
  information->rootDirectory = folder;
  information->nameBytes = static_cast<ULONG>(nameBytes);
  std::memcpy(information->name, name.data(), nameBytes);
  return SetInformation(file, information, static_cast<ULONG>(block.size()), kRenameInformationClass);
}

bool FreeNameIn(HANDLE folder, const std::wstring& name) {
  const DWORD attributes = AttributesIn(folder, name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  // As FreeName: a new empty file of ours, made in the same folder, is moved over the name and deleted on close.
  UniqueFile file;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    std::wstring placeholder = L"tvl";
    AppendHex(placeholder, ::GetCurrentProcessId());
    AppendHex(placeholder, placeholdersMade.fetch_add(1) & 0xFFFFFu);
    placeholder += L".tmp";
    file.reset(OpenIn(folder, placeholder, DELETE | FILE_READ_ATTRIBUTES, 0, kCreateNew, kFileOnly | kDeleteOnClose));
    if (!file && ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  if (!file) return false;
  if (!IsPlainSingleFile(file.get())) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  BOOLEAN remove = TRUE;
  bool moved = RenameOpenFileIn(file.get(), folder, name);
  const DWORD error = moved ? ERROR_SUCCESS : ::GetLastError();
  if (!moved && error != ERROR_INVALID_PARAMETER && !NameInLeadsElsewhere(folder, name) &&
      ClearAttributesOfPlainFileIn(folder, name)) {
    moved = RenameOpenFileIn(file.get(), folder, name);
  }
  SetInformation(file.get(), &remove, sizeof(remove), kDispositionInformationClass);
  // An invalid parameter is told as it is (see RenameOpenFileIn's callers); anything else is a name not freed.
  if (!moved) ::SetLastError(error == ERROR_INVALID_PARAMETER ? error : ERROR_ACCESS_DENIED);
  return moved;
}

HANDLE CreateNewPlainFileIn(HANDLE folder, const std::wstring& name, DWORD access) {
  if (!FreeNameIn(folder, name)) return INVALID_HANDLE_VALUE;
  UniqueFile file(OpenIn(folder, name, access | FILE_READ_ATTRIBUTES, 0, kCreateNew, kFileOnly));
  if (!file) return INVALID_HANDLE_VALUE;
  if (!IsPlainSingleFile(file.get())) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return file.release();
}

bool MoveOpenFileOverIn(HANDLE file, HANDLE folder, const std::wstring& name) {
  if (RenameOpenFileIn(file, folder, name)) return true;
  const DWORD error = ::GetLastError();
  const DWORD attributes = AttributesIn(folder, name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (!FreeNameIn(folder, name)) return false;
  } else if (error != ERROR_ACCESS_DENIED || !ClearAttributesOfPlainFileIn(folder, name)) {
    ::SetLastError(error);
    return false;
  }
  return RenameOpenFileIn(file, folder, name);
}

HANDLE OpenRealFolderIn(HANDLE folder, const std::wstring& name, DWORD access, const std::wstring& path) {
  // The name's own attributes too: a system may follow a folder link on opening and show the folder it leads to
  // on the handle (Wine does), and show the link only by its name.
  if (!path.empty() && NameIsLink(path)) {
    ::SetLastError(ERROR_DIRECTORY);
    return INVALID_HANDLE_VALUE;
  }
  UniqueFile opened(OpenIn(folder, name, access | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           kOpenExisting, kFolderOnly | kBackupIntent));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!opened) return INVALID_HANDLE_VALUE;
  if (!::GetFileInformationByHandle(opened.get(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    ::SetLastError(ERROR_DIRECTORY);
    return INVALID_HANDLE_VALUE;
  }
  return opened.release();
}

HANDLE OpenNameIn(HANDLE folder, const std::wstring& name, DWORD access) {
  return OpenIn(folder, name, access, kShareAll, kOpenExisting, kBackupIntent);
}

HANDLE OpenRealFolder(const std::wstring& path, DWORD access, bool shareDelete) {
  if (!RelativeFileCallsAvailable() || NameIsLink(path)) return INVALID_HANDLE_VALUE;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (shareDelete ? FILE_SHARE_DELETE : 0);
  UniqueFile folder(::CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!folder || !::GetFileInformationByHandle(folder.get(), &information) ||
      !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return INVALID_HANDLE_VALUE;
  }
  return folder.release();
}

bool ReplaceFileIn(HANDLE folder, const std::wstring& name, ByteView bytes) {
  const std::wstring partial = name + L".tvl-partial";
  UniqueFile file(CreateNewPlainFileIn(folder, partial, GENERIC_WRITE | DELETE));
  if (!file) return false;
  if (WriteOpenFile(file.get(), bytes) && MoveOpenFileOverIn(file.get(), folder, name)) return true;
  const DWORD error = ::GetLastError();
  file.reset();
  FreeNameIn(folder, partial);
  ::SetLastError(error);
  return false;
}

bool ReplaceFileInRealFolder(const std::wstring& folderPath, const std::wstring& name, ByteView bytes) {
  if (RelativeFileCallsAvailable()) {
    UniqueFile held(OpenRealFolder(folderPath, FILE_LIST_DIRECTORY, true));
    if (!held) {
      ::SetLastError(ERROR_DIRECTORY);
      return false;
    }
    return ReplaceFileIn(held.get(), name, bytes);
  }
  const std::wstring path = folderPath + L"\\" + name;
  const std::wstring partial = path + L".tvl-partial";
  {
    UniqueFile file(CreateNewPlainFile(partial, GENERIC_WRITE));
    if (!file) return false;
    if (!WriteOpenFile(file.get(), bytes)) {
      file.reset();
      FreeName(partial);
      return false;
    }
  }
  if (FreeName(path) && ::MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD error = ::GetLastError();
  FreeName(partial);
  ::SetLastError(error);
  return false;
}

bool RemoveNameIn(HANDLE folder, const std::wstring& name, const std::wstring& path) {
  const bool linkByName = !path.empty() && NameIsLink(path);
  // Opened with delete access, sharing all: a file another program holds without letting it go fails here.
  UniqueFile item(OpenIn(folder, name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, kOpenExisting, kBackupIntent));
  if (!item) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(item.get(), &information)) return false;
  BOOLEAN remove = TRUE;
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // The link itself, opened without following it.
    return SetInformation(item.get(), &remove, sizeof(remove), kDispositionInformationClass);
  }
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    if (linkByName) {
      ::SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    return SetInformation(item.get(), &remove, sizeof(remove), kDispositionInformationClass);
  }
  // A file, a second name of one, or a link the system shows as the file it leads to: the name alone is replaced.
  item.reset();
  return FreeNameIn(folder, name);
}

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
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    std::wstring name = folder + L"\\tvl";
    AppendHex(name, ::GetCurrentProcessId());
    AppendHex(name, placeholdersMade.fetch_add(1) & 0xFFFFFu);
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

bool WriteOpenFile(HANDLE file, ByteView bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    DWORD done = 0;
    if (!::WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0) return false;
    written += done;
  }
  return true;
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
