// Any entry name is judged without fault, and no name that is accepted can reach outside the folder it is
// unpacked into. The check here is written independently of the one under test: the folder and the name are
// joined and resolved the way Windows resolves a path (both separators, "." and "..", trailing dots and blanks
// trimmed from every component), and the result must be a file strictly inside the folder, under the very path
// that was accepted, and not a device. Plain names (letters, digits and '-' between single separators) must be
// accepted.

#include "installer/core/archive_entry_path.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Bytes 0x00-0xFE stand for the character of that value, so the ASCII that matters is easy to reach; 0xFF and the
// two bytes after it give any other UTF-16 unit.
std::u16string NameFromBytes(const std::uint8_t* data, std::size_t size) {
  std::u16string name;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0xFF) {
      name.push_back(data[i]);
    } else if (i + 2 < size) {
      name.push_back(static_cast<char16_t>(data[i + 1] | (data[i + 2] << 8)));
      i += 2;
    }
  }
  return name;
}

std::u16string Upper(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
  }
  return upper;
}

// Whether Windows would open a device for this component: its part before the first dot, blanks trimmed. The
// superscript digits 1, 2 and 3 (U+00B9, U+00B2, U+00B3) count as digits in COM and LPT names.
bool NamesDevice(std::u16string_view component) {
  std::u16string base = Upper(component.substr(0, component.find(u'.')));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  if (base == u"CON" || base == u"PRN" || base == u"AUX" || base == u"NUL") return true;
  if (base.size() != 4 || !(base.starts_with(u"COM") || base.starts_with(u"LPT"))) return false;
  const char16_t digit = base[3];
  return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
}

struct Resolved {
  std::vector<std::u16string> components;  // below the root
  bool escaped = false;                    // ".." went above the root, or a drive or stream was named
};

// The components of root + '\' + path after the resolution Windows applies.
Resolved Resolve(std::u16string_view path) {
  Resolved resolved;
  if (path.find(u':') != std::u16string_view::npos) resolved.escaped = true;
  if (!path.empty() && (path.front() == u'\\' || path.front() == u'/')) resolved.escaped = true;  // from the drive root
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && path[end] != u'\\' && path[end] != u'/') ++end;
    std::u16string_view raw = path.substr(start, end - start);
    start = end + 1;
    if (raw.empty() || raw == u".") continue;
    if (raw == u"..") {
      if (resolved.components.empty()) {
        resolved.escaped = true;
      } else {
        resolved.components.pop_back();
      }
      continue;
    }
    std::u16string trimmed(raw);
    while (!trimmed.empty() && (trimmed.back() == u'.' || trimmed.back() == u' ')) trimmed.pop_back();
    // A component of dots and blanks only may be taken as ".." or as the folder itself; either way it names no
    // file of its own.
    if (trimmed.empty()) {
      resolved.escaped = true;
      continue;
    }
    resolved.components.push_back(std::move(trimmed));
  }
  return resolved;
}

bool IsPlain(std::u16string_view name) {
  if (name.empty() || name.front() == u'/' || name.front() == u'\\') return false;
  char16_t previous = u'/';
  for (char16_t c : name) {
    const bool separator = c == u'/' || c == u'\\';
    const bool word = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    if (!separator && !word) return false;
    if (separator && (previous == u'/' || previous == u'\\')) return false;
    previous = c;
  }
  return true;
}

bool ForbiddenCharacter(char16_t c) {
  return c < 0x20 || c == 0x7F || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string name = NameFromBytes(data, size);
  const std::optional<std::u16string> accepted = tvl::SafeEntryPath(name);

  const Resolved fromName = Resolve(name);
  if (!accepted) {
    // Refusing is always safe, but a plain name that leads nowhere odd must be taken.
    bool device = false;
    for (const std::u16string& component : fromName.components) device = device || NamesDevice(component);
    if (IsPlain(name) && !fromName.escaped && !fromName.components.empty() && !device) std::abort();
    return 0;
  }

  // The accepted path is what the name resolves to, inside the folder, with nothing left for Windows to change.
  const std::u16string& path = *accepted;
  if (path.find(u'/') != std::u16string::npos) std::abort();
  const Resolved fromPath = Resolve(path);
  if (fromName.escaped || fromPath.escaped || fromName.components.empty()) std::abort();
  if (fromName.components != fromPath.components) std::abort();
  std::u16string joined;
  for (const std::u16string& component : fromPath.components) {
    if (NamesDevice(component)) std::abort();
    for (char16_t c : component) {
      if (ForbiddenCharacter(c)) std::abort();
    }
    if (!joined.empty()) joined.push_back(u'\\');
    joined += component;
  }
  if (joined != path) std::abort();
  return 0;
}
