#include "installer/core/deploy_arguments.h"

#include "base/codepage.h"

#include <algorithm>
#include <optional>

namespace tvl {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); });
}

std::u16string_view TrimTrailingBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One word from at, by the same rules as the run-mode reading: blanks separate, double quotes enclose blanks
// and are dropped. at is left after the word.
std::u16string NextWord(std::u16string_view line, std::size_t& at) {
  std::u16string word;
  bool quoted = false;
  for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
    if (line[at] == u'"') {
      quoted = !quoted;
    } else {
      word.push_back(line[at]);
    }
  }
  return word;
}

// Where an unquoted /D= value ends: at the end of the line, or before a /LOG= switch after a blank. A folder
// name cannot hold "/", so no folder is cut short by this.
std::size_t FolderValueEnd(std::u16string_view value, std::u16string_view logSwitch) {
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (!IsBlank(value[at])) continue;
    std::size_t next = at;
    while (next < value.size() && IsBlank(value[next])) ++next;
    if (next < value.size() && value[next] == u'"') ++next;
    if (StartsWithNoCase(value.substr(next), logSwitch)) return at;
  }
  return value.size();
}

// True when a name in names (backslash-separated) is "." or "..", or turns empty once Windows has trimmed its
// trailing dots and blanks: such a folder resolves elsewhere, up to the drive's root ("D:\..", "D:\a\..").
bool HasRelativeStep(std::u16string_view names) {
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = std::min(names.find(u'\\', start), names.size());
    std::u16string_view name = names.substr(start, end - start);
    if (!name.empty() && name.find_last_not_of(u". ") == std::u16string_view::npos) return true;
    start = end + 1;
  }
  return false;
}

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

DeployArguments ReadDeployArguments(std::u16string_view line) {
  constexpr std::u16string_view kFolderSwitch = u"/D=";
  constexpr std::u16string_view kLogSwitch = u"/LOG=";
  DeployArguments found;
  std::size_t at = 0;
  bool programPath = true;
  while (true) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) break;
    std::u16string_view rest = line.substr(at);
    if (!programPath && StartsWithNoCase(rest, kFolderSwitch)) {
      std::u16string_view value = rest.substr(kFolderSwitch.size());
      if (value.empty() || value.front() != u'"') {
        std::size_t end = FolderValueEnd(value, kLogSwitch);
        found.installDir = std::u16string(TrimTrailingBlanks(value.substr(0, end)));
        if (end == value.size()) break;
        at += kFolderSwitch.size() + end;
        continue;
      }
      std::size_t close = value.find(u'"', 1);
      found.installDir = std::u16string(value.substr(1, close == std::u16string_view::npos ? close : close - 1));
      if (close == std::u16string_view::npos) break;
      at += kFolderSwitch.size() + close + 1;
      continue;
    }
    std::u16string word = NextWord(line, at);
    if (programPath) {
      programPath = false;
      continue;
    }
    if (StartsWithNoCase(word, kLogSwitch)) {
      found.logPath = word.substr(kLogSwitch.size());
    } else if (StartsWithNoCase(word, kFolderSwitch)) {
      // "/D=C:\a b" in quotes as a whole.
      found.installDir = word.substr(kFolderSwitch.size());
    }
  }
  return found;
}

FolderChoice ReadInstallFolderArgument(std::u16string_view given) {
  std::u16string folder(given);
  std::replace(folder.begin(), folder.end(), u'/', u'\\');
  if (folder.empty()) return {FolderVerdict::Empty, {}};
  // Files go to folder + "\" + name: with its separators gone, "D:\\" is the root "D:" just as "D:\" is.
  while (folder.size() > 1 && folder.back() == u'\\') folder.pop_back();
  const std::optional<std::string> exact = ExactCp936FromUtf16(folder);
  if (!exact) return {FolderVerdict::NotInCodePage, {}};
  const std::string& text = *exact;

  bool drive = folder.size() >= 2 && IsDriveLetter(folder[0]) && folder[1] == u':';
  if (drive) {
    if (folder.size() == 2) return {FolderVerdict::DriveRoot, text + "\\"};
    if (folder[2] != u'\\') return {FolderVerdict::NotAbsolute, {}};
    if (HasRelativeStep(std::u16string_view(folder).substr(3))) return {FolderVerdict::RelativeStep, {}};
    return {FolderVerdict::Accepted, text};
  }
  if (folder.size() > 2 && folder[0] == u'\\' && folder[1] == u'\\') {
    // \\server\share is the share's root; a folder in it has a third component.
    std::size_t server = folder.find(u'\\', 2);
    if (server == std::u16string::npos || server == 2) return {FolderVerdict::NotAbsolute, {}};
    std::size_t share = folder.find(u'\\', server + 1);
    if (share == server + 1) return {FolderVerdict::NotAbsolute, {}};
    if (share == std::u16string::npos) return {FolderVerdict::DriveRoot, text};
    if (HasRelativeStep(std::u16string_view(folder).substr(share + 1))) return {FolderVerdict::RelativeStep, {}};
    return {FolderVerdict::Accepted, text};
  }
  return {FolderVerdict::NotAbsolute, {}};
}

std::string_view FolderVerdictText(FolderVerdict verdict) {
  switch (verdict) {
    case FolderVerdict::Accepted: return "accepted";
    case FolderVerdict::Empty: return "the folder is empty";
    case FolderVerdict::NotAbsolute: return "not a full path (X:\\folder or \\\\server\\share\\folder)";
    case FolderVerdict::DriveRoot: return "a drive's root is refused";
    case FolderVerdict::RelativeStep: return "holds a \".\" or \"..\" step or a name of dots and blanks only";
    case FolderVerdict::NotInCodePage: return "holds characters code page 936 cannot represent";
  }
  return "refused";
}

}  // namespace tvl
