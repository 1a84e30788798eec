// A picture extended from a smaller image: the image unscaled at the top-left, its last 100 pixels on the right
// and at the bottom fading into its average colour, which fills the rest.

#include "picture_fixture.h"

#include "ui/controls/picture/extend_image.h"

#include <gtest/gtest.h>

namespace tvl::test {
namespace {

TEST_F(PictureTest, ExtendedPictureFadesIntoItsAverageColour) {
  // 200 × 150: half-transparent red in the corner that no fade reaches, green where the fades run. GDI+ reduces
  // the picture to one pixel by its own rules; the checks below hold whatever colour that gives, as long as it
  // is not green.
  const Bytes image = Png(200, 150, [](int x, int y) { return x < 100 && y < 50 ? 0x80FF0000u : kGreen; });
  Picture picture;
  picture.create({.placement = {root, 0, 0, 400, 300}, .imageBytes = image,
                  .extend = 1});
  ASSERT_NE(picture.imageObject(), nullptr);
  EXPECT_EQ(ImageWidth(picture.imageObject()), 400);
  EXPECT_EQ(ImageHeight(picture.imageObject()), 300);

  const Pixels pixels = foreground();
  const std::uint32_t average = pixels.at(300, 250);
  EXPECT_EQ(average >> 24, 0xFFu) << "the average colour is opaque";
  ASSERT_FALSE(Near(average, kGreen, 40)) << "average " << Hex(average);
  EXPECT_EQ(pixels.at(390, 20), average);
  EXPECT_EQ(pixels.at(20, 290), average);

  const struct {
    int x;
    int y;
    std::uint32_t colour;
  } samples[] = {
      {5, 5, Mix(average, kRed, 128 / 255.0)},  // outside both fades, over the average colour
      {100, 20, kGreen},                      // where the right fade starts
      {150, 20, Mix(kGreen, average, 0.5)},   // halfway
      {199, 20, average},                     // the last column
      {20, 100, Mix(kGreen, average, 0.5)},   // halfway down the bottom fade
      {20, 149, average},                     // the last row
  };
  for (const auto& s : samples) {
    EXPECT_PRED3(Near, pixels.at(s.x, s.y), s.colour, 6) << "at " << s.x << ", " << s.y;
  }
}

TEST(ExtendImage, RefusesUndecodableBytesAndEmptySizes) {
  const Bytes image = SolidPng(4, 4, kRed);
  EXPECT_FALSE(ExtendImage(10, 10, ToBytes("not an image")));
  EXPECT_FALSE(ExtendImage(0, 10, image));
  EXPECT_FALSE(ExtendImage(10, -1, image));
  EXPECT_TRUE(ExtendImage(10, 10, image));
}

}  // namespace
}  // namespace tvl::test
