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

// The bytes of the file at path when it is a plain file of its own (no link at the name, one name, at most
// maxBytes); nothing otherwise, so that content from elsewhere is never taken in through a planted link.
// The whole of an open file from its current place, read in steps; none when it is larger than maxBytes or a read
// fails.
std::optional<Bytes> ReadOpenFile(HANDLE file, std::uint64_t maxBytes);
std::optional<Bytes> ReadPlainFile(const std::wstring& path, std::uint64_t maxBytes);

// Where Windows offers it (recent Windows 10 and 11), makes this process refuse to follow junctions and
// symbolic links that were made by someone other than an administrator: a second line behind the checks above,
// which does not cover hard links. False where the policy is not offered or was refused.
bool TrustOnlyAdministratorRedirections();

}  // namespace tvl
