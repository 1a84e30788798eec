#pragma once

#include "base/bytes.h"
#include "base/kernel_handles.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvl {

// What an archive holds, relative to the folder it is unpacked into, components joined by '\'. The folders
// include those only implied by an entry's path.
struct ArchiveListing {
  std::set<std::u16string> files;
  std::set<std::u16string> folders;
};

// The size of each file the ZIP archive holds, unpacked, as its directory claims it (folders left out); nothing when
// the archive cannot be read or names an entry it would refuse to unpack.
std::optional<std::vector<std::uint64_t>> ArchiveFileSizes(ByteView archive);

using BeforeWriting = std::function<bool(const ArchiveListing&)>;

// Unpacks every entry of the ZIP file at archivePath into targetFolder (both code-page-936 paths), creating the
// folder and its missing parents. When this process runs as administrator, the first of those levels gets a
// protected DACL (CreateProtectedFolder) and the deeper ones inherit it; a level that already exists keeps its own
// permissions. A target folder that is itself a link to elsewhere (a junction, a symbolic link, a mounted volume)
// is refused. Existing files are replaced, read-only ones included, each in one step once its
// new bytes are whole, so that every file is always either its old or its new self.
// False, with nothing at all written, when an argument is empty, the archive is missing or unreadable, or the
// archive is refused as a whole: an entry name that would reach outside the folder or is not a plain file name,
// an encrypted entry, a path too long to open, two entries landing on one file without regard to case, a file
// where another entry needs a folder, or entries that claim more bytes than the drive has free.
// False, with the entries written before it kept, when an entry cannot be written or does not come out whole
// (size or checksum differs from what the archive claims).
// beforeWriting, when given, is told what the accepted archive holds once the target folder exists and before the
// first entry is written; false from it stops the unpack there.
bool UnpackArchive(std::string_view archivePath, std::string_view targetFolder, const BeforeWriting& beforeWriting = {});

// Why an unpack ended, for the installer's exit code and log.
enum class UnpackResult {
  Unpacked,
  NoArchive,        // an argument is empty, or the archive file is missing or cannot be mapped
  ArchiveDamaged,   // not a ZIP file, an unsafe or encrypted entry, names that clash, or an entry that inflates wrong
  PathTooLong,      // an entry's path in this folder is too long to open
  NotEnoughSpace,   // the entries claim more than the drive has free, or the drive filled up while writing
  FolderNotMade,    // the target folder or one of the archive's folders could not be created
  FolderIsLink,     // the target folder, or a folder of the archive in it, is a junction, a symbolic link or a
                    // mounted volume
  Stopped,          // beforeWriting said no
  WriteFailed,      // an entry's file could not be written or put in place
};

struct UnpackOutcome {
  UnpackOutcome() = default;
  UnpackOutcome(UnpackResult result, std::uint32_t systemError, std::size_t filesWritten,
                std::string linkedFolder = {})
      : result(result), systemError(systemError), filesWritten(filesWritten), linkedFolder(std::move(linkedFolder)) {}

  UnpackResult result = UnpackResult::NoArchive;
  std::uint32_t systemError = 0;  // the Win32 error of a failed system call, when there was one
  std::size_t filesWritten = 0;
  std::string linkedFolder;  // with FolderIsLink for a folder of the archive: its path in the target folder, UTF-8
};

// UnpackArchive, telling why it failed and how many files it wrote.
UnpackOutcome UnpackArchiveWithOutcome(std::string_view archivePath, std::string_view targetFolder,
                                       const BeforeWriting& beforeWriting = {});

// The same two for an archive named in UTF-16, such as a temporary file in a folder whose name code page 936
// cannot hold (a user name outside it).
bool UnpackArchive(std::u16string_view archivePath, std::string_view targetFolder,
                   const BeforeWriting& beforeWriting = {});
UnpackOutcome UnpackArchiveWithOutcome(std::u16string_view archivePath, std::string_view targetFolder,
                                       const BeforeWriting& beforeWriting = {});

// The same for the ZIP file open as archiveFile (read access is enough), mapped through that very handle and never
// opened again by its name: held without sharing, what is unpacked is exactly what was written through it.
UnpackOutcome UnpackArchiveWithOutcome(HANDLE archiveFile, std::string_view targetFolder,
                                       const BeforeWriting& beforeWriting = {});

}  // namespace tvl
