#include "base/ini_text.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace tvl {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kLineBreak = "\r\n";

struct Line {
  std::string_view content;  // without its line break
  std::string_view ending;   // "\r\n", "\n" or "" for a last line without one
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back({text, {}});
      break;
    }
    const bool crlf = end > 0 && text[end - 1] == '\r';
    lines.push_back({text.substr(0, crlf ? end - 1 : end), text.substr(crlf ? end - 1 : end, crlf ? 2 : 1)});
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Names are compared as the profile calls compare them. Only ASCII letters fold, and the trail byte of a
// double-byte character, which may have the value of a letter, is compared as it is.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto byte = static_cast<unsigned char>(a[i]);
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (fold(a[i]) != fold(b[i])) {
      return false;
    }
  }
  return true;
}

// The section name of a "[name]" line, nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view trimmed = Trimmed(line);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  const std::size_t close = trimmed.find(']');
  return Trimmed(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// The key name of a "name=value" line; nothing for comments and lines without '='.
std::optional<std::string_view> KeyName(std::string_view line) {
  const std::string_view trimmed = Trimmed(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Trimmed(trimmed.substr(0, equals));
}

std::string_view ValueOfLine(std::string_view line) {
  return Trimmed(line.substr(line.find('=') + 1));
}

// Where section's lines are: its header and the end of its last line that is not blank. Nothing when absent.
struct SectionPlace {
  std::size_t header;
  std::size_t lastFilled;
  std::size_t end;  // the next section's header, or the end
};

std::optional<SectionPlace> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<std::string_view> name = SectionName(lines[i].content);
    if (!name || !SameName(*name, section)) continue;
    SectionPlace place{i, i, lines.size()};
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      if (SectionName(lines[j].content)) {
        place.end = j;
        break;
      }
      if (!Trimmed(lines[j].content).empty()) place.lastFilled = j;
    }
    return place;
  }
  return std::nullopt;
}

std::string Joined(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) {
    text += line.content;
    text += line.ending.empty() ? kLineBreak : line.ending;
  }
  return text;
}

}  // namespace

std::string IniWithValues(std::string_view text, std::string_view section, std::span<const IniValue> values) {
  std::vector<Line> lines = SplitLines(text);
  // The lines this adds or changes; a deque keeps them in place as more come, so the views stay valid.
  std::deque<std::string> owned;
  for (const IniValue& value : values) {
    const std::string_view kept =
        std::string_view(value.value).substr(std::min(value.value.find_first_not_of(kBlanks), value.value.size()));
    std::optional<SectionPlace> place = FindSection(lines, section);
    if (!place) {
      owned.emplace_back(1, '[');
      owned.back().append(section).push_back(']');
      lines.push_back({owned.back(), kLineBreak});
      place = SectionPlace{lines.size() - 1, lines.size() - 1, lines.size()};
    }
    bool replaced = false;
    for (std::size_t i = place->header + 1; i < place->end && !replaced; ++i) {
      const std::optional<std::string_view> name = KeyName(lines[i].content);
      if (!name || !SameName(*name, value.key)) continue;
      owned.push_back(std::string(*name) + "=" + std::string(kept));
      lines[i].content = owned.back();
      replaced = true;
    }
    if (replaced) continue;
    owned.push_back(value.key + "=" + std::string(kept));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place->lastFilled + 1), Line{owned.back(), kLineBreak});
  }
  return Joined(lines);
}

std::optional<std::string> IniValueOf(std::string_view text, std::string_view section, std::string_view key) {
  const std::vector<Line> lines = SplitLines(text);
  const std::optional<SectionPlace> place = FindSection(lines, section);
  if (!place) return std::nullopt;
  for (std::size_t i = place->header + 1; i < place->end; ++i) {
    const std::optional<std::string_view> name = KeyName(lines[i].content);
    if (!name || !SameName(*name, key)) continue;
    std::string_view value = ValueOfLine(lines[i].content);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace tvl
