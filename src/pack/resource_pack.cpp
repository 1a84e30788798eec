#include "pack/resource_pack.h"

#include "base/codepage.h"
#include "base/user_interface.h"
#include "build_settings.h"
#include "pack/hash_bytes.h"
#include "pack/packed_data.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace tvl {
namespace {

constexpr std::string_view kMagic = "CDB";
// "CDB", the count and one marker byte: what a loaded header contributes to later saves.
constexpr std::size_t kLoadedTemplateLength = 8;

const std::string& LoadedText() {
  static const std::string text = Cp936FromUtf16(u"载入成功");
  return text;
}
const std::string& BadFormatText() {
  static const std::string text = Cp936FromUtf16(u"校验格式错误");
  return text;
}
const std::string& NoBodyText() {
  static const std::string text = Cp936FromUtf16(u"资源数据为空");
  return text;
}
const std::string& NoPasswordSectionText() {
  static const std::string text = Cp936FromUtf16(u"重要数据效应失败");
  return text;
}
const std::string& WrongPasswordText() {
  static const std::string text = Cp936FromUtf16(u"密码错误");
  return text;
}
const std::string& BadEntriesText() {
  static const std::string text = Cp936FromUtf16(u"效验资源数据失败");
  return text;
}

// Magic, a zero count, then NewPackMarker.
constexpr auto kNewPackTemplate = [] {
  constexpr std::size_t kMarkerOffset = ResourcePack::kCountOffset + 4;
  std::array<std::uint8_t, kMarkerOffset + ResourcePack::kNewPackMarker.size()> header{'C', 'D', 'B'};
  std::copy(ResourcePack::kNewPackMarker.begin(), ResourcePack::kNewPackMarker.end(), header.begin() + kMarkerOffset);
  return header;
}();

bool StartsWith(ByteView bytes, ByteView prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Cuts at each separator, left to right without overlap. An empty piece between two adjacent separators counts;
// a separator at the very end is not followed by an empty piece, and empty input has no pieces.
std::vector<ByteView> Split(ByteView bytes, ByteView separator) {
  std::vector<ByteView> pieces;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t at = FindBytes(bytes, separator, start);
    if (at == kNotFound) at = bytes.size();
    pieces.push_back(bytes.subspan(start, at - start));
    start = at == bytes.size() ? at : at + separator.size();
  }
  return pieces;
}

struct PasswordSection {
  bool found = false;               // PasswordMarker occurs
  bool isSet = false;               // ... followed by PasswordSetFlag
  std::optional<std::string> hash;  // the 64 characters after the flag, when all of them are there
};

// Where the password section starts: at the last PasswordMarker, since the section ends the file and an entry's
// data may hold the marker too (an incompressible entry is stored as it is inside the compressed body). Nothing in
// the section itself can hold the marker's first byte, so the last one found is the section's own.
std::size_t PasswordSectionStart(ByteView pack) {
  ByteView marker(ResourcePack::kPasswordMarker);
  auto at = std::find_end(pack.begin(), pack.end(), marker.begin(), marker.end());
  return at == pack.end() ? kNotFound : static_cast<std::size_t>(at - pack.begin());
}

PasswordSection ReadPasswordSection(ByteView pack) {
  PasswordSection section;
  std::size_t marker = PasswordSectionStart(pack);
  if (marker == kNotFound) return section;
  section.found = true;
  ByteView rest = pack.subspan(marker + ResourcePack::kPasswordMarker.size());
  section.isSet = StartsWith(rest, ResourcePack::kPasswordSetFlag);
  if (!section.isSet) return section;
  rest = rest.subspan(ResourcePack::kPasswordSetFlag.size());
  if (rest.size() >= ResourcePack::kPasswordHashLength) {
    section.hash = ToText(rest.first(ResourcePack::kPasswordHashLength));
  }
  return section;
}

}  // namespace

ResourcePack::ResourcePack() : headerTemplate_(kNewPackTemplate.begin(), kNewPackTemplate.end()) {}

bool ResourcePack::Create() {
  headerTemplate_.assign(kNewPackTemplate.begin(), kNewPackTemplate.end());
  if (!data_.empty()) {
    static const std::string text = Cp936FromUtf16(u"尚有未保存的数据，创建会清除原有数据。确认操作吗？");
    static const std::string caption = Cp936FromUtf16(u"[CDB]-创建");
    int answer = Ui().showMessage(text, caption, box::kOkCancel | box::kIconQuestion, nullptr);
    if (answer != box::kAnswerOk) return false;
  }
  Clear();
  return true;
}

void ResourcePack::Clear() {
  names_.clear();
  data_.clear();
  types_.clear();
  RefreshCount();
}

bool ResourcePack::HasPassword(ByteView pack) { return ReadPasswordSection(pack).isSet; }

std::string ResourcePack::HashPassword(std::string_view password) {
  std::string first = HashBytes(AsBytes(password), calg::kMd5, 32);
  Bytes salted(settings::kPackSalt.begin(), settings::kPackSalt.end());
  Append(salted, AsBytes(first));
  return first + HashBytes(salted, calg::kMd5, 32);
}

std::string ResourcePack::Md5Hex(ByteView bytes, bool upperCase) {
  std::string hex = HashBytes(bytes, calg::kMd5, 16);
  if (!upperCase) {
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
  }
  return hex;
}

std::string ResourcePack::HashBytes(ByteView bytes, int algorithmId, int hashLength) {
  return tvl::HashBytes(bytes, algorithmId, hashLength);
}

bool ResourcePack::CheckPassword(ByteView pack, std::string_view password) {
  PasswordSection section = ReadPasswordSection(pack);
  return section.isSet && section.hash && *section.hash == HashPassword(password);
}

std::string ResourcePack::GetPasswordHash(ByteView pack) {
  PasswordSection section = ReadPasswordSection(pack);
  return section.isSet ? section.hash.value_or(std::string()) : std::string();
}

void ResourcePack::SetNameAt(int index, std::string_view name) {
  if (isValidIndex(index)) names_[static_cast<std::size_t>(index - 1)] = ToBytes(name);
}

void ResourcePack::SetDataAt(int index, ByteView data) {
  if (isValidIndex(index)) data_[static_cast<std::size_t>(index - 1)].assign(data.begin(), data.end());
}

void ResourcePack::SetTypeAt(int index, std::string_view type) {
  if (isValidIndex(index)) types_[static_cast<std::size_t>(index - 1)] = ToBytes(type);
}

std::string ResourcePack::Load(ByteView pack, std::string_view password, bool passwordIsHash) {
  if (!StartsWith(pack, AsBytes(kMagic))) return BadFormatText();

  std::size_t headerEnd = FindBytes(pack, kHeaderSeparator);
  std::size_t bodyStart = headerEnd == kNotFound ? pack.size() : headerEnd + kHeaderSeparator.size();
  if (bodyStart >= pack.size()) return NoBodyText();
  ByteView header = pack.first(headerEnd);
  // The body runs up to the password section. Not up to the next HeaderSeparator: an entry stored as it is inside
  // the compressed body may hold one. Whatever follows the end of the compressed stream is ignored.
  std::size_t bodyEnd = PasswordSectionStart(pack);
  if (bodyEnd == kNotFound || bodyEnd < bodyStart) bodyEnd = pack.size();
  ByteView body = pack.subspan(bodyStart, bodyEnd - bodyStart);

  PasswordSection section = ReadPasswordSection(pack);
  if (!section.found) return NoPasswordSectionText();
  if (section.isSet) {
    std::string expected = passwordIsHash ? std::string(password) : HashPassword(password);
    // A hash cut short matches nothing, not even an empty hash text.
    if (!section.hash || *section.hash != expected) return WrongPasswordText();
  }

  // Too short to hold the count and a marker byte; as a template it would also break every later save.
  if (header.size() < kLoadedTemplateLength) return BadEntriesText();
  headerTemplate_.assign(header.begin(), header.begin() + kLoadedTemplateLength);
  auto claimedCount = static_cast<std::int32_t>(ReadU32Le(header, kCountOffset));

  std::optional<Bytes> table = TryUnpackData(body);
  if (!table) return BadEntriesText();
  std::vector<ByteView> records = Split(*table, kEntrySeparator);
  if (claimedCount < 0 || static_cast<std::size_t>(claimedCount) != records.size()) return BadEntriesText();

  for (ByteView record : records) {
    std::vector<ByteView> fields = Split(record, kFieldSeparator);
    auto field = [&fields](std::size_t i) {
      return i < fields.size() ? Bytes(fields[i].begin(), fields[i].end()) : Bytes();
    };
    names_.push_back(field(0));
    data_.push_back(field(1));
    types_.push_back(field(2));
  }
  RefreshCount();
  return LoadedText();
}

Bytes ResourcePack::GetDataAt(int index) const {
  return isValidIndex(index) ? data_[static_cast<std::size_t>(index - 1)] : Bytes();
}

std::string ResourcePack::GetNameAt(int index) const {
  return isValidIndex(index) ? ToText(names_[static_cast<std::size_t>(index - 1)]) : std::string();
}

std::string ResourcePack::GetTypeAt(int index) const {
  return isValidIndex(index) ? ToText(types_[static_cast<std::size_t>(index - 1)]) : std::string();
}

Bytes ResourcePack::FindData(std::string_view name) const { return GetDataAt(findName(name)); }

std::string ResourcePack::FindType(std::string_view name) const { return GetTypeAt(findName(name)); }

Bytes ResourcePack::GetResource(std::string_view name) const { return FindData(name); }

int ResourcePack::Add(std::string_view name, ByteView data, std::string_view type) {
  names_.push_back(ToBytes(name));
  data_.emplace_back(data.begin(), data.end());
  types_.push_back(ToBytes(type));
  RefreshCount();
  return count_;
}

int ResourcePack::RemoveByName(std::string_view name) {
  int index = findName(name);
  if (index == 0) return -1;
  removeEntry(static_cast<std::size_t>(index - 1));
  return count_;
}

int ResourcePack::RemoveAt(int index) {
  if (isValidIndex(index)) removeEntry(static_cast<std::size_t>(index - 1));
  return count_;
}

std::string ResourcePack::NameList() const { return ToText(JoinItems(names_, AsBytes(","))); }

void ResourcePack::RefreshCount() { count_ = static_cast<int>(data_.size()); }

Bytes ResourcePack::JoinItems(const std::vector<Bytes>& items, ByteView separator) {
  Bytes joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) Ui().dispatchPendingMessages();
    Append(joined, items[i]);
    Append(joined, separator);
  }
  return joined;
}

int ResourcePack::findName(std::string_view name) const {
  ByteView wanted = AsBytes(name);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (std::equal(names_[i].begin(), names_[i].end(), wanted.begin(), wanted.end())) return static_cast<int>(i + 1);
  }
  return 0;
}

void ResourcePack::removeEntry(std::size_t position) {
  auto at = static_cast<std::ptrdiff_t>(position);
  names_.erase(names_.begin() + at);
  data_.erase(data_.begin() + at);
  types_.erase(types_.begin() + at);
  RefreshCount();
}

}  // namespace tvl
