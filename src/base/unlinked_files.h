#pragma once
// Files written into, or read from, a folder that others may have rearranged beforehand (an earlier install
// folder users could change): nothing is written through a link or a second name (hard link) someone placed at
// the name, nor given new attributes, nor read through one. Windows only.

#include "base/bytes.h"

#include <cstdint>
#include <optional>
#include <string>

#include <windows.h>

namespace tvl {

// Whether the open file is a plain file on a disk with no other name: not a device or pipe, not a folder, not a
// reparse point that leads elsewhere, not a second name of some other file.
bool IsPlainSingleFile(HANDLE file);

// Whether the name path is a link (a symbolic link, junction or mount point) or a second name of a file that has
// others: what is there is not a file of its own.
bool NameLeadsElsewhere(const std::wstring& path);

// Frees the name path of what stands there, never touching what that leads to: a new empty file of ours is moved
// over the name, which replaces the name alone (a file, a symbolic link, a second name of another file), and is
// deleted through its handle. A read-only file has the attribute cleared first, on a handle that shows a plain
// file with one name; a read-only second name is left (its attributes are the other file's too), and so is a
// folder, link or not. True when nothing is at the name afterwards; GetLastError says why not.
bool FreeName(const std::wstring& path);

// Clears the attributes (read-only, hidden, system) of the file at path so that it can be replaced: only on a
// handle that shows a plain file with one name, and never on a link at the name.
bool ClearAttributesOfPlainFile(const std::wstring& path);

// Moves the open file (opened with DELETE access) to path, replacing the name there, whatever it leads to, not
// what it leads to. False leaves it where it was.
bool RenameOpenFile(HANDLE file, const std::wstring& target);

// A new file at path, opened with access and no sharing, after the name was freed: created new, so that a link
// planted at the name meanwhile makes it fail rather than be followed, and checked on its handle. Invalid on
// failure; GetLastError says why.
HANDLE CreateNewPlainFile(const std::wstring& path, DWORD access);

// The same, relative to an open folder: name (one component) is taken in the folder the handle holds, whatever
// the folder's path leads to by now, so that a folder checked once cannot be swapped for a link between the check
// and the write. folder is a handle opened with FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT and
// checked by the caller. The calls are looked up at run time (the native layer, present from XP on);
// RelativeFileCallsAvailable says whether they were found, and callers fall back to the calls by path when not.
bool RelativeFileCallsAvailable();
bool FreeNameIn(HANDLE folder, const std::wstring& name);
HANDLE CreateNewPlainFileIn(HANDLE folder, const std::wstring& name, DWORD access);
bool RenameOpenFileIn(HANDLE file, HANDLE folder, const std::wstring& name);
// Moves the open file over name in folder: a link at the name is removed as a name first, and a read-only target
// is cleared only when it is a plain file of its own. False leaves the file where it was.
bool MoveOpenFileOverIn(HANDLE file, HANDLE folder, const std::wstring& name);
// The folder name in folder, opened with access (sharing read and write, not delete) only when it is a real
// folder on its handle, not a link. Invalid otherwise (ERROR_DIRECTORY for a link or a file). path, when given,
// names the same folder for a check of its name as well: a system may follow a folder link on opening and show it
// only by its name.
HANDLE OpenRealFolderIn(HANDLE folder, const std::wstring& name, DWORD access, const std::wstring& path = {});
// What stands at name in folder, opened with access and sharing all, the link itself where it is one (never what
// it leads to). Invalid when it is not there or cannot be opened so; GetLastError says why.
HANDLE OpenNameIn(HANDLE folder, const std::wstring& name, DWORD access);
// The folder at path opened with access (sharing read and write, and delete when shareDelete) only when it is a
// real folder by its name and on its handle; invalid otherwise, or when the calls relative to a folder are missing.
HANDLE OpenRealFolder(const std::wstring& path, DWORD access, bool shareDelete);
// Replaces the file name in folder with bytes in one step: written whole to a new file under name's partial name
// (name + ".tvl-partial"), which is then moved over name; on failure the partial file goes and name is as it was.
bool ReplaceFileIn(HANDLE folder, const std::wstring& name, ByteView bytes);
// Replaces the file name in the folder at folderPath the same way, relative to the folder opened and checked as a
// real folder (OpenRealFolder): a folder that is a link by now gets nothing (ERROR_DIRECTORY), rather than the
// file going where the link leads. Only where the calls relative to a folder are missing does it go by path,
// through the partial name and a move over name.
bool ReplaceFileInRealFolder(const std::wstring& folderPath, const std::wstring& name, ByteView bytes);
// Removes what stands at name in folder as a name: a link goes without what it leads to (a linked folder is never
// entered), a file by a new empty file of ours moved over it and deleted through its handle, a real folder only
// when empty, through its handle. True when nothing is at the name afterwards. A folder link that shows as a
// link by its name (path, when given) but not on its handle (the system followed it on opening) is left:
// removing through that handle would remove what it leads to.
bool RemoveNameIn(HANDLE folder, const std::wstring& name, const std::wstring& path = {});

// The bytes of the file at path when it is a plain file of its own (no link at the name, one name, at most
// maxBytes); nothing otherwise, so that content from elsewhere is never taken in through a planted link.
// The whole of an open file from its current place, read in steps; none when it is larger than maxBytes or a read
// fails.
std::optional<Bytes> ReadOpenFile(HANDLE file, std::uint64_t maxBytes);
// Writes all of bytes to the open file from its current place, in steps; false when a write fails.
bool WriteOpenFile(HANDLE file, ByteView bytes);
std::optional<Bytes> ReadPlainFile(const std::wstring& path, std::uint64_t maxBytes);

// Where Windows offers it (recent Windows 10 and 11), makes this process refuse to follow junctions and
// symbolic links that were made by someone other than an administrator: a second line behind the checks above,
// which does not cover hard links. False where the policy is not offered or was refused.
bool TrustOnlyAdministratorRedirections();

}  // namespace tvl
