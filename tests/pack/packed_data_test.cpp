/*
 * Tests the packed-data container that PackData writes and TryUnpackData and UnpackData read back.
 * The container is a four-byte tag, the plain length as a little-endian 32-bit value, then a zlib
 * stream at the default level. Helpers build containers with zlib's compress2 and a hand-written
 * header, so the layout and damaged-input checks do not go through the code under test. An
 * allocation probe records the largest single request made while it is alive. It shares two
 * globals with either the sanitizer's malloc hooks or a replacement global operator new, whichever
 * is compiled in.
 */
#include "pack/packed_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include <zlib.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set under clang's feature check or GCC's predefined macro; it decides whether allocations are
// recorded by sanitizer hooks or by the operator new replacement below.
#define TVL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TVL_TEST_ASAN 1
#endif

#if TVL_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// Largest single allocation seen while a probe is active. Under ASan the allocator's hooks report it; elsewhere
// the replaceable operator new below does.
std::size_t largestAllocation = 0;
// Record ignores every request while this is false, so allocations made by the test framework and
// by input set-up are not counted.
bool probing = false;

// Keeps only the maximum: requests of 16, 4096 and 64 bytes leave 4096.
void Record(std::size_t size) {
  if (probing && size > largestAllocation) largestAllocation = size;
}

}  // namespace

#if TVL_TEST_ASAN
namespace {
// Only the requested size matters, because the probe measures the peak single request and not a
// running total, so the free hook records nothing.
void MallocHook(const volatile void*, std::size_t size) { Record(size); }
void FreeHook(const volatile void*) {}
}  // namespace
#else
// Every request reaches Record. A zero-size request still mallocs one byte, because operator new
// must return a distinct non-null pointer where malloc(0) may return null.
void* operator new(std::size_t size) {
  Record(size);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// GCC pairs the free below with the new expressions of the callers and warns; this operator new is malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
// The sized form must also free, because every block came from malloc in the operator new above.
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop
#endif

namespace tvl {
namespace {

// Scoped measurement: the constructor resets the maximum and starts recording, and the destructor
// stops it. The state is global, so two probes must not overlap.
class AllocationProbe {
 public:
  AllocationProbe() {
#if TVL_TEST_ASAN
    // The static local installs the hooks once per process, however many probes are made; the test
    // treats a nonzero return as success.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook) != 0;
    EXPECT_TRUE(installed);
#endif
    largestAllocation = 0;
    probing = true;
  }
  ~AllocationProbe() { probing = false; }
  std::size_t largest() const { return largestAllocation; }
};

Bytes Text(std::string_view text) { return ToBytes(text); }

// An independent zlib stream at the default level, as the container carries it.
Bytes ZlibStream(ByteView plain) {
  // compressBound gives the worst-case output size; compress2 lowers size to the bytes it wrote,
  // and the resize trims the rest.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  Bytes stream(size);
  EXPECT_EQ(compress2(stream.data(), &size, plain.data(), static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION),
            Z_OK);
  stream.resize(size);
  return stream;
}

// Writes the header by hand, so a test can pair any tag or claimed length with any stream,
// including ones PackData would never produce.
Bytes Container(std::uint32_t tag, std::uint32_t length, ByteView stream) {
  Bytes bytes;
  AppendU32Le(bytes, tag);
  AppendU32Le(bytes, length);
  Append(bytes, stream);
  return bytes;
}

// Deterministic bytes from a linear congruential update, keeping the top byte of each state. The
// same seed always gives the same bytes, and the output compresses poorly.
Bytes Pattern(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  std::uint32_t state = seed;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

TEST(PackedData, LayoutIsTagLengthThenDefaultLevelStream) {
  // Empty input gives only the eight header bytes with length 0 and no zlib stream, not a stream
  // of zero bytes.
  EXPECT_EQ(PackData({}), (Bytes{0x0D, 0x0F, 0x3E, 0x03, 0, 0, 0, 0}));

  Bytes success = Text("Success");
  Bytes packed = PackData(success);
  ASSERT_GT(packed.size(), 8u);
  // "Success" has 7 bytes, so the length field reads 07 00 00 00.
  EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 8), (Bytes{0x0D, 0x0F, 0x3E, 0x03, 0x07, 0, 0, 0}));
  EXPECT_EQ(Bytes(packed.begin() + 8, packed.end()), ZlibStream(success));

  // 300000 is 0x000493E0, so the length uses three of its four bytes, and the stream must still
  // equal one-shot compress2 output byte for byte.
  Bytes large(300000, 'x');
  packed = PackData(large);
  ASSERT_GT(packed.size(), 8u);
  EXPECT_EQ(ReadU32Le(packed, 4), 300000u);
  EXPECT_EQ(Bytes(packed.begin() + 8, packed.end()), ZlibStream(large));
}

TEST(PackedData, RoundTrips) {
  struct Row {
    const char* name;
    Bytes plain;
  } rows[] = {
      {"empty", {}},
      {"one byte", {0}},
      {"text", Text("Success")},
      {"holds its own tag", {0x0D, 0x0F, 0x3E, 0x03, 0x0D, 0x0F, 0x3E, 0x03}},
      {"compressible, many output chunks", Bytes(1 << 20, 0xAB)},
      {"incompressible, larger than a chunk", Pattern(200000, 7)},
  };
  // Each row must come back unchanged through both the optional-returning form and the plain form.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes packed = PackData(row.plain);
    std::optional<Bytes> unpacked = TryUnpackData(packed);
    ASSERT_TRUE(unpacked.has_value());
    EXPECT_EQ(*unpacked, row.plain);
    EXPECT_EQ(UnpackData(packed), row.plain);
  }
}

TEST(PackedData, DamagedContainersDoNotUnpack) {
  Bytes plain = Text("Success, with a little more text to compress");
  Bytes stream = ZlibStream(plain);
  auto length = static_cast<std::uint32_t>(plain.size());
  // Dropping 5 bytes removes the 4-byte Adler-32 trailer and one byte of deflate data.
  Bytes cut = Container(kPackedDataTag, length, stream);
  cut.resize(cut.size() - 5);
  Bytes badChecksum = Container(kPackedDataTag, length, stream);
  // Flipping the last byte corrupts only the Adler-32 trailer; the deflate data stays valid, so
  // the reader must verify the checksum.
  badChecksum.back() ^= 0xFF;

  struct Row {
    const char* name;
    Bytes packed;
  } rows[] = {
      {"empty", {}},
      {"shorter than the header", {0x0D, 0x0F, 0x3E, 0x03, 0x07, 0, 0}},
      {"another tag", Container(0x033E0F0E, length, stream)},
      {"tag bytes in big-endian order", Container(0x0D0F3E03, length, stream)},
      {"length but no stream", Container(kPackedDataTag, length, {})},
      {"stream cut short", cut},
      {"checksum damaged", badChecksum},
      {"claims one byte more", Container(kPackedDataTag, length + 1, stream)},
      {"claims one byte less", Container(kPackedDataTag, length - 1, stream)},
      {"claims 4 GiB", Container(kPackedDataTag, 0xFFFFFFFF, stream)},
      {"not a zlib stream", Container(kPackedDataTag, length, Text("definitely not deflate data"))},
  };
  // The length rows show the claimed length must equal the inflated size exactly, in both
  // directions.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both forms must agree: TryUnpackData gives no value and UnpackData gives empty bytes.
    EXPECT_FALSE(TryUnpackData(row.packed).has_value());
    EXPECT_TRUE(UnpackData(row.packed).empty());
  }
}

// Bytes after the end of the zlib stream are not read, as when a pack file follows its body with a
// password section.
TEST(PackedData, BytesAfterTheStreamAreIgnored) {
  Bytes plain = Text("Success");
  Bytes packed = PackData(plain);
  Append(packed, Text("password section and more"));
  EXPECT_EQ(TryUnpackData(packed), plain);

  // Length 0: no stream is read at all.
  Bytes empty = Container(kPackedDataTag, 0, Text("anything"));
  // With length 0 nothing after the header is inflated, so even text that is not zlib data unpacks
  // to an empty value.
  ASSERT_TRUE(TryUnpackData(empty).has_value());
  EXPECT_TRUE(TryUnpackData(empty)->empty());
}

TEST(PackedData, ClaimedLengthIsNotAllocatedOnTrust) {
  Bytes stream = ZlibStream(Text("Success"));
  Bytes absurd = Container(kPackedDataTag, 0xFFFFFFFF, stream);
  // The probe starts after the inputs are built. A 4 GiB claim must fail without any single
  // request reaching 1 MiB, so output may only grow as the stream delivers it.
  AllocationProbe probe;
  EXPECT_FALSE(TryUnpackData(absurd).has_value());
  EXPECT_LT(probe.largest(), std::size_t{1} << 20);
}

}  // namespace
}  // namespace tvl
