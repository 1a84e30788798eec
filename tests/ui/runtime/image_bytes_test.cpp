#include "ui/runtime/image_bytes.h"

#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace tvl::test {
namespace {

TEST(ImageFromBytes, DecodesAPngAtItsSizeAndReleasesItOnce) {
  GdipBitmap source = PatternBitmap(37, 23, [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * y); });
  Bytes png = EncodePng(source.get());
  ASSERT_FALSE(png.empty());
  const std::size_t listed = LoadedImageCount();

  Gdiplus::GpImage* image = ImageFromBytes(png);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(ImageWidth(image), 37);
  EXPECT_EQ(ImageHeight(image), 23);
  EXPECT_EQ(LoadedImageCount(), listed + 1);

  EXPECT_TRUE(ReleaseImage(image));
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(LoadedImageCount(), listed);
  EXPECT_FALSE(ReleaseImage(image));
}

TEST(ImageFromBytes, RefusesEmptyAndUndecodableBytesWithoutListingThem) {
  const std::size_t listed = LoadedImageCount();
  EXPECT_EQ(ImageFromBytes({}), nullptr);
  EXPECT_EQ(ImageFromBytes(AsBytes("not an image at all, just text")), nullptr);
  Bytes truncatedSignature = {0x89, 'P', 'N', 'G'};
  EXPECT_EQ(ImageFromBytes(truncatedSignature), nullptr);
  EXPECT_EQ(LoadedImageCount(), listed);
}

TEST(ReleaseImage, DisposesImagesThatWereNeverListed) {
  const std::size_t listed = LoadedImageCount();
  Gdiplus::GpBitmap* bitmap = CreateBitmap(4, 4).release();
  EXPECT_TRUE(ReleaseImage(bitmap));
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(LoadedImageCount(), listed);
}

}  // namespace
}  // namespace tvl::test
