/*
 * Tests ResourcePack: digest helpers, the exact bytes of saved files, the load result for each
 * malformed input, password protection, saving to disk and editing entries. A saved file is "CDB",
 * a little-endian entry count, a header marker, the first 16 uppercase hex characters of the MD5
 * of all entry data, the header separator, and a packed-data container holding the entry table.
 * After that comes the password marker, followed either by the no-password flag or by the set flag
 * and a 64-character hash. The table joins name, data and type with the field separator, and each
 * entry ends with the entry separator. Helpers read saved files with zlib directly, and entries
 * are indexed from 1. Two fixtures install a RecordingUi as the global UI or give each test its
 * own temporary folder.
 */
#include "pack/resource_pack.h"

#include "base/codepage.h"
#include "base/files.h"
#include "base/user_interface.h"
#include "build_settings.h"
#include "pack/hash_bytes.h"
#include "pack/packed_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

namespace tvl {
namespace {

// Names and result messages are compared as code-page-936 bytes, so UTF-16 literals are converted
// first.
std::string Cp(std::u16string_view text) { return Cp936FromUtf16(text); }
Bytes B(std::string_view text) { return ToBytes(text); }

Bytes Cat(std::initializer_list<ByteView> parts) {
  Bytes bytes;
  for (ByteView part : parts) Append(bytes, part);
  return bytes;
}

// The format's constants, written out here as an independent statement of the file layout.
const Bytes kHeaderSep = {0x33, 0x0C, 0x80, 0xF8, 0xBC, 0xD6, 0x09, 0x0A, 0x60, 0xC9, 0x34, 0x05};
const Bytes kEntrySep = {0x34, 0x0D, 0x81, 0xF9, 0xBD, 0xD7, 0x0A, 0x0B, 0x60, 0xC9, 0x34, 0x05};
const Bytes kFieldSep = {0x35, 0x0E, 0x82, 0xFA, 0xBE, 0xD8, 0x0B, 0x0C, 0x60, 0xC9, 0x34, 0x05};
const Bytes kPasswordMarker = {0x17, 0x38, 0x0D, 0x43, 0x0C, 0x59, 0x0C, 0x19, 0x0C,
                               0x23, 0x7D, 0x84, 0x18, 0x13, 0x9F, 0x33, 0x1B, 0x03};
const Bytes kPasswordSet = {0x39, 0x20, 0x41, 0x0C, 0x36, 0x41, 0x6F, 0x36, 0x38,
                            0x0B, 0x09, 0x28, 0x23, 0x0D, 0x40, 0x20, 0x05};
const Bytes kNoPassword = {0x4E, 0x59, 0x21, 0x8F, 0x2D, 0xA5, 0x38, 0x57, 0x17,
                           0x34, 0x09, 0x40, 0x18, 0x20, 0x80, 0x0E, 0x3E};
// Written after the count by a pack that was not loaded from a file; see
// HeaderMarkerFollowsWhereTheTemplateCameFrom.
const Bytes kNewPackMarker = {0x19, 0x23, 0x0E, 0x17, 0x40, 0x30};

Bytes Le32(std::uint32_t value) {
  Bytes bytes;
  AppendU32Le(bytes, value);
  return bytes;
}

// Inflates with zlib directly, not through the code under test.
Bytes Inflate(ByteView stream, std::size_t length) {
  // length must be the expected plain size, because uncompress needs a buffer at least that large.
  // It lowers size to the bytes written, and the resize makes a short result fail the comparison
  // instead of leaving trailing zeros.
  Bytes plain(length);
  uLongf size = static_cast<uLongf>(length);
  EXPECT_EQ(uncompress(plain.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  plain.resize(size);
  return plain;
}

// The entry table inside a saved file, read with zlib directly.
Bytes TableOf(ByteView file) {
  // Takes the first header separator and the first password marker in the file. After the
  // separator come the 4-byte tag, the length at body+4, and the stream up to the marker. Without
  // room for those 8 bytes, it fails the expectation and returns empty.
  std::size_t separator = FindBytes(file, kHeaderSep);
  std::size_t end = FindBytes(file, kPasswordMarker);
  EXPECT_TRUE(separator != kNotFound && end != kNotFound && end >= separator + kHeaderSep.size() + 8);
  if (separator == kNotFound || end == kNotFound || end < separator + kHeaderSep.size() + 8) return {};
  std::size_t body = separator + kHeaderSep.size();
  std::size_t length = ReadU32Le(file, body + 4);
  // A zero length means PackData wrote no stream, so there is nothing to inflate.
  return length == 0 ? Bytes() : Inflate(file.subspan(body + 8, end - body - 8), length);
}

struct Entry {
  std::string name;
  Bytes data;
  std::string type;
};

// Entries are added in order, so index i of the pack holds entries[i - 1].
ResourcePack PackOf(const std::vector<Entry>& entries) {
  ResourcePack pack;
  for (const Entry& entry : entries) pack.Add(entry.name, entry.data, entry.type);
  return pack;
}

void ExpectEntries(const ResourcePack& pack, const std::vector<Entry>& entries) {
  // Asserting the count first stops the loop from indexing past entries.
  ASSERT_EQ(pack.Count(), static_cast<int>(entries.size()));
  for (int i = 1; i <= pack.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pack.GetNameAt(i), entries[i - 1].name);
    EXPECT_EQ(pack.GetDataAt(i), entries[i - 1].data);
    EXPECT_EQ(pack.GetTypeAt(i), entries[i - 1].type);
  }
}

Bytes SavedBytes(const ResourcePack& pack, std::string_view password = {}, bool passwordIsHash = false) {
  // A failed save is reported here, and empty bytes are returned so the caller's own checks still
  // run and fail on the content.
  std::optional<Bytes> bytes = pack.SaveBytes(password, passwordIsHash);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(Bytes());
}

// Records each message it is asked to show and returns the preset answer, Cancel unless a test
// changes it; it counts calls to dispatch pending messages.
class RecordingUi final : public UserInterface {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    std::uint32_t style;
    void* owner;
  };
  int answer = box::kAnswerCancel;
  std::vector<Shown> shown;
  int dispatches = 0;

  int showMessage(std::string_view text, std::string_view caption, std::uint32_t style, void* owner) override {
    shown.push_back({std::string(text), std::string(caption), style, owner});
    return answer;
  }
  void dispatchPendingMessages() override { ++dispatches; }
};

class ResourcePackWithUi : public ::testing::Test {
 protected:
  void SetUp() override { SetUi(&ui); }
  // Uninstalled so that later tests never reach this fixture's UI after it is destroyed.
  void TearDown() override { SetUi(nullptr); }
  RecordingUi ui;
};

// A folder of its own per test, removed afterwards. Paths are ASCII, so they are valid code-page-936 text.
class ResourcePackFiles : public ::testing::Test {
 protected:
  // The folder is named after the test, so tests do not share files. Removing it first clears what
  // an earlier run left, so create_directories reports a new folder.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          (std::string("tvl_pack_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::filesystem::create_directories(dir));
  }
  void TearDown() override {
    // The error_code overload keeps teardown from throwing if removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::string PathOf(std::string_view name) const { return dir.string() + "/" + std::string(name); }
  // A file counts as existing when it can be read whole.
  bool Exists(std::string_view name) const { return ReadWholeFile(PathOf(name)).has_value(); }

  std::filesystem::path dir;
};

// ---------------------------------------------------------------------------------------------- digests

TEST(ResourcePackHash, KnownAnswers) {
#ifdef _WIN32
  // The provider type the digests are defined with (PROV_RSA_FULL) has no SHA-2; it refuses the id.
  const char* kSha256OfAbc = "";
#else
  const char* kSha256OfAbc = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
#endif
  struct Row {
    const char* input;
    int algorithm;
    int length;
    const char* expected;
  } rows[] = {
      // RFC 1321, appendix A.5
      {"", calg::kMd5, 16, "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", calg::kMd5, 16, "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", calg::kMd5, 16, "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", calg::kMd5, 16, "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", calg::kMd5, 16, "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", calg::kMd5, 16,
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", calg::kMd5, 16,
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
      // A larger buffer yields only the digest's own bytes.
      {"abc", calg::kMd5, 32, "900150983CD24FB0D6963F7D28E17F72"},
      // FIPS 180 "abc"
      {"abc", calg::kSha1, 20, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abc", calg::kSha256, 32, kSha256OfAbc},
      // Failures all give empty text.
      {"abc", calg::kMd5, 15, ""},
      {"abc", calg::kMd5, 0, ""},
      {"abc", calg::kMd5, -1, ""},
      {"abc", 0x1234, 16, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.input) + " / " + std::to_string(row.algorithm) + " / " + std::to_string(row.length));
    // HashBytes gives the digest as uppercase hex. The length argument is a buffer size that must
    // hold the whole digest, so 15 for MD5 fails while 32 gives just the 16 digest bytes.
    EXPECT_EQ(ResourcePack::HashBytes(AsBytes(row.input), row.algorithm, row.length), row.expected);
  }
  // The flag chooses uppercase hex; otherwise the digits come out in lowercase.
  EXPECT_EQ(ResourcePack::Md5Hex(AsBytes("abc"), false), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ResourcePack::Md5Hex(AsBytes("abc"), true), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(ResourcePackHash, PasswordHashIsSaltedSecondRound) {
  // The hash is 64 characters. The first 32 are the uppercase MD5 of the password, and the last 32
  // are the uppercase MD5 of the pack salt followed by those first 32 characters, as rebuilt
  // below.
  std::string hash = ResourcePack::HashPassword("abc");
  ASSERT_EQ(hash.size(), 64u);
  EXPECT_EQ(hash.substr(0, 32), "900150983CD24FB0D6963F7D28E17F72");
  Bytes salted(settings::kPackSalt.begin(), settings::kPackSalt.end());
  Append(salted, AsBytes("900150983CD24FB0D6963F7D28E17F72"));
  EXPECT_EQ(hash.substr(32), ResourcePack::Md5Hex(salted, true));
  // An empty password still produces a hash, and it differs from that of a non-empty one.
  EXPECT_NE(ResourcePack::HashPassword(""), ResourcePack::HashPassword("abd"));
}

// ---------------------------------------------------------------------------------------------- file layout

TEST(ResourcePackLayout, EmptyPackExactBytes) {
  ResourcePack pack;
  // An empty pack has count 0, the new-pack marker and the digest prefix of no data. Its container
  // carries length 0 and no stream, and the file ends with the password marker and the no-password
  // flag.
  Bytes expected = Cat({B("CDB"), Le32(0), kNewPackMarker, B("D41D8CD98F00B204"), kHeaderSep,
                        Bytes{0x0D, 0x0F, 0x3E, 0x03, 0, 0, 0, 0}, kPasswordMarker, kNoPassword});
  Bytes file = SavedBytes(pack);
  EXPECT_EQ(file, expected);

  ResourcePack loaded;
  EXPECT_EQ(loaded.Load(file), Cp(u"载入成功"));
  EXPECT_EQ(loaded.Count(), 0);
}

TEST(ResourcePackLayout, SmallPackExactBytes) {
  ResourcePack pack = PackOf({{"a", B("abc"), ".png"}});
  Bytes file = SavedBytes(pack);

  // The head runs up to the container's length field and the tail is the open password section;
  // the stream between them is checked by inflating it rather than by comparing compressed bytes.
  Bytes table = Cat({B("a"), kFieldSep, B("abc"), kFieldSep, B(".png"), kEntrySep});
  Bytes head = Cat({B("CDB"), Le32(1), kNewPackMarker, B("900150983CD24FB0"), kHeaderSep, Bytes{0x0D, 0x0F, 0x3E, 0x03},
                    Le32(static_cast<std::uint32_t>(table.size()))});
  Bytes tail = Cat({kPasswordMarker, kNoPassword});
  ASSERT_GT(file.size(), head.size() + tail.size());
  EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_EQ(Bytes(file.end() - static_cast<std::ptrdiff_t>(tail.size()), file.end()), tail);
  ByteView stream = ByteView(file).subspan(head.size(), file.size() - head.size() - tail.size());
  EXPECT_EQ(Inflate(stream, table.size()), table);
}

TEST(ResourcePackLayout, DigestCoversOnlyTheDataInOrder) {
  // Offset 13 is 3 bytes of magic, 4 of count and 6 of the new-pack marker, which holds only for
  // packs not loaded from a file.
  auto digestOf = [](const ResourcePack& pack) {
    Bytes file = SavedBytes(pack);
    return ToText(ByteView(file).subspan(13, 16));
  };
  EXPECT_EQ(digestOf(PackOf({{"a", B("abc"), ".png"}})), "900150983CD24FB0");
  // Names and types do not enter the digest.
  EXPECT_EQ(digestOf(PackOf({{Cp(u"关闭按钮"), B("abc"), ".gif"}})), "900150983CD24FB0");
  // The data of all entries is hashed as one run with nothing between entries: "a" then "bc"
  // hashes like "abc", while "bc" then "a" gives another digest.
  EXPECT_EQ(digestOf(PackOf({{"x", B("a"), ""}, {"y", B("bc"), ""}})), "900150983CD24FB0");
  EXPECT_EQ(digestOf(PackOf({{"x", B("bc"), ""}, {"y", B("a"), ""}})), "B64EAB8CE39E0136");
}

TEST(ResourcePackLayout, EmptyFieldsAreStoredAsEmptyPieces) {
  // The second entry has three empty fields, so it is stored as two field separators and the entry
  // separator with nothing between them.
  ResourcePack pack = PackOf({{"n", B("d"), ""}, {"", B(""), ""}});
  Bytes file = SavedBytes(pack);
  EXPECT_EQ(TableOf(file), Cat({B("n"), kFieldSep, B("d"), kFieldSep, kEntrySep, kFieldSep, kFieldSep, kEntrySep}));

  ResourcePack loaded;
  ASSERT_EQ(loaded.Load(file), Cp(u"载入成功"));
  ExpectEntries(loaded, {{"n", B("d"), ""}, {"", B(""), ""}});
}

// The marker after the count is NewPackMarker for a pack made here and one byte once a file was loaded.
TEST_F(ResourcePackWithUi, HeaderMarkerFollowsWhereTheTemplateCameFrom) {
  ResourcePack pack = PackOf({{"a", B("abc"), ".png"}});
  Bytes fresh = SavedBytes(pack);
  EXPECT_EQ(Bytes(fresh.begin() + 3, fresh.begin() + 13), Cat({Le32(1), kNewPackMarker}));
  // Saving leaves the pack unchanged, so a second save gives identical bytes.
  EXPECT_EQ(SavedBytes(pack), fresh);  // saving leaves the template as it was

  ResourcePack loaded;
  ASSERT_EQ(loaded.Load(fresh), Cp(u"载入成功"));
  // After a Load, the saved header holds the single byte 0x19 instead of the new-pack marker. The
  // count is 2, and the digest covers "abc" followed by "de".
  loaded.Add("b", B("de"), ".gif");
  Bytes resaved = SavedBytes(loaded);
  Bytes expectedHead = Cat({B("CDB"), Le32(2), Bytes{0x19}, B("AB56B4D92B40713A"), kHeaderSep});  // MD5("abcde")
  ASSERT_GT(resaved.size(), expectedHead.size());
  EXPECT_EQ(Bytes(resaved.begin(), resaved.begin() + static_cast<std::ptrdiff_t>(expectedHead.size())), expectedHead);

  ui.answer = box::kAnswerCancel;
  // A declined Create returns false and keeps both entries, but later saves go back to the
  // new-pack marker.
  ASSERT_FALSE(loaded.Create());  // declined: the template is renewed all the same, the entries stay
  EXPECT_EQ(loaded.Count(), 2);
  Bytes renewed = SavedBytes(loaded);
  EXPECT_EQ(Bytes(renewed.begin() + 3, renewed.begin() + 13), Cat({Le32(2), kNewPackMarker}));
}

// ---------------------------------------------------------------------------------------------- save and load

TEST(ResourcePackLoad, RoundTripKeepsEveryEntryExactly) {
  // NUL and high bytes check that data is handled as raw bytes throughout.
  Bytes binary = {0x89, 'P', 'N', 'G', 0x00, 0x00, 0xFF, 0x19};
  // Header separator, password marker and container tag inside data: none of them may confuse the reader (see
  // MarkersInsideStoredDataDoNotConfuseTheReader for data the compressor stores verbatim).
  Bytes lookalikes = Cat({kHeaderSep, kPasswordMarker, kPasswordSet, Bytes{0x0D, 0x0F, 0x3E, 0x03}, B("CDB")});
  // The names use code-page-936 text, and the rows cover an empty name, empty data and an empty
  // type.
  std::vector<Entry> entries = {
      {Cp(u"按钮_VadidadUZ_资源_1"), binary, ".png"},
      {Cp(u"菜单_分隔条_VadidadUZ_资源"), lookalikes, ".gif"},
      {"", B("no name"), ".png"},
      {"no data", {}, ".png"},
      {"no type", B("x"), ""},
  };
  Bytes file = SavedBytes(PackOf(entries));

  ResourcePack loaded;
  ASSERT_EQ(loaded.Load(file), Cp(u"载入成功"));
  ExpectEntries(loaded, entries);
  EXPECT_EQ(loaded.GetResource(Cp(u"按钮_VadidadUZ_资源_1")), binary);
  EXPECT_EQ(loaded.FindData(Cp(u"菜单_分隔条_VadidadUZ_资源")), lookalikes);
  EXPECT_EQ(loaded.FindType(Cp(u"菜单_分隔条_VadidadUZ_资源")), ".gif");
  // Names compare as exact bytes.
  EXPECT_TRUE(loaded.GetResource("NO DATA").empty());
  EXPECT_TRUE(loaded.FindData("missing").empty());
  EXPECT_EQ(loaded.FindType("missing"), "");
}

// Data that does not compress is stored as it is inside the compressed body, so the file holds its bytes
// verbatim; a reader that searches the file for the format's markers would find them in the data.
TEST(ResourcePackLoad, MarkersInsideStoredDataDoNotConfuseTheReader) {
  // A fixed seed gives the same 400 bytes on every run. Random bytes do not compress, so deflate
  // stores them raw and the inserted bytes appear verbatim in the file, which the ASSERT below
  // checks.
  std::mt19937 random(14);
  Bytes noise(400);
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
  auto dataWith = [&noise](ByteView inside) {
    Bytes data = noise;
    data.insert(data.begin() + 200, inside.begin(), inside.end());
    return data;
  };
  const std::string otherHash = ResourcePack::HashPassword("other");
  struct Row {
    const char* name;
    Bytes inside;
    std::string password;
  } rows[] = {
      {"an open password section, in a protected pack", Cat({kPasswordMarker, kNoPassword}), "secret"},
      {"a protected password section, in an open pack", Cat({kPasswordMarker, kPasswordSet, B(otherHash)}), ""},
      {"another password's section, in a protected pack", Cat({kPasswordMarker, kPasswordSet, B(otherHash)}),
       "secret"},
      {"a header separator", kHeaderSep, ""},
      {"a header separator, in a protected pack", kHeaderSep, "secret"},
  };
  // Each row places bytes shaped like a password section or a header separator inside the stored
  // data, before the real password section, where a plain search of the file would find them.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Entry> entries = {{"noise", dataWith(row.inside), ".bin"}};
    const Bytes file = SavedBytes(PackOf(entries), row.password);
    ASSERT_NE(FindBytes(file, row.inside), kNotFound) << "the data should be stored verbatim for this test";

    ResourcePack loaded;
    ASSERT_EQ(loaded.Load(file, row.password), Cp(u"载入成功"));
    ExpectEntries(loaded, entries);
    // The password queries must also read the real section, not the one planted in the data.
    EXPECT_EQ(ResourcePack::HasPassword(file), !row.password.empty());
    EXPECT_EQ(ResourcePack::GetPasswordHash(file),
              row.password.empty() ? std::string() : ResourcePack::HashPassword(row.password));
    if (!row.password.empty()) {
      ResourcePack refused;
      EXPECT_EQ(refused.Load(file, "wrong"), Cp(u"密码错误"));
      // "other" is the password of the planted hash; refusing it shows the check uses the real
      // section.
      EXPECT_EQ(refused.Load(file, "other"), Cp(u"密码错误"));
      EXPECT_EQ(refused.Count(), 0);
    }
  }
}

// Load appends after what the pack already holds, so one held entry plus two loads of two entries
// gives 5.
TEST(ResourcePackLoad, LoadingAppendsToWhatIsHeld) {
  Bytes file = SavedBytes(PackOf({{"x", B("1"), ".png"}, {"y", B("2"), ".gif"}}));
  ResourcePack pack = PackOf({{"x", B("0"), ""}});
  ASSERT_EQ(pack.Load(file), Cp(u"载入成功"));
  ASSERT_EQ(pack.Load(file), Cp(u"载入成功"));
  EXPECT_EQ(pack.Count(), 5);
  // NameList puts a comma after every name, the last one included.
  EXPECT_EQ(pack.NameList(), "x,x,y,x,y,");
  // Lookup returns the first entry with the name, so removing index 1 exposes the first loaded
  // "x".
  EXPECT_EQ(pack.FindData("x"), B("0"));  // the first entry of a name wins
  pack.RemoveAt(1);
  EXPECT_EQ(pack.FindData("x"), B("1"));
  EXPECT_EQ(pack.FindData("y"), B("2"));
}

// A small hand-made pack; each failure row changes one part of it.
struct Fixture {
  std::optional<Bytes> raw;  // the whole input, when set
  std::string magic = "CDB";
  std::int32_t count = 1;
  // A single 0x19 byte, as in the header of a file saved after a Load; the digest is the prefix
  // for the data "abc" that the body holds.
  Bytes marker = {0x19};
  std::string digest = "900150983CD24FB0";
  Bytes headerSeparator = kHeaderSep;
  Bytes body = PackData(Cat({B("n"), kFieldSep, B("abc"), kFieldSep, B(".png"), kEntrySep}));
  Bytes afterBody;
  Bytes passwordSection = Cat({kPasswordMarker, kNoPassword});

  // Parts are joined in file order; afterBody sits between the container and the password section.
  Bytes Build() const {
    if (raw) return *raw;
    return Cat({B(magic), Le32(static_cast<std::uint32_t>(count)), marker, B(digest), headerSeparator, body,
                afterBody, passwordSection});
  }
};

// Each row changes one part of the fixture. The pack already holds "kept", so every row also
// checks that a failure leaves held entries alone and a success appends after them.
TEST(ResourcePackLoad, ResultForEveryCondition) {
  const std::string pwHash = ResourcePack::HashPassword("pw");
  const Bytes protectedSection = Cat({kPasswordMarker, kPasswordSet, B(pwHash)});
  auto isProtected = [&](Fixture& f) { f.passwordSection = protectedSection; };
  struct Row {
    const char* name;
    std::function<void(Fixture&)> change;
    std::string password;
    bool passwordIsHash;
    std::u16string expected;
    int added;  // entries appended on success
  } rows[] = {
      {"well formed", [](Fixture&) {}, "", false, u"载入成功", 1},
      {"empty input", [](Fixture& f) { f.raw = Bytes(); }, "", false, u"校验格式错误", 0},
      {"two bytes", [](Fixture& f) { f.raw = B("CD"); }, "", false, u"校验格式错误", 0},
      {"other magic", [](Fixture& f) { f.magic = "CDA"; }, "", false, u"校验格式错误", 0},
      {"magic in lower case", [](Fixture& f) { f.magic = "cdb"; }, "", false, u"校验格式错误", 0},
      {"no header separator", [](Fixture& f) { f.headerSeparator.clear(); }, "", false, u"资源数据为空", 0},
      {"nothing after the header separator",
       [](Fixture& f) { f.raw = Cat({B("CDB"), Le32(0), Bytes{0x19}, B("D41D8CD98F00B204"), kHeaderSep}); }, "",
       false, u"资源数据为空", 0},
      {"no password marker", [](Fixture& f) { f.passwordSection.clear(); }, "", false, u"重要数据效应失败", 0},
      {"protected, no password given", isProtected, "", false, u"密码错误", 0},
      {"protected, wrong password", isProtected, "pW", false, u"密码错误", 0},
      {"protected, right password", isProtected, "pw", false, u"载入成功", 1},
      {"protected, stored hash given as hash", isProtected, pwHash, true, u"载入成功", 1},
      {"protected, password given as hash", isProtected, "pw", true, u"密码错误", 0},
      {"protected, hash cut short, empty hash given",
       [](Fixture& f) { f.passwordSection = Cat({kPasswordMarker, kPasswordSet, B("ABC")}); }, "", true, u"密码错误",
       0},
      {"unknown flag: no password check",
       [](Fixture& f) { f.passwordSection = Cat({kPasswordMarker, B("seventeen bytes..")}); }, "any", false,
       u"载入成功", 1},
      {"marker at the very end: no password check", [](Fixture& f) { f.passwordSection = kPasswordMarker; }, "",
       false, u"载入成功", 1},
      {"count too high", [](Fixture& f) { f.count = 2; }, "", false, u"效验资源数据失败", 0},
      {"count too low", [](Fixture& f) { f.count = 0; }, "", false, u"效验资源数据失败", 0},
      {"count negative", [](Fixture& f) { f.count = -1; }, "", false, u"效验资源数据失败", 0},
      {"body does not unpack", [](Fixture& f) { f.body = B("not packed data"); }, "", false, u"效验资源数据失败", 0},
      {"body does not unpack, count 0",
       [](Fixture& f) {
         // The body is checked even when the count is 0, so an unpackable body fails instead of
         // reading as an empty table.
         f.count = 0;
         f.body = B("not packed data");
       },
       "", false, u"效验资源数据失败", 0},
      {"header too short for count and marker",
       [](Fixture& f) { f.raw = Cat({B("CDB"), Le32(1), kHeaderSep, f.body, f.passwordSection}); }, "", false,
       u"效验资源数据失败", 0},
      {"empty table, count 0",
       [](Fixture& f) {
         // PackData of nothing is a bare header, so count 0 with an empty table loads and adds
         // nothing.
         f.count = 0;
         f.body = PackData({});
       },
       "", false, u"载入成功", 0},
      {"a second header separator ends the body", [](Fixture& f) { f.afterBody = Cat({kHeaderSep, B("ignored")}); },
       "", false, u"载入成功", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture fixture;
    row.change(fixture);
    ResourcePack pack = PackOf({{"kept", B("k"), ".k"}});
    EXPECT_EQ(pack.Load(fixture.Build(), row.password, row.passwordIsHash), Cp(row.expected));
    // Asserting the count keeps the per-entry checks from reading index 2 when nothing was added.
    ASSERT_EQ(pack.Count(), 1 + row.added);
    EXPECT_EQ(pack.GetNameAt(1), "kept");
    EXPECT_EQ(pack.GetDataAt(1), B("k"));
    if (row.added == 1) {
      EXPECT_EQ(pack.GetNameAt(2), "n");
      EXPECT_EQ(pack.GetDataAt(2), B("abc"));
      EXPECT_EQ(pack.GetTypeAt(2), ".png");
    }
  }
}

TEST(ResourcePackLoad, FieldsBeyondTheThirdAreIgnoredAndMissingOnesAreEmpty) {
  Fixture fixture;
  fixture.count = 3;
  // A fourth field is dropped, an entry with two fields gets an empty type, and one with only a
  // name gets empty data and type. Three entries match the count of 3.
  fixture.body = PackData(Cat({B("a"), kFieldSep, B("1"), kFieldSep, B(".png"), kFieldSep, B("extra"), kEntrySep,
                               B("b"), kFieldSep, B("2"), kEntrySep,  //
                               B("c"), kEntrySep}));
  ResourcePack pack;
  ASSERT_EQ(pack.Load(fixture.Build()), Cp(u"载入成功"));
  ExpectEntries(pack, {{"a", B("1"), ".png"}, {"b", B("2"), ""}, {"c", {}, ""}});
}

TEST(ResourcePackPassword, SaveAndQueryProtectedPacks) {
  ResourcePack pack = PackOf({{"a", B("abc"), ".png"}});
  Bytes open = SavedBytes(pack);
  Bytes locked = SavedBytes(pack, "secret");
  std::string hash = ResourcePack::HashPassword("secret");

  // A protected file ends with the 18-byte password marker, the 17-byte set flag and the
  // 64-character hash.
  EXPECT_EQ(Bytes(locked.end() - 64 - 17 - 18, locked.end()), Cat({kPasswordMarker, kPasswordSet, B(hash)}));
  EXPECT_FALSE(ResourcePack::HasPassword(open));
  EXPECT_TRUE(ResourcePack::HasPassword(locked));
  EXPECT_EQ(ResourcePack::GetPasswordHash(open), "");
  EXPECT_EQ(ResourcePack::GetPasswordHash(locked), hash);
  EXPECT_TRUE(ResourcePack::CheckPassword(locked, "secret"));
  EXPECT_FALSE(ResourcePack::CheckPassword(locked, "Secret"));
  // An open pack fails the check even for the empty password.
  EXPECT_FALSE(ResourcePack::CheckPassword(open, ""));

  // A hash given as such is stored unchanged and opens with its password.
  std::string other = ResourcePack::HashPassword("other");
  // With passwordIsHash set, the given text is stored as the hash unchanged, and a later Load
  // hashes the plain password "other" to match it.
  Bytes byHash = SavedBytes(pack, other, true);
  EXPECT_EQ(ResourcePack::GetPasswordHash(byHash), other);
  ResourcePack loaded;
  EXPECT_EQ(loaded.Load(byHash, "other"), Cp(u"载入成功"));

  // Cut-short hash: still marked as protected, but nothing matches it.
  Bytes cut(locked.begin(), locked.end() - 1);
  EXPECT_TRUE(ResourcePack::HasPassword(cut));
  EXPECT_EQ(ResourcePack::GetPasswordHash(cut), "");
  EXPECT_FALSE(ResourcePack::CheckPassword(cut, "secret"));
}

TEST_F(ResourcePackFiles, SaveAppliesThePackSuffixRule) {
  // ".cdb" is appended unless the name's last three characters are c, d and b in any case. The dot
  // is not required, so "nodotcdb" is kept as given while "db" gets the suffix.
  struct Row {
    std::string given;
    std::string written;
  } rows[] = {
      {"plain", "plain.cdb"},
      {"upper.CDB", "upper.CDB"},
      {"lower.cdb", "lower.cdb"},
      {"mixed.cDb", "mixed.cDb"},
      {"nodotcdb", "nodotcdb"},
      {"other.cdx", "other.cdx.cdb"},
      {"db", "db.cdb"},
      // B0 63 is one double-byte character: its second byte is not a 'c'.
      {"x\xB0" "cdb", "x\xB0" "cdb.cdb"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.given);
    ResourcePack pack = PackOf({{"a", B("abc"), ".png"}});
    ASSERT_TRUE(pack.Save(PathOf(row.given)));
    std::optional<Bytes> written = ReadWholeFile(PathOf(row.written));
    ASSERT_TRUE(written.has_value());
    ResourcePack loaded;
    EXPECT_EQ(loaded.Load(*written), Cp(u"载入成功"));
    if (row.given != row.written) {
      // When a suffix was added, nothing may be written under the given name.
      EXPECT_FALSE(Exists(row.given));
    }
  }
}

TEST_F(ResourcePackFiles, SaveReplacesTheFileAndClearsUnlessKeepEntries) {
  ResourcePack pack = PackOf({{"a", B("abc"), ".png"}, {"b", B("de"), ".gif"}});
  // With keepEntries true the entries stay after saving. The plain Save below clears them, and the
  // file holds the one entry left at that moment.
  ASSERT_TRUE(pack.Save(PathOf("p.cdb"), "", true));
  EXPECT_EQ(pack.Count(), 2);
  pack.RemoveAt(2);
  ASSERT_TRUE(pack.Save(PathOf("p.cdb")));
  EXPECT_EQ(pack.Count(), 0);
  EXPECT_EQ(pack.NameList(), "");

  std::optional<Bytes> file = ReadWholeFile(PathOf("p.cdb"));
  ASSERT_TRUE(file.has_value());
  ResourcePack loaded;
  ASSERT_EQ(loaded.Load(*file), Cp(u"载入成功"));
  ExpectEntries(loaded, {{"a", B("abc"), ".png"}});

  // A failed write is reported, and the entries are cleared all the same.
  ResourcePack unwritable = PackOf({{"a", B("abc"), ".png"}});
  // Writing into a folder that does not exist fails, yet the entries are still cleared.
  EXPECT_FALSE(unwritable.Save(PathOf("missing-folder/p")));
  EXPECT_EQ(unwritable.Count(), 0);
}

TEST_F(ResourcePackFiles, SaveRefusesWhatCannotBeReadBack) {
  struct Row {
    const char* name;
    Entry entry;
    std::string password;
    bool passwordIsHash;
  } rows[] = {
      {"field separator in a name", {ToText(Cat({B("a"), kFieldSep})), B("d"), ".png"}, "", false},
      {"entry separator in data", {"a", Cat({B("d"), kEntrySep, B("e")}), ".png"}, "", false},
      {"field separator at the end of data", {"a", Cat({B("d"), kFieldSep}), ".png"}, "", false},
      {"entry separator as a type", {"a", B("d"), ToText(kEntrySep)}, "", false},
      {"hash text too short", {"a", B("d"), ".png"}, "0123", true},
      {"hash text too long", {"a", B("d"), ".png"}, std::string(65, 'A'), true},
  };
  // Each row gives a field that holds a separator, or hash text that is not 64 characters while
  // passwordIsHash is set. Both SaveBytes and Save must refuse before anything is written.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResourcePack pack = PackOf({{"ok", B("fine"), ".png"}, row.entry});
    EXPECT_FALSE(pack.SaveBytes(row.password, row.passwordIsHash).has_value());
    // keepEntries is false here, yet the entries stay, because a refusal happens before writing,
    // unlike the failed write above.
    EXPECT_FALSE(pack.Save(PathOf("refused.cdb"), row.password, false, row.passwordIsHash));
    EXPECT_FALSE(Exists("refused.cdb"));
    // Nothing was written, so nothing is thrown away.
    ExpectEntries(pack, {{"ok", B("fine"), ".png"}, row.entry});
  }
}

// ---------------------------------------------------------------------------------------------- editing

TEST_F(ResourcePackWithUi, CreateAsksBeforeDroppingEntries) {
  ResourcePack empty;
  // A pack with no entries is recreated without asking.
  EXPECT_TRUE(empty.Create());
  EXPECT_TRUE(ui.shown.empty());

  ResourcePack pack = PackOf({{"a", B("abc"), ".png"}});
  ui.answer = box::kAnswerCancel;
  // A pack that holds entries asks with an OK/Cancel question and no owner; Cancel returns false
  // and keeps them.
  EXPECT_FALSE(pack.Create());
  EXPECT_EQ(pack.Count(), 1);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, Cp(u"尚有未保存的数据，创建会清除原有数据。确认操作吗？"));
  EXPECT_EQ(ui.shown[0].caption, Cp(u"[CDB]-创建"));
  EXPECT_EQ(ui.shown[0].style, box::kOkCancel | box::kIconQuestion);
  EXPECT_EQ(ui.shown[0].owner, nullptr);

  ui.answer = box::kAnswerOk;
  // OK clears the entries and returns true.
  EXPECT_TRUE(pack.Create());
  EXPECT_EQ(pack.Count(), 0);
  EXPECT_EQ(pack.NameList(), "");
}

TEST_F(ResourcePackWithUi, JoinItemsAndNameList) {
  // The separator follows every item, the last included, and pending messages are dispatched
  // between items: 3 items give 2 dispatches. An empty list gives nothing, and an empty separator
  // gives plain concatenation.
  EXPECT_EQ(ResourcePack::JoinItems({B("a"), B(""), B("bc")}, AsBytes("--")), B("a----bc--"));
  EXPECT_EQ(ui.dispatches, 2);  // once between each two items
  EXPECT_TRUE(ResourcePack::JoinItems({}, AsBytes(",")).empty());
  EXPECT_EQ(ResourcePack::JoinItems({B("a"), B("b")}, {}), B("ab"));

  EXPECT_EQ(ResourcePack().NameList(), "");
  EXPECT_EQ(PackOf({{"a", {}, ""}, {"b", {}, ""}, {"c", {}, ""}}).NameList(), "a,b,c,");
  // A single empty name still gives its comma.
  EXPECT_EQ(PackOf({{"", {}, ""}}).NameList(), ",");
}

TEST(ResourcePackEdit, RemoveKeepsTheListsInStep) {
  ResourcePack pack = PackOf({{"a", B("1"), ".png"}, {"b", B("2"), ".gif"}, {"a", B("3"), ".bmp"}});
  // RemoveByName returns -1 when no name matches exactly, case included. Otherwise it removes the
  // first match and returns the count left, here 3 to 2.
  EXPECT_EQ(pack.RemoveByName("missing"), -1);
  EXPECT_EQ(pack.RemoveByName("A"), -1);
  EXPECT_EQ(pack.Count(), 3);

  EXPECT_EQ(pack.RemoveByName("a"), 2);  // the first "a" only
  ExpectEntries(pack, {{"b", B("2"), ".gif"}, {"a", B("3"), ".bmp"}});

  // An index outside 1..Count changes nothing and returns the current count.
  for (int outside : {0, -1, 3}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(pack.RemoveAt(outside), 2);
  }
  ExpectEntries(pack, {{"b", B("2"), ".gif"}, {"a", B("3"), ".bmp"}});

  EXPECT_EQ(pack.RemoveAt(1), 1);
  ExpectEntries(pack, {{"a", B("3"), ".bmp"}});
  pack.Clear();
  EXPECT_EQ(pack.Count(), 0);
  // Add returns the new count.
  EXPECT_EQ(pack.Add("z", B("9"), ".png"), 1);
}

TEST(ResourcePackEdit, SettersReplaceOneFieldOfOneEntry) {
  ResourcePack pack = PackOf({{"a", B("1"), ".png"}, {"b", B("2"), ".gif"}});
  // Each setter changes one field of one entry by its 1-based index, and lookups by name see the
  // new name at once.
  pack.SetNameAt(2, "c");
  pack.SetDataAt(2, B("33"));
  pack.SetTypeAt(2, ".bmp");
  ExpectEntries(pack, {{"a", B("1"), ".png"}, {"c", B("33"), ".bmp"}});
  EXPECT_EQ(pack.FindData("c"), B("33"));
  EXPECT_TRUE(pack.FindData("b").empty());

  // Outside 1..Count: no effect and empty results.
  for (int outside : {0, 3, -5}) {
    SCOPED_TRACE(outside);
    pack.SetNameAt(outside, "x");
    pack.SetDataAt(outside, B("x"));
    pack.SetTypeAt(outside, "x");
    EXPECT_EQ(pack.GetNameAt(outside), "");
    EXPECT_TRUE(pack.GetDataAt(outside).empty());
    EXPECT_EQ(pack.GetTypeAt(outside), "");
  }
  ExpectEntries(pack, {{"a", B("1"), ".png"}, {"c", B("33"), ".bmp"}});
}

}  // namespace
}  // namespace tvl
