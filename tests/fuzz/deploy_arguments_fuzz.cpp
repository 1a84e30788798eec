// The deployment switches from any command line: a folder the check accepts never resolves, the way Windows
// resolves a path, to anything but itself below a drive or share root; and quoted values come back as given.

#include "base/codepage.h"
#include "installer/core/deploy_arguments.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The names below the root, resolved as Windows does: empty names dropped, trailing dots and blanks trimmed,
// "." skipped, ".." going up (never above the root). Returns how many names remain and how many were given.
struct Resolved {
  std::size_t given = 0;
  std::size_t remaining = 0;
};

Resolved Resolve(std::u16string_view names) {
  std::vector<std::u16string> kept;
  Resolved resolved;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(u'\\', start);
    if (end == std::u16string_view::npos) end = names.size();
    const std::u16string_view raw = names.substr(start, end - start);
    start = end + 1;
    if (raw.empty()) continue;
    ++resolved.given;
    std::u16string name(raw);
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
    if (name.empty()) {
      // ".." steps up; "." and other names of dots and blanks vanish.
      if (raw == u".." && !kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(name);
  }
  resolved.remaining = kept.size();
  return resolved;
}

void CheckAcceptedFolder(const tvl::FolderChoice& choice) {
  const std::u16string folder = tvl::Utf16FromCp936(choice.folder);
  if (folder.empty() || folder.find(u'/') != std::u16string::npos || folder.back() == u'\\') std::abort();
  std::u16string_view names;
  if (folder.size() >= 3 && folder[1] == u':' && folder[2] == u'\\') {
    names = std::u16string_view(folder).substr(3);
  } else if (folder.rfind(u"\\\\", 0) == 0) {
    const std::size_t server = folder.find(u'\\', 2);
    const std::size_t share = server == std::u16string::npos ? server : folder.find(u'\\', server + 1);
    if (share == std::u16string::npos) std::abort();
    names = std::u16string_view(folder).substr(share + 1);
  } else {
    std::abort();
  }
  // Every name given stays a name of its own: nothing resolves away, so the install goes where the text says
  // and never into the root.
  const Resolved resolved = Resolve(names);
  if (resolved.remaining == 0 || resolved.remaining != resolved.given) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string line;
  for (std::size_t i = 0; i + 1 < size; i += 2) line.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  const tvl::DeployArguments found = tvl::ReadDeployArguments(line);
  for (const auto& value : {found.installDir, found.logPath}) {
    if (value && value->size() > line.size()) std::abort();
  }
  if (found.installDir) {
    const tvl::FolderChoice choice = tvl::ReadInstallFolderArgument(*found.installDir);
    if (choice.verdict == tvl::FolderVerdict::Accepted) CheckAcceptedFolder(choice);
  }
  const tvl::FolderChoice direct = tvl::ReadInstallFolderArgument(line);
  if (direct.verdict == tvl::FolderVerdict::Accepted) CheckAcceptedFolder(direct);

  // Quoted values come back exactly, whatever they hold besides quotes.
  const std::size_t split = line.find(u'\0');
  std::u16string folder = line.substr(0, split);
  std::u16string log = split == std::u16string::npos ? std::u16string() : line.substr(split + 1);
  if (folder.find(u'"') == std::u16string::npos && log.find(u'"') == std::u16string::npos) {
    const tvl::DeployArguments quoted = tvl::ReadDeployArguments(u"prog /s /D=\"" + folder + u"\" \"/LOG=" + log + u"\"");
    if (quoted.installDir != folder || quoted.logPath != log) std::abort();
  }
  return 0;
}
