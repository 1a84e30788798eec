#include "installer/job/unpack_archive.h"

#include "base/codepage.h"
#include "base/protected_folder.h"
#include "base/wide_text.h"
#include "base/kernel_handles.h"
#include "base/system_function.h"
#include "base/unlinked_files.h"
#include "base/unique_handle.h"
#include "base/utf8.h"
#include "installer/core/archive_entry_path.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unzip.h>

#include <windows.h>

namespace tvl {
namespace {

struct UnzFileTraits {
  using Handle = unzFile;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ::unzClose(handle); }
};
using UniqueUnzFile = UniqueHandle<UnzFileTraits>;

// The entry opened for reading; closing it is where minizip reports a CRC mismatch.
class OpenZipEntry {
 public:
  explicit OpenZipEntry(unzFile archive) : archive_(archive), open_(::unzOpenCurrentFile(archive) == UNZ_OK) {}
  OpenZipEntry(const OpenZipEntry&) = delete;
  OpenZipEntry& operator=(const OpenZipEntry&) = delete;
  ~OpenZipEntry() { close(); }

  explicit operator bool() const { return open_; }

  // True when the whole entry was read and its checksum matched.
  bool close() {
    if (!open_) return false;
    open_ = false;
    return ::unzCloseCurrentFile(archive_) == UNZ_OK;
  }

 private:
  unzFile archive_;
  bool open_;
};

constexpr uLong kUtf8NameFlag = 1u << 11;
// An entry up to this size is inflated in one piece and written with one call; larger ones go in pieces of it.
constexpr std::size_t kWholeEntryBytes = 8 * 1024 * 1024;

// Archive bytes in memory as minizip's stream: the reader seeks and reads without a system call each time.
class ArchiveInMemory {
 public:
  ArchiveInMemory(const unsigned char* view, std::size_t size) : view_(view), size_(view ? size : 0) {}
  ArchiveInMemory(const ArchiveInMemory&) = delete;
  ArchiveInMemory& operator=(const ArchiveInMemory&) = delete;

  explicit operator bool() const { return view_ != nullptr; }

  // minizip's file functions over the bytes; the stream is this object itself.
  zlib_filefunc64_def fileFunctions() {
    zlib_filefunc64_def io{};
    io.zopen64_file = [](voidpf opaque, const void*, int mode) -> voidpf {
      auto* self = static_cast<ArchiveInMemory*>(opaque);
      if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
      self->position_ = 0;
      return self;
    };
    io.zread_file = [](voidpf, voidpf stream, void* buffer, uLong size) -> uLong {
      auto* self = static_cast<ArchiveInMemory*>(stream);
      std::size_t count = std::min<std::size_t>(size, self->size_ - self->position_);
      if (count) std::memcpy(buffer, self->view_ + self->position_, count);
      self->position_ += count;
      return static_cast<uLong>(count);
    };
    io.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
    io.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T {
      return static_cast<ArchiveInMemory*>(stream)->position_;
    };
    io.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
      auto* self = static_cast<ArchiveInMemory*>(stream);
      ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                      : origin == ZLIB_FILEFUNC_SEEK_CUR ? self->position_
                      : origin == ZLIB_FILEFUNC_SEEK_END ? self->size_
                                                         : ~ZPOS64_T{0};
      if (base == ~ZPOS64_T{0} || offset > self->size_ - base) return -1;
      self->position_ = static_cast<std::size_t>(base + offset);
      return 0;
    };
    io.zclose_file = [](voidpf, voidpf) -> int { return 0; };
    io.zerror_file = [](voidpf, voidpf) -> int { return 0; };
    io.opaque = this;
    return io;
  }

 protected:
  const unsigned char* view_ = nullptr;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
};

// The archive file mapped into memory: reading it through the system calls costs far more than the decoding on a
// small archive. The view keeps the file's content after the mapping handle is closed.
class MappedArchive : public ArchiveInMemory {
 public:
  explicit MappedArchive(HANDLE file) : ArchiveInMemory(nullptr, 0) {
    LARGE_INTEGER size{};
    if (file == INVALID_HANDLE_VALUE || !file || !::GetFileSizeEx(file, &size) || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
      return;
    }
    UniqueKernelHandle mapping(::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return;
    view_ = static_cast<const unsigned char*>(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
    if (view_) size_ = static_cast<std::size_t>(size.QuadPart);
  }
  MappedArchive(const MappedArchive&) = delete;
  MappedArchive& operator=(const MappedArchive&) = delete;
  ~MappedArchive() {
    if (view_) ::UnmapViewOfFile(view_);
  }
};

bool IsFolder(const std::u16string& path) {
  DWORD attributes = ::GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates path and each missing parent, one level after the other.
bool CreateFolderChain(const std::u16string& path) {
  std::size_t at = 0;
  while (true) {
    at = path.find_first_of(u"\\/", at);
    std::u16string level = path.substr(0, at);
    // A drive ("C:") or the empty text before a leading separator is not a folder to create.
    bool isRootPart = level.empty() || level.back() == u':' || level == u"\\";
    if (!isRootPart && !IsFolder(level) && !::CreateDirectoryW(Wide(level), nullptr)) {
      const DWORD error = ::GetLastError();
      // Made meanwhile by someone else is as good as made here.
      if (!IsFolder(level)) {
        ::SetLastError(error);
        return false;
      }
    }
    if (at == std::u16string::npos) return true;
    ++at;
  }
}

// The length of path's root ("C:\" or "\\server\share\"), the part no folder is made for; npos for any other form.
std::size_t RootLength(const std::u16string& path) {
  if (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') return 3;
  if (!path.starts_with(u"\\\\")) return std::u16string::npos;
  const std::size_t share = path.find(u'\\', 2);
  const std::size_t end = share == std::u16string::npos ? share : path.find(u'\\', share + 1);
  return end == std::u16string::npos ? end : end + 1;
}

// Creates the target folder and its missing parents. As administrator, the first level made here is made
// protected and the deeper ones inherit from it; that level must be new, since one that turns up meanwhile may be
// anyone's. The levels are those of the full path, so that a step of dots cannot lead back out of the protected
// level.
bool CreateTargetFolder(const std::u16string& folder) {
  wchar_t full[MAX_PATH];
  const DWORD length = ::GetFullPathNameW(Wide(folder), MAX_PATH, full, nullptr);
  if (length == 0) return false;
  if (length >= MAX_PATH) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  const std::u16string path(FromWide(full), length);
  const std::size_t root = RootLength(path);
  if (root == std::u16string::npos) {
    ::SetLastError(ERROR_BAD_PATHNAME);
    return false;
  }
  const bool protect = RunsAsAdministrator();
  bool madeFirst = false;
  for (std::size_t at = root; at < path.size();) {
    std::size_t next = path.find(u'\\', at);
    if (next == std::u16string::npos) next = path.size();
    const std::u16string level = path.substr(0, next);
    const bool empty = next == at;
    at = next + 1;
    if (empty || IsFolder(level)) continue;
    if (protect && !madeFirst) {
      if (!CreateProtectedFolder(WideString(level))) return false;
      madeFirst = true;
    } else if (!::CreateDirectoryW(Wide(level), nullptr)) {
      const DWORD error = ::GetLastError();
      // Made meanwhile inside a level of our own, or anywhere without administrator rights: as good as made here.
      if (!IsFolder(level)) {
        ::SetLastError(error);
        return false;
      }
    }
  }
  return true;
}

// The first level of path below folder that is a link (a junction, a symbolic link or a mounted volume), as a
// path relative to folder; nothing when each level is a real folder or not there.
std::optional<std::u16string> LinkedLevel(const std::u16string& folder, const std::u16string& path) {
  if (path.size() <= folder.size()) return std::nullopt;
  for (std::size_t at = folder.size() + 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != u'\\') continue;
    if (IsReparsePoint(WideString(path.substr(0, at)))) return path.substr(folder.size() + 1, at - folder.size() - 1);
  }
  return std::nullopt;
}

// Folders known to exist inside the install folder, so each is looked for or made once per unpack; each is
// checked for links on its first use, after it was made, right before files go into it.
class FolderMaker {
 public:
  explicit FolderMaker(const std::u16string& root) : root_(root) {}

  bool ensure(const std::u16string& path) {
    if (known_.count(path)) return true;
    if (!CreateFolderChain(path)) return false;
    if ((linked_ = LinkedLevel(root_, path)) || !hold(path)) return false;
    known_.insert(path);
    return true;
  }

  // The folder that made ensure fail for being a link, relative to the install folder.
  const std::optional<std::u16string>& linked() const { return linked_; }

  // The held handle of a folder ensure accepted, for creating and renaming its files relative to it; null when it
  // is not held or the calls relative to a folder are missing (the calls by path are used then).
  HANDLE handleOf(const std::u16string& path) const {
    if (!RelativeFileCallsAvailable()) return nullptr;
    auto found = held_.find(path);
    return found == held_.end() ? nullptr : found->second.get();
  }

 private:
  // Holds each level from the install folder down to path open until the unpack ends, with a data right and
  // without sharing delete: while held, no level can be renamed or removed to put a link in its place. Each is
  // checked again on its handle. A level that cannot be opened is not held (the checks by name still stand).
  bool hold(const std::u16string& path) {
    for (std::size_t at = root_.size(); at <= path.size(); ++at) {
      if (at != path.size() && path[at] != u'\\') continue;
      std::u16string level = path.substr(0, at);
      if (held_.count(level)) continue;
      UniqueFile handle(::CreateFileW(Wide(level), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (!handle) continue;
      BY_HANDLE_FILE_INFORMATION information{};
      if (::GetFileInformationByHandle(handle.get(), &information) &&
          (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        linked_ = at > root_.size() ? level.substr(root_.size() + 1) : std::u16string();
        return false;
      }
      held_.emplace(std::move(level), std::move(handle));
    }
    return true;
  }

  std::u16string root_;
  std::set<std::u16string> known_;
  std::map<std::u16string, UniqueFile> held_;
  std::optional<std::u16string> linked_;
};

struct EntryName {
  std::u16string relativePath;
  bool folder = false;
  bool encrypted = false;
  std::uint64_t size = 0;  // as the archive claims it
};

constexpr uLong kEncryptedFlag = 1u << 0;

// The current entry's name, or nothing when it is unsafe or unreadable. Names are code-page-936 unless the
// entry says UTF-8.
std::optional<EntryName> CurrentEntryName(unzFile archive) {
  unz_file_info64 info{};
  if (::unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
  std::string raw(info.size_filename, '\0');
  if (::unzGetCurrentFileInfo64(archive, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr, 0) !=
      UNZ_OK) {
    return std::nullopt;
  }
  std::u16string name = (info.flag & kUtf8NameFlag) ? Utf16FromUtf8(raw) : Utf16FromCp936(raw);
  std::optional<std::u16string> path = SafeEntryPath(name);
  if (!path) return std::nullopt;
  bool folder = !name.empty() && (name.back() == u'/' || name.back() == u'\\');
  return EntryName{std::move(*path), folder, (info.flag & kEncryptedFlag) != 0, info.uncompressed_size};
}

// A new file's bytes go to this name beside the file first and replace it in one step once they are whole, so an
// interruption leaves the old file or the new one, never a torn one. The name is fixed per file, so a leftover of
// an interrupted run is overwritten or swept away by the next one.
constexpr std::u16string_view kPartialSuffix = u".tvl-partial";

std::u16string PartialName(const std::u16string& target) { return target + std::u16string(kPartialSuffix); }

// Windows compares file names without regard to case; so does this key.
std::u16string NameKey(std::u16string path) {
  if (!path.empty()) ::CharUpperBuffW(Wide(path), static_cast<DWORD>(path.size()));
  return path;
}

// The free bytes on the drive of folder, asked of its nearest existing level; nothing when it cannot be told.
std::optional<std::uint64_t> FreeBytesFor(std::u16string folder) {
  while (!IsFolder(folder)) {
    std::size_t slash = folder.find_last_of(u"\\/");
    if (slash == std::u16string::npos || slash == 0) return std::nullopt;
    folder.resize(slash);
  }
  ULARGE_INTEGER available{};
  // The trailing separator makes "C:" the drive's root rather than its current folder, and is needed for shares.
  if (!::GetDiskFreeSpaceExW(Wide(folder + u'\\'), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

// Everything about the archive that can be judged before a byte is written: each name (safe, not encrypted,
// short enough to open with its partial name beside it), no two entries landing on one file whatever their case,
// no file where another entry needs a folder, and the total the entries claim within the drive's free space (a
// small archive claiming huge entries must not fill the disk; an entry that inflates to more than it claims is
// cut there and fails its checksum).
UnpackResult ArchiveAcceptable(unzFile archive, const std::u16string& folder, ArchiveListing& listing) {
  std::set<std::u16string> files;
  std::set<std::u16string> folders;
  std::uint64_t total = 0;
  for (int status = ::unzGoToFirstFile(archive); status != UNZ_END_OF_LIST_OF_FILE;
       status = ::unzGoToNextFile(archive)) {
    if (status != UNZ_OK) return UnpackResult::ArchiveDamaged;
    std::optional<EntryName> name = CurrentEntryName(archive);
    if (!name || name->encrypted) return UnpackResult::ArchiveDamaged;
    std::u16string target = folder + u'\\' + name->relativePath;
    std::size_t longest = name->folder ? target.size() : PartialName(target).size();
    if (longest >= MAX_PATH) return UnpackResult::PathTooLong;
    std::u16string key = NameKey(name->relativePath);
    for (std::size_t slash = key.find(u'\\'); slash != std::u16string::npos; slash = key.find(u'\\', slash + 1)) {
      folders.insert(key.substr(0, slash));
      listing.folders.insert(name->relativePath.substr(0, slash));
    }
    if (name->folder) {
      folders.insert(key);
      listing.folders.insert(name->relativePath);
      continue;
    }
    if (!files.insert(key).second) return UnpackResult::ArchiveDamaged;
    listing.files.insert(name->relativePath);
    if (name->size > UINT64_MAX - total) return UnpackResult::ArchiveDamaged;
    total += name->size;
  }
  for (const std::u16string& file : files) {
    if (folders.count(file)) return UnpackResult::ArchiveDamaged;
  }
  // A drive that cannot tell its free space is not judged.
  std::optional<std::uint64_t> free = FreeBytesFor(folder);
  return !free || total <= *free ? UnpackResult::Unpacked : UnpackResult::NotEnoughSpace;
}

// A failed write or move of an entry, told apart from a full drive, with the error read right after the call.
UnpackOutcome WriteFailure() {
  const DWORD error = ::GetLastError();
  const bool full = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
  return {full ? UnpackResult::NotEnoughSpace : UnpackResult::WriteFailed, static_cast<std::uint32_t>(error), 0};
}

const UnpackOutcome kEntryWritten{UnpackResult::Unpacked, 0, 0};
const UnpackOutcome kEntryDamaged{UnpackResult::ArchiveDamaged, 0, 0};

// Moves the whole new file over the target in one step. A read-only, hidden or system target refuses to be
// replaced until its attributes are cleared, which is done only on a plain file with one name (on a second name
// they are the other file's attributes too); a link at the target's name is removed as a name, never followed.
bool ReplaceTarget(const std::u16string& partial, const std::u16string& target) {
  constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (::MoveFileExW(Wide(partial), Wide(target), kFlags)) return true;
  const std::wstring name = WideString(target);
  if (IsReparsePoint(name)) {
    if (!FreeName(name)) return false;
  } else if (::GetLastError() != ERROR_ACCESS_DENIED || !ClearAttributesOfPlainFile(name)) {
    return false;
  }
  return ::MoveFileExW(Wide(partial), Wide(target), kFlags);
}

bool WriteAll(HANDLE file, const std::vector<char>& buffer, std::size_t count) {
  DWORD done = 0;
  if (!::WriteFile(file, buffer.data(), static_cast<DWORD>(count), &done, nullptr)) return false;
  // A short write without an error is a drive that is full.
  if (done != count) ::SetLastError(ERROR_DISK_FULL);
  return done == count;
}

// Where an entry's file goes: its path, and when its folder is held, that folder's handle and the names in it.
struct EntryTarget {
  std::u16string path;
  HANDLE folder = nullptr;
  std::wstring name;

  std::wstring partialName() const { return name + std::wstring(kPartialSuffix.begin(), kPartialSuffix.end()); }
};

// Inflates the current entry into partial and, once it came out whole (exactly the size it claims, checksum
// matched), moves it over target. On failure nothing but partial may be left, for the caller to remove. With the
// folder held, the partial file is created and renamed relative to the folder's handle: a folder swapped for a
// link after its check cannot redirect either.
UnpackOutcome InflateCurrentEntry(unzFile archive, const std::u16string& partial, const EntryTarget& target,
                                  std::uint64_t size, std::vector<char>& buffer) {
  OpenZipEntry entry(archive);
  if (!entry) return kEntryDamaged;
  // Created new after whatever stood at the name went as a name: a planted partial link is never followed.
  UniqueFile file(target.folder ? CreateNewPlainFileIn(target.folder, target.partialName(), GENERIC_WRITE | DELETE)
                                : CreateNewPlainFile(WideString(partial), GENERIC_WRITE | DELETE));
  if (!file) return WriteFailure();
  // One piece holds the whole entry up to kWholeEntryBytes. The reader never gives more than the size the entry
  // claims; one that inflates to less is caught by the count.
  std::size_t piece = static_cast<std::size_t>(std::clamp<std::uint64_t>(size, 1, kWholeEntryBytes));
  if (buffer.size() < piece) buffer.resize(piece);
  std::uint64_t written = 0;
  while (true) {
    std::size_t filled = 0;
    while (filled < piece) {
      int read = ::unzReadCurrentFile(archive, buffer.data() + filled, static_cast<unsigned>(piece - filled));
      if (read < 0) return kEntryDamaged;
      if (read == 0) break;
      filled += static_cast<std::size_t>(read);
    }
    if (filled == 0) break;
    if (!WriteAll(file.get(), buffer, filled)) return WriteFailure();
    written += filled;
    if (filled < piece) break;
  }
  if (written != size || !entry.close()) return kEntryDamaged;
  if (target.folder) {
    if (MoveOpenFileOverIn(file.get(), target.folder, target.name)) return kEntryWritten;
    // Wine refuses a move relative to a folder over an existing name of one character (an invalid parameter);
    // that one goes by path as where the relative calls are missing.
    if (::GetLastError() != ERROR_INVALID_PARAMETER) return WriteFailure();
  } else if (RenameOpenFile(file.get(), WideString(target.path))) {
    return kEntryWritten;
  }
  // Refused through the handle (a read-only target, a name without a native form): by name, once closed.
  file.reset();
  return ReplaceTarget(partial, target.path) ? kEntryWritten : WriteFailure();
}

UnpackOutcome WriteCurrentEntry(unzFile archive, const EntryTarget& target, std::uint64_t size,
                                std::vector<char>& buffer) {
  const std::u16string partial = PartialName(target.path);
  UnpackOutcome outcome = InflateCurrentEntry(archive, partial, target, size, buffer);
  if (outcome.result != UnpackResult::Unpacked) {
    const DWORD error = ::GetLastError();
    if (target.folder) {
      FreeNameIn(target.folder, target.partialName());
    } else {
      FreeName(WideString(partial));
    }
    ::SetLastError(error);
  }
  return outcome;
}

// Removes the partial files an interrupted earlier run left in folder (not in its subfolders: each folder the
// archive writes is swept on its own); each as a name, relative to the folder's held handle when there is one.
void SweepPartialFiles(const std::u16string& folder, HANDLE held) {
  WIN32_FIND_DATAW found{};
  std::u16string pattern = folder + u"\\*" + std::u16string(kPartialSuffix);
  UniqueFindHandle search(::FindFirstFileW(Wide(pattern), &found));
  if (!search) return;
  do {
    std::u16string name(FromWide(found.cFileName));
    // The pattern also matches longer suffixes through short names; only exact ones are ours.
    bool ours = name.size() > kPartialSuffix.size() &&
                name.compare(name.size() - kPartialSuffix.size(), kPartialSuffix.size(), kPartialSuffix) == 0;
    // Removed as a name: one planted as a link goes without what it leads to.
    if (!ours || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (held) {
      FreeNameIn(held, WideString(name));
    } else {
      FreeName(WideString(folder + u'\\' + name));
    }
  } while (::FindNextFileW(search.get(), &found));
}

UnpackOutcome UnpackEntries(unzFile archive, const std::u16string& folder, FolderMaker& folders,
                            std::set<std::u16string>& written) {
  std::vector<char> buffer;
  std::size_t files = 0;
  auto ended = [&files, &folders](UnpackResult result, std::uint32_t error = 0) {
    if (folders.linked()) return UnpackOutcome{UnpackResult::FolderIsLink, 0, files, Utf8FromUtf16(*folders.linked())};
    return UnpackOutcome{result, error, files};
  };
  for (int status = ::unzGoToFirstFile(archive); status != UNZ_END_OF_LIST_OF_FILE;
       status = ::unzGoToNextFile(archive)) {
    if (status != UNZ_OK) return ended(UnpackResult::ArchiveDamaged);
    std::optional<EntryName> name = CurrentEntryName(archive);
    if (!name) return ended(UnpackResult::ArchiveDamaged);
    std::u16string target = folder + u'\\' + name->relativePath;
    if (name->folder) {
      if (!folders.ensure(target)) return ended(UnpackResult::FolderNotMade, ::GetLastError());
      continue;
    }
    // Archives without folder entries still unpack into their folders.
    std::u16string parent = target.substr(0, target.rfind(u'\\'));
    if (!folders.ensure(parent)) return ended(UnpackResult::FolderNotMade, ::GetLastError());
    written.insert(parent);
    EntryTarget where{target, folders.handleOf(parent), WideString(target.substr(parent.size() + 1))};
    UnpackOutcome entry = WriteCurrentEntry(archive, where, name->size, buffer);
    if (entry.result != UnpackResult::Unpacked) return ended(entry.result, entry.systemError);
    ++files;
  }
  return ended(UnpackResult::Unpacked);
}

}  // namespace

UnpackOutcome UnpackArchiveWithOutcome(std::string_view archivePath, std::string_view targetFolder,
                                       const BeforeWriting& beforeWriting) {
  return UnpackArchiveWithOutcome(Utf16FromCp936(archivePath), targetFolder, beforeWriting);
}

UnpackOutcome UnpackArchiveWithOutcome(std::u16string_view archivePath, std::string_view targetFolder,
                                       const BeforeWriting& beforeWriting) {
  if (archivePath.empty()) return {UnpackResult::NoArchive, 0, 0};
  UniqueFile file(::CreateFileW(Wide(std::u16string(archivePath)), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  return UnpackArchiveWithOutcome(file.get(), targetFolder, beforeWriting);
}

UnpackOutcome UnpackArchiveWithOutcome(HANDLE archiveFile, std::string_view targetFolder,
                                       const BeforeWriting& beforeWriting) {
  const UnpackOutcome noArchive{UnpackResult::NoArchive, 0, 0};
  if (targetFolder.empty()) return noArchive;

  std::u16string folder = Utf16FromCp936(targetFolder);
  while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  // Refused before anything is judged or written: what went in would land wherever the link leads.
  if (IsReparsePoint(WideString(folder))) return {UnpackResult::FolderIsLink, 0, 0};

  MappedArchive mapped(archiveFile);
  if (!mapped) return noArchive;
  zlib_filefunc64_def io = mapped.fileFunctions();
  UniqueUnzFile archive(::unzOpen2_64("archive", &io));
  if (!archive) return {UnpackResult::ArchiveDamaged, 0, 0};
  ArchiveListing listing;
  if (UnpackResult judged = ArchiveAcceptable(archive.get(), folder, listing); judged != UnpackResult::Unpacked) {
    return {judged, 0, 0};
  }
  // A folder of the archive that is there already as a link (someone may have rearranged an earlier
  // installation) is refused before anything is written: files would land wherever it leads.
  for (const std::u16string& level : listing.folders) {
    if (IsReparsePoint(WideString(folder + u'\\' + level))) {
      return {UnpackResult::FolderIsLink, 0, 0, Utf8FromUtf16(level)};
    }
  }
  if (!CreateTargetFolder(folder)) {
    return {UnpackResult::FolderNotMade, static_cast<std::uint32_t>(::GetLastError()), 0};
  }
  if (beforeWriting && !beforeWriting(listing)) return {UnpackResult::Stopped, 0, 0};
  // The folders that received files are swept of partial files on every way out: what a failure leaves is
  // either an old file or a new one.
  std::set<std::u16string> written;
  FolderMaker folders(folder);
  UnpackOutcome outcome = UnpackEntries(archive.get(), folder, folders, written);
  for (const std::u16string& level : written) SweepPartialFiles(level, folders.handleOf(level));
  return outcome;
}

std::optional<std::vector<std::uint64_t>> ArchiveFileSizes(ByteView archive) {
  ArchiveInMemory bytes(archive.data(), archive.size());
  if (!bytes) return std::nullopt;
  zlib_filefunc64_def io = bytes.fileFunctions();
  UniqueUnzFile zip(::unzOpen2_64("archive", &io));
  if (!zip) return std::nullopt;
  std::vector<std::uint64_t> sizes;
  for (int status = ::unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
       status = ::unzGoToNextFile(zip.get())) {
    if (status != UNZ_OK) return std::nullopt;
    std::optional<EntryName> name = CurrentEntryName(zip.get());
    if (!name) return std::nullopt;
    if (!name->folder) sizes.push_back(name->size);
  }
  return sizes;
}

bool UnpackArchive(std::string_view archivePath, std::string_view targetFolder, const BeforeWriting& beforeWriting) {
  return UnpackArchiveWithOutcome(archivePath, targetFolder, beforeWriting).result == UnpackResult::Unpacked;
}

bool UnpackArchive(std::u16string_view archivePath, std::string_view targetFolder, const BeforeWriting& beforeWriting) {
  return UnpackArchiveWithOutcome(archivePath, targetFolder, beforeWriting).result == UnpackResult::Unpacked;
}

}  // namespace tvl
