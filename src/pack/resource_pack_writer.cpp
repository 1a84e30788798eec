// Saving, apart from loading: the linker takes whole objects, so a program that only reads packs (the installer)
// links neither this nor the compressor.

#include "pack/resource_pack.h"

#include "base/codepage.h"
#include "base/files.h"
#include "pack/packed_data.h"

#include <cstddef>
#include <optional>

namespace tvl {
namespace {

// The separators share no prefix with any suffix of themselves or of each other, so a field can only be
// misread when it contains one outright.
bool ContainsSeparator(ByteView field) {
  return FindBytes(field, ResourcePack::kFieldSeparator) != kNotFound ||
         FindBytes(field, ResourcePack::kEntrySeparator) != kNotFound;
}

// Compared as characters, not bytes: the second byte of a double-byte character may look like a letter.
bool HasPackSuffix(std::string_view fileName) {
  std::u16string wide = Utf16FromCp936(fileName);
  if (wide.size() < 3) return false;
  std::u16string_view last = std::u16string_view(wide).substr(wide.size() - 3);
  static constexpr std::u16string_view kSuffix = u"CDB";
  for (std::size_t i = 0; i < 3; ++i) {
    char16_t c = last[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != kSuffix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<Bytes> ResourcePack::SaveBytes(std::string_view password, bool passwordIsHash) const {
  // The format has no escaping: such an entry would come back cut into different entries.
  for (std::size_t i = 0; i < data_.size(); ++i) {
    if (ContainsSeparator(names_[i]) || ContainsSeparator(data_[i]) || ContainsSeparator(types_[i])) {
      return std::nullopt;
    }
  }

  Bytes passwordSection(kPasswordMarker.begin(), kPasswordMarker.end());
  if (!password.empty()) {
    std::string hash = passwordIsHash ? std::string(password) : HashPassword(password);
    // Readers take exactly 64 characters after the flag; any other length locks the pack for good.
    if (hash.size() != kPasswordHashLength) return std::nullopt;
    Append(passwordSection, kPasswordSetFlag);
    Append(passwordSection, AsBytes(hash));
  } else {
    Append(passwordSection, kNoPasswordFlag);
  }

  std::string digest = Md5Hex(JoinItems(data_, {}), true);
  if (digest.size() < kDigestLength) return std::nullopt;

  Bytes table;
  for (std::size_t i = 0; i < data_.size(); ++i) {
    Append(table, names_[i]);
    Append(table, kFieldSeparator);
    Append(table, data_[i]);
    Append(table, kFieldSeparator);
    Append(table, types_[i]);
    Append(table, kEntrySeparator);
  }
  Bytes body = PackData(table);
  if (body.empty()) return std::nullopt;

  Bytes file = headerTemplate_;
  WriteU32Le(file, kCountOffset, static_cast<std::uint32_t>(count_));
  Append(file, AsBytes(std::string_view(digest).substr(0, kDigestLength)));
  Append(file, kHeaderSeparator);
  Append(file, body);
  Append(file, passwordSection);
  return file;
}

bool ResourcePack::Save(std::string_view fileName, std::string_view password, bool keepEntries,
                        bool passwordIsHash) {
  std::optional<Bytes> file = SaveBytes(password, passwordIsHash);
  // Nothing was written, so clearing would only throw the caller's entries away.
  if (!file) return false;
  std::string path(fileName);
  if (!HasPackSuffix(path)) path += ".cdb";
  bool written = WriteWholeFile(path, *file);
  if (!keepEntries) Clear();
  return written;
}

}  // namespace tvl
