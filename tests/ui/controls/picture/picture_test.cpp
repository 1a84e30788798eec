// Still pictures in a real bound window: how each kind of drawing lands in the foreground bitmap, what the
// setters repaint, mouse events turned into callbacks and notifications, failures and the lifecycle.

#include "picture_fixture.h"

#include "ui/controls/picture/image_encoder.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/image_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvl::test {
namespace {

// Where the pictures go in the window (the fixture's own kLeft and kTop place the window itself).
constexpr int kAtX = 20;
constexpr int kAtY = 30;

// 20 × 10: red columns 0..3, blue 4..15, yellow 16..19.
Bytes ThreeBands() {
  // For x < 4 the pixel is red, for x < 16 blue, and otherwise yellow. Every row is the same.
  return Png(20, 10, [](int x, int) { return x < 4 ? kRed : x < 16 ? kBlue : kYellow; });
}

// An expected colour at a point in element coordinates. The tests add kAtX and kAtY to reach the
// window pixel.
struct Sample {
  int x;  // in the element
  int y;
  std::uint32_t colour;
};

// Traces on the 60-wide element. Stretch triples each column, so red spans 0..11, blue 12..47 and
// yellow 48..59. Natural size draws the image once, unscaled, at the top-left. Tile repeats it
// every 20 pixels, so x 22 reads column 2. Nine-slice with 4-pixel margins keeps red at 0..3 and
// yellow at 56..59, and stretches the 12 blue columns over 4..55.
TEST_F(PictureTest, DrawsTheImageByEachModeAndByNineSliceMargins) {
  struct Row {
    const char* name;
    ImageMode mode;
    FloatMargins margins;
    std::vector<Sample> samples;
  };
  // The element is 60 × 30, three times the image's width.
  const Row rows[] = {
      {"stretch", ImageMode::Stretch, {}, {{8, 15, kRed}, {30, 15, kBlue}, {52, 15, kYellow}}},
      {"natural size", ImageMode::Natural, {}, {{2, 2, kRed}, {8, 2, kBlue}, {18, 2, kYellow}}},
      {"tile", ImageMode::Tile, {}, {{22, 2, kRed}, {28, 2, kBlue}, {38, 12, kYellow}}},
      {"nine-slice",
       ImageMode::Stretch,
       {4, 0, 4, 0},
       {{2, 15, kRed}, {8, 15, kBlue}, {45, 15, kBlue}, {58, 15, kYellow}}},
  };
  const Bytes image = ThreeBands();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Picture picture;
    ASSERT_NE(picture.create({.placement = {root, kAtX, kAtY, 60, 30},
                              .imageBytes = image, .margins = row.margins, .imageMode = static_cast<int>(row.mode),
                              .fillColour = kGreen}),
              0);
    const Pixels pixels = foreground();
    for (const Sample& s : row.samples) {
      // A tolerance of 8 absorbs filtering where scaled bands meet.
      EXPECT_PRED3(Near, pixels.at(kAtX + s.x, kAtY + s.y), s.colour, 8) << "at " << s.x << ", " << s.y;
    }
  }
}

// The rows trace the setter's clamping: 300 is stored as 255 and -5 as 0, and 0 leaves only the
// blue fill. With no opacity given the stored value is 256, a value the setter itself never
// stores.
TEST_F(PictureTest, OpacityIsClampedAndBlendsTheImageOverTheFillColour) {
  // Left half transparent, right half red: the fill colour shows through the left half at every opacity.
  const Bytes image = Png(20, 20, [](int x, int) { return x < 10 ? 0x00000000u : kRed; });
  struct Row {
    const char* name;
    std::optional<int> atCreation;
    std::optional<int> set;
    int stored;
    std::uint32_t right;
  };
  const Row rows[] = {
      {"none given", std::nullopt, std::nullopt, 256, kRed},
      {"given at creation", 128, std::nullopt, 128, Mix(kBlue, kRed, 128 / 255.0)},
      {"set above the range", std::nullopt, 300, 255, kRed},
      {"set below the range", std::nullopt, -5, 0, kBlue},
      {"set in the range", 40, 128, 128, Mix(kBlue, kRed, 128 / 255.0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Picture picture;
    // The 20 × 20 image is stretched to 40 × 40, so its transparent columns cover x 0..19 and its
    // red columns cover x 20..39 of the element.
    picture.create({.placement = {root, kAtX, kAtY, 40, 40}, .imageBytes = image,
                    .fillColour = kBlue, .opacity = row.atCreation});
    // When both an opacity at creation and a setter call are given, the setter wins: 40 becomes
    // 128.
    if (row.set) picture.setOpacity(*row.set);
    EXPECT_EQ(picture.opacity(), row.stored);
    const Pixels pixels = foreground();
    EXPECT_PRED3(Near, pixels.at(kAtX + 10, kAtY + 20), kBlue, 2);
    // The red half at opacity 128 over the blue fill is blue × (1 − 128/255) + red × 128/255 per
    // channel.
    EXPECT_PRED3(Near, pixels.at(kAtX + 30, kAtY + 20), row.right, 3);
  }
}

// Every check follows its setter directly with no message pumping, so each setter must repaint the
// window by itself.
TEST_F(PictureTest, ModeClipAndFillRepaintTheSameImageAtOnce) {
  Picture picture;
  picture.create({.placement = {root, kAtX, kAtY, 60, 30}, .imageBytes = ThreeBands(),
                  .fillColour = kGreen});
  // In the default stretch mode, x 22 maps to image column 7, which is blue.
  ASSERT_PRED3(Near, pixel(kAtX + 22, kAtY + 2), kBlue, 8);

  picture.setImageMode(static_cast<int>(ImageMode::Tile));
  // In tile mode, x 22 reads column 2, which is red.
  EXPECT_PRED3(Near, pixel(kAtX + 22, kAtY + 2), kRed, 2);

  // With clipping on, only the 10 × 10 corner is drawn, and x 22 shows the green fill. A second
  // argument of 0 turns clipping off again.
  picture.setClip({0, 0, 10, 10}, 1);
  EXPECT_PRED3(Near, pixel(kAtX + 2, kAtY + 2), kRed, 2);
  EXPECT_PRED3(Near, pixel(kAtX + 22, kAtY + 2), kGreen, 2);
  picture.setClip({0, 0, 10, 10}, 0);
  EXPECT_PRED3(Near, pixel(kAtX + 22, kAtY + 2), kRed, 2);

  // The decoded PNG is 32-bit, so the fill lands in it; half-transparent yellow over the image's red.
  picture.fill(0x80FFFF00);
  EXPECT_PRED3(Near, pixel(kAtX + 2, kAtY + 2), Mix(kRed, kYellow, 128 / 255.0), 3);

  // Without an image the fill makes one of the element's size.
  Picture empty;
  // With no image, the placement alone gives the element its 30 × 20 size.
  empty.create({.placement = {root, 200, 30, 30, 20}});
  ASSERT_EQ(empty.imageObject(), nullptr);
  empty.fill(kBlue);
  ASSERT_NE(empty.imageObject(), nullptr);
  EXPECT_EQ(ImageWidth(empty.imageObject()), 30);
  EXPECT_PRED3(Near, pixel(200 + 15, 30 + 10), kBlue, 2);
}

TEST_F(PictureTest, SetImageWithTheStoredBytesChangesNothing) {
  // Red on the left, blue on the right: stretched to 40 × 40 the point (15, 5) is red, at natural size blue.
  const Bytes halves = Png(20, 20, [](int x, int) { return x < 10 ? kRed : kBlue; });
  Picture picture;
  picture.create({.placement = {root, kAtX, kAtY, 40, 40}, .imageBytes = halves});
  Gdiplus::GpImage* first = picture.imageObject();
  const std::size_t loaded = LoadedImageCount();

  // Bytes equal to the stored ones make the whole call a no-op: the image object, the loaded count
  // and the mode all stay as they were.
  picture.setImage(halves, static_cast<int>(ImageMode::Natural));
  EXPECT_EQ(picture.imageObject(), first);
  EXPECT_EQ(LoadedImageCount(), loaded);
  EXPECT_PRED3(Near, pixel(kAtX + 15, kAtY + 5), kRed, 2) << "the natural mode must not have been applied";

  // New bytes replace the image and apply the natural mode at the same time.
  picture.setImage(SolidPng(20, 20, kGreen), static_cast<int>(ImageMode::Natural));
  EXPECT_NE(picture.imageObject(), first);
  EXPECT_EQ(LoadedImageCount(), loaded) << "the replaced image is released";
  EXPECT_PRED3(Near, pixel(kAtX + 15, kAtY + 5), kGreen, 2);
}

TEST_F(PictureTest, UndecodableBytesGiveAnElementWithoutImage) {
  const Bytes text = ToBytes("no image here");
  const std::size_t loaded = LoadedImageCount();
  struct Row {
    const char* name;
    int animate;
    int extend;
  };
  // The bytes fail to decode on all three paths: still, animated and extended.
  for (const Row& row : {Row{"still", 0, 0}, Row{"animated", 1, 0}, Row{"extended", 0, 1}}) {
    SCOPED_TRACE(row.name);
    Picture picture;
    const int id = picture.create({.placement = {root, kAtX, kAtY, 40, 40},
                                   .imageBytes = text, .fillColour = kGreen, .animate = row.animate,
                                   .extend = row.extend});
    // The element is still created even though the image could not be decoded.
    ASSERT_NE(id, 0);
    EXPECT_EQ(picture.animating(), 0);
    EXPECT_EQ(picture.imageObject(), nullptr);
    EXPECT_EQ(FindElementRecord(id)->image, nullptr);
    // The bytes are kept exactly as given, although no image was loaded from them.
    EXPECT_EQ(picture.imageBytes(), text);
    EXPECT_EQ(LoadedImageCount(), loaded);
    EXPECT_EQ(pixel(kAtX + 20, kAtY + 20), kGreen);
  }
}

// The expected list shows the order of calls for each message. For button and move messages the
// mouse callback runs before the notification. The state callback only reports entering, leaving
// and left-button changes. On left up it is told 4 while state() stays 2.
TEST_F(PictureTest, MouseEventsGiveStateMouseCallbacksAndNotifications) {
  struct Call {
    char from;  // 's' state callback, 'm' mouse callback, 'n' window notification
    int a, b, c, d;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  auto recorder = [&calls](char from) {
    return MakeBoundCallable(4, [&calls, from](const CallArguments& a) {
      calls.push_back({from, a[0], a[1], a[2], a[3]});
      return 0;
    });
  };
  Picture picture;
  const int id = picture.create({.placement = {root, kAtX, kAtY, 60, 40},
                                 .imageBytes = SolidPng(4, 4, kRed)});
  picture.setStateCallback(recorder('s'));
  picture.setMouseCallback(recorder('m'));
  // Codes 2..8 match the event numbers the mouse callback reports, from left down to move.
  for (int code = 2; code <= 8; ++code) AddNotificationHandler(code, hwnd(), recorder('n'));

  send(WM_MOUSEMOVE, MK_SHIFT, At(kAtX + 10, kAtY + 10));
  EXPECT_EQ(picture.state(), 1);
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(kAtX + 11, kAtY + 12));
  EXPECT_EQ(picture.state(), 2);
  send(WM_LBUTTONUP, 0, At(kAtX + 12, kAtY + 13));
  EXPECT_EQ(picture.state(), 2) << "a release leaves the state as it is";
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, At(kAtX + 13, kAtY + 14));
  send(WM_RBUTTONDOWN, MK_RBUTTON, At(kAtX + 14, kAtY + 15));
  send(WM_RBUTTONUP, 0, At(kAtX + 15, kAtY + 16));
  send(WM_RBUTTONDBLCLK, MK_RBUTTON, At(kAtX + 16, kAtY + 17));
  // The point (2, 2) lies outside the element at (20, 30), so this move produces the leave.
  send(WM_MOUSEMOVE, 0, At(2, 2));
  EXPECT_EQ(picture.state(), 0);

  const std::vector<Call> expected = {
      {'s', id, 1, 3, 0},                          // enter
      {'m', id, 8, Packed(10, 10), 0},             // move
      {'n', id, 8, 3, Packed(10, 10)},
      {'m', id, 2, Packed(11, 12), id},            // left down
      {'s', id, 2, 3, id},
      {'n', id, 2, 3, Packed(11, 12)},
      {'m', id, 3, 3, id},                         // left up: pressed element first
      {'s', id, 4, 3, id},
      {'n', id, 3, 3, Packed(12, 13)},
      {'m', id, 4, 3, MK_LBUTTON},                 // left double click
      {'n', id, 4, 3, Packed(13, 14)},
      {'m', id, 5, 3, Packed(14, 15)},             // right down
      {'n', id, 5, 3, id},
      {'m', id, 6, 3, 0},                          // right up
      {'n', id, 6, 3, Packed(15, 16)},
      {'m', id, 7, 3, MK_RBUTTON},                 // right double click
      {'n', id, 7, 3, Packed(16, 17)},
      {'s', id, 0, 3, 0},                          // leave
  };
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Call& c = calls[i];
    EXPECT_EQ(c, expected[i]) << "call " << i << ": " << c.from << " " << c.a << " " << c.b << " " << c.c << " "
                              << c.d;
  }
}

TEST_F(PictureTest, CreatesOnceDestroysCleanlyAndCreatesAgain) {
  const std::size_t loaded = LoadedImageCount();
  Picture picture;
  // Without width and height the element takes the image's size.
  const int id = picture.create({.placement = {root, kAtX, kAtY}, .imageBytes = SolidPng(24, 16, kRed)});
  ASSERT_NE(id, 0);
  EXPECT_EQ(picture.width(), 24);
  EXPECT_EQ(picture.height(), 16);
  // A second create on a live picture returns the same id and loads nothing new. The red image
  // still shows.
  EXPECT_EQ(picture.create({.placement = {root, 0, 0}, .imageBytes = SolidPng(4, 4, kBlue)}), id);
  EXPECT_PRED3(Near, pixel(kAtX + 20, kAtY + 10), kRed, 2);

  picture.destroy();
  EXPECT_EQ(picture.elementId(), 0);
  // After destroy the spot is fully transparent, because the picture drew the only pixels there.
  EXPECT_EQ(pixel(kAtX + 20, kAtY + 10), kNothing);
  EXPECT_EQ(LoadedImageCount(), loaded);
  const Element* record = FindElementRecord(id);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->image, nullptr);
  EXPECT_EQ(record->imageAttributes, nullptr);
  EXPECT_TRUE(picture.imageBytes().empty());
  EXPECT_EQ(picture.left(), -1);
  EXPECT_EQ(picture.width(5), -1);
  EXPECT_FALSE(picture.visible());
  // destroy resets opacity to the value reported when none is given.
  EXPECT_EQ(picture.opacity(), 256);

  // The record stays in the table until the window goes; it no longer reaches the picture.
  SetVisible(id, 1);
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(kAtX + 1, kAtY + 1));
  EXPECT_EQ(picture.state(), 0);

  const int again = picture.create({.placement = {root, 100, kAtY}, .imageBytes = SolidPng(8, 8, kBlue)});
  EXPECT_NE(again, id);
  EXPECT_PRED3(Near, pixel(104, kAtY + 4), kBlue, 2);
  // create on a live picture returns its id before the placement is looked at.
  EXPECT_EQ(picture.create({.placement = {42}}), again);

  Picture orphan;
  // Parent 42 is not an element, so create fails with 0 and keeps no image. The single extra
  // loaded image belongs to again.
  EXPECT_EQ(orphan.create({.placement = {42}, .imageBytes = SolidPng(8, 8, kBlue)}), 0);
  EXPECT_EQ(orphan.imageObject(), nullptr);
  EXPECT_EQ(LoadedImageCount(), loaded + 1);
}

TEST_F(PictureTest, ImageObjectOfTheCallerIsShownAndLeftToTheCaller) {
  const std::size_t loaded = LoadedImageCount();
  GdipBitmap own = PatternBitmap(10, 10, [](int, int) { return kGreen; });
  {
    Picture picture;
    picture.create({.placement = {root, kAtX, kAtY, 20, 20},
                    .imageBytes = SolidPng(10, 10, kRed)});
    // The picture releases its own decoded image, but keeps only a pointer to the caller's bitmap.
    picture.setImageObject(own.get());
    EXPECT_EQ(picture.imageObject(), own.get());
    EXPECT_EQ(LoadedImageCount(), loaded) << "the picture's own image is released";
    EXPECT_PRED3(Near, pixel(kAtX + 15, kAtY + 15), kGreen, 2);
  }
  // Still the caller's to use after the picture is gone.
  GdipBitmap copy = CloneArea(own.get(), {0, 0, 10, 10});
  EXPECT_EQ(ReadPixels(copy.get()).at(5, 5), kGreen);
}

TEST_F(PictureTest, EncodesTheShownImage) {
  Picture picture;
  // With no image there is nothing to encode, and the result is empty.
  EXPECT_TRUE(picture.encodeImage().empty());
  picture.create({.placement = {root, kAtX, kAtY}, .imageBytes = ThreeBands()});
  const Bytes png = picture.encodeImage();
  ASSERT_GT(png.size(), 8u);
  // PNG data begins with the bytes \x89 P N G, so byte 1 is 'P'.
  EXPECT_EQ(png[1], 'P');
  Gdiplus::GpImage* decoded = ImageFromBytes(png);
  ASSERT_NE(decoded, nullptr);
  GdipBitmap copy = CloneArea(static_cast<Gdiplus::GpBitmap*>(decoded), {0, 0, 20, 10});
  // Column 18 is in the yellow band, which shows the encoded pixels round-trip unchanged.
  EXPECT_EQ(ReadPixels(copy.get()).at(18, 5), kYellow);
  ReleaseImage(decoded);

  // An id that matches no installed encoder gives empty bytes instead of a failure.
  const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_TRUE(picture.encodeImage(unknown).empty());
}

}  // namespace
}  // namespace tvl::test
