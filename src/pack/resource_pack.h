#pragma once
// ResourcePack: an ordered store of named blobs (name, data, type) with its own file format, CDB.
//
// File layout: "CDB", entry count (signed 32-bit little-endian), a header marker (NewPackMarker for a pack
// made here, the single byte 0x19 when the writing object was loaded from a file), a 16-character digest of the
// entries' data, HeaderSeparator, the entry table wrapped as PackedData, then PasswordMarker followed by either
// NoPasswordFlag or PasswordSetFlag and a 64-character password hash. The entry table is, per entry: name,
// FieldSeparator, data, FieldSeparator, type, EntrySeparator. Texts are code-page-936 bytes; indices are 1-based.

#include "base/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

class ResourcePack {
 public:
  static constexpr std::array<std::uint8_t, 12> kHeaderSeparator = {0x33, 0x0C, 0x80, 0xF8, 0xBC, 0xD6,
                                                                     0x09, 0x0A, 0x60, 0xC9, 0x34, 0x05};
  static constexpr std::array<std::uint8_t, 12> kEntrySeparator = {0x34, 0x0D, 0x81, 0xF9, 0xBD, 0xD7,
                                                                    0x0A, 0x0B, 0x60, 0xC9, 0x34, 0x05};
  static constexpr std::array<std::uint8_t, 12> kFieldSeparator = {0x35, 0x0E, 0x82, 0xFA, 0xBE, 0xD8,
                                                                    0x0B, 0x0C, 0x60, 0xC9, 0x34, 0x05};
  static constexpr std::array<std::uint8_t, 18> kPasswordMarker = {0x17, 0x38, 0x0D, 0x43, 0x0C, 0x59,
                                                                    0x0C, 0x19, 0x0C, 0x23, 0x7D, 0x84,
                                                                    0x18, 0x13, 0x9F, 0x33, 0x1B, 0x03};
  static constexpr std::array<std::uint8_t, 17> kPasswordSetFlag = {0x39, 0x20, 0x41, 0x0C, 0x36, 0x41,
                                                                     0x6F, 0x36, 0x38, 0x0B, 0x09, 0x28,
                                                                     0x23, 0x0D, 0x40, 0x20, 0x05};
  static constexpr std::array<std::uint8_t, 17> kNoPasswordFlag = {0x4E, 0x59, 0x21, 0x8F, 0x2D, 0xA5,
                                                                    0x38, 0x57, 0x17, 0x34, 0x09, 0x40,
                                                                    0x18, 0x20, 0x80, 0x0E, 0x3E};
  static constexpr std::array<std::uint8_t, 6> kNewPackMarker = {0x19, 0x23, 0x0E, 0x17, 0x40, 0x30};

  // Where the entry count sits, after "CDB".
  static constexpr std::size_t kCountOffset = 3;
  static constexpr std::size_t kPasswordHashLength = 64;
  static constexpr std::size_t kDigestLength = 16;

  ResourcePack();

  // Starts a new pack. Asks the user first when entries would be lost; false when the user declines.
  bool Create();
  void Clear();

  static bool HasPassword(ByteView pack);
  // MD5 of the password, then MD5 of the salt and that hex text: 64 upper-case hex characters.
  static std::string HashPassword(std::string_view password);
  static std::string Md5Hex(ByteView bytes, bool upperCase);
  static std::string HashBytes(ByteView bytes, int algorithmId, int hashLength);
  static bool CheckPassword(ByteView pack, std::string_view password);
  // The stored 64-character hash, or "" when the pack has none (or it is cut short).
  static std::string GetPasswordHash(ByteView pack);

  // Indices outside 1..Count() are ignored by the setters and give empty results from the getters.
  void SetNameAt(int index, std::string_view name);
  void SetDataAt(int index, ByteView data);
  void SetTypeAt(int index, std::string_view type);

  // The file bytes of the current entries. Empty optional when they cannot be stored faithfully: a name, data
  // or type containing FieldSeparator or EntrySeparator, a password hash that is not 64 characters (a
  // passwordIsHash text of another length, or a failed digest), or a failed digest or compression.
  std::optional<Bytes> SaveBytes(std::string_view password = {}, bool passwordIsHash = false) const;

  // Writes SaveBytes to fileName, with ".cdb" appended unless the name's last three characters are "CDB" in
  // any letter case. Unless keepEntries, the entries are cleared afterwards whatever the write result; when
  // SaveBytes refuses, nothing is written or cleared.
  bool Save(std::string_view fileName, std::string_view password = {}, bool keepEntries = false,
            bool passwordIsHash = false);

  // Appends the entries of pack to the ones held; returns one of the fixed result texts ("载入成功" on success).
  std::string Load(ByteView pack, std::string_view password = {}, bool passwordIsHash = false);

  Bytes GetDataAt(int index) const;
  std::string GetNameAt(int index) const;
  std::string GetTypeAt(int index) const;
  Bytes FindData(std::string_view name) const;
  std::string FindType(std::string_view name) const;
  Bytes GetResource(std::string_view name) const;
  int Count() const { return count_; }

  int Add(std::string_view name, ByteView data, std::string_view type);
  // Removes the first entry of that name; -1 when there is none.
  int RemoveByName(std::string_view name);
  int RemoveAt(int index);
  // Every name followed by ",".
  std::string NameList() const;
  void RefreshCount();
  // Every item followed by separator. Pending window messages are dispatched between items, so joining a large
  // pack keeps the window alive; handlers run meanwhile must not modify this pack.
  static Bytes JoinItems(const std::vector<Bytes>& items, ByteView separator);

 private:
  bool isValidIndex(int index) const { return index >= 1 && index <= count_; }
  int findName(std::string_view name) const;
  void removeEntry(std::size_t position);

  Bytes headerTemplate_;
  std::vector<Bytes> names_;
  std::vector<Bytes> data_;
  std::vector<Bytes> types_;
  int count_ = 0;
};

}  // namespace tvl
