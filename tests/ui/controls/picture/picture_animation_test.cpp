// Animated pictures: GIF frames played by a real window timer through the message loop, the timer period the
// GIF's delays give, pausing and resuming, switching between still and animated, and release with the window.

#include "picture_fixture.h"

#include "ui/controls/picture/window_timer.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/image_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tvl::test {
namespace {

// Where the pictures go in the window (the fixture's own kLeft and kTop place the window itself).
constexpr int kAtX = 20;
constexpr int kAtY = 30;
// Inside the 40 × 40 element but outside the 10 × 10 GIF: only a frame scaled to the element reaches it.
constexpr int kProbeX = kAtX + 35;
constexpr int kProbeY = kAtY + 35;

class PictureAnimationTest : public PictureTest {
 protected:
  int createAnimated(Picture& picture, const Bytes& gif, std::optional<int> interval = std::nullopt,
                     std::optional<int> opacity = std::nullopt) {
    return picture.create({.placement = {root, kAtX, kAtY, 40, 40}, .imageBytes = gif,
                           .fillColour = kBlue, .opacity = opacity, .animate = 1, .frameInterval = interval});
  }
  std::optional<UINT> period(int id) const { return WindowTimerPeriod(hwnd(), static_cast<UINT_PTR>(id)); }
  std::uint32_t probe() const { return pixel(kProbeX, kProbeY); }

  // The colours the probe shows, each time it changes, until count are seen or the bound passes.
  std::vector<std::uint32_t> watch(std::size_t count) const {
    std::vector<std::uint32_t> seen;
    PumpUntil([&] {
      const std::uint32_t now = probe();
      if (seen.empty() || seen.back() != now) seen.push_back(now);
      return seen.size() >= count;
    });
    return seen;
  }
};

TEST_F(PictureAnimationTest, PlaysTheFramesInTurnScaledToTheElement) {
  Picture picture;
  // Frames of 0.2 s: a busy machine is unlikely to stall long enough for a frame to pass unseen.
  const int id = createAnimated(picture, SolidGif(10, 10, {kRed, kGreen, kYellow}, 20));
  ASSERT_EQ(picture.animating(), 1);
  EXPECT_EQ(period(id), 200u);
  // The first advance (to frame 2) came while the element was still hidden, so nothing was drawn yet; the fill
  // colour shows until the first tick draws frame 3.
  EXPECT_EQ(probe(), kBlue);
  EXPECT_EQ(watch(5), (std::vector<std::uint32_t>{kBlue, kYellow, kRed, kGreen, kYellow}));
}

TEST_F(PictureAnimationTest, TheTimerPeriodFollowsTheFirstDelayOrTheGivenInterval) {
  struct Row {
    const char* name;
    std::optional<int> delay;
    std::optional<int> interval;
    UINT period;
  };
  const Row rows[] = {
      {"delay of 5 hundredths", 5, std::nullopt, 50},
      {"delay of 0", 0, std::nullopt, 150},
      {"no delay at all", std::nullopt, std::nullopt, 150},
      {"interval given", 5, 80, 80},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Picture picture;
    const int id = createAnimated(picture, SolidGif(10, 10, {kRed, kGreen}, row.delay), row.interval);
    ASSERT_EQ(picture.animating(), 1);
    EXPECT_EQ(period(id), row.period);
  }
}

TEST_F(PictureAnimationTest, PauseHoldsTheFrameAndResumeUsesTheFallbackPeriod) {
  Picture picture;
  const int id = createAnimated(picture, SolidGif(10, 10, {kRed, kGreen}, 5));
  ASSERT_TRUE(PumpUntil([&] { return probe() != kBlue; }));
  picture.pauseAnimation();
  const std::uint32_t held = probe();
  // Six periods of the running animation.
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(probe(), held);

  picture.resumeAnimation();
  EXPECT_EQ(period(id), 150u) << "resuming does not go back to the GIF's own delay";
  EXPECT_TRUE(PumpUntil([&] { return probe() != held; }));
}

TEST_F(PictureAnimationTest, SwitchesBetweenTheStillImageAndTheAnimation) {
  Picture picture;
  const int id = createAnimated(picture, SolidGif(10, 10, {kRed, kGreen, kYellow}, 20));
  ASSERT_TRUE(PumpUntil([&] { return probe() != kBlue; }));
  const std::size_t loaded = LoadedImageCount();

  EXPECT_EQ(picture.animating(0), 0);
  EXPECT_EQ(probe(), kRed) << "the still image is the GIF's first frame";
  EXPECT_EQ(LoadedImageCount(), loaded) << "the source is released for the still image";
  EXPECT_EQ(FindElementRecord(id)->image, picture.imageObject());
  // The timer keeps running; its ticks change nothing now.
  EXPECT_TRUE(period(id).has_value());
  PumpUntil([] { return false; }, 500);
  EXPECT_EQ(probe(), kRed);

  // A tick already due would run inside the first advance and draw frame 3 as well.
  picture.pauseAnimation();
  EXPECT_EQ(picture.animating(1), 1);
  EXPECT_EQ(probe(), kGreen) << "starting advances to frame 2 and draws it at once";
  EXPECT_EQ(watch(3), (std::vector<std::uint32_t>{kGreen, kYellow, kRed}));

  // Hidden while switching, the element must not keep the still image that the animation released.
  picture.visible(false);
  picture.animating(0);
  picture.animating(1);
  EXPECT_EQ(FindElementRecord(id)->image, picture.imageObject());
}

TEST_F(PictureAnimationTest, OneFrameGifsAndOtherImagesStayStill) {
  struct Row {
    const char* name;
    Bytes image;
  };
  const Row rows[] = {
      {"GIF of one frame", SolidGif(10, 10, {kGreen}, 5)},
      {"PNG", SolidPng(10, 10, kGreen)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Picture picture;
    const int id = createAnimated(picture, row.image);
    EXPECT_EQ(picture.animating(), 0);
    EXPECT_EQ(picture.animating(1), 0);
    EXPECT_FALSE(period(id).has_value());
    EXPECT_EQ(FindElementRecord(id)->image, picture.imageObject());
    EXPECT_EQ(probe(), kGreen);
  }
}

TEST_F(PictureAnimationTest, FramesAreFadedByTheOpacityOnce) {
  Picture picture;
  createAnimated(picture, SolidGif(10, 10, {kRed, kRed}, 5), std::nullopt, 128);
  const std::uint32_t half = Mix(kBlue, kRed, 128 / 255.0);
  EXPECT_TRUE(PumpUntil([&] { return Near(probe(), half, 3); })) << "probe shows " << Hex(probe());
}

// A frame tick dispatches what is queued; a quit request among it stays for the message loop.
TEST_F(PictureAnimationTest, AFrameTickKeepsAQuitRequest) {
  Picture picture;
  createAnimated(picture, SolidGif(10, 10, {kRed, kGreen}, 5));
  ASSERT_TRUE(PumpUntil([&] { return probe() == kRed || probe() == kGreen; }));
  const std::uint32_t before = probe();
  // The tick is taken before the quit is posted: a quit request is returned by a peek whatever its filter.
  MSG tick;
  bool ticked = false;
  for (int waited = 0; !ticked && waited < 5000; waited += 5) {
    ticked = ::PeekMessageW(&tick, hwnd(), WM_TIMER, WM_TIMER, PM_REMOVE) != 0;
    if (!ticked) ::Sleep(5);
  }
  ASSERT_TRUE(ticked);
  ::PostQuitMessage(9);
  ::DispatchMessageW(&tick);

  EXPECT_NE(probe(), before) << "the tick drew the next frame";
  MSG quit;
  ASSERT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 9u);
}

TEST_F(PictureAnimationTest, ClosingTheWindowStopsTheTimerAndReleasesEverything) {
  const std::size_t loaded = LoadedImageCount();
  Picture animated;
  Picture still;
  const int id = createAnimated(animated, SolidGif(10, 10, {kRed, kGreen}, 5));
  still.create({.placement = {root, 100, 100}, .imageBytes = SolidPng(8, 8, kRed)});
  ASSERT_TRUE(period(id).has_value());
  ASSERT_EQ(LoadedImageCount(), loaded + 2);

  HWND closed = hwnd();
  ::DestroyWindow(closed);
  EXPECT_EQ(animated.elementId(), 0);
  EXPECT_EQ(still.elementId(), 0);
  EXPECT_EQ(animated.animating(), 0);
  EXPECT_FALSE(WindowTimerPeriod(closed, static_cast<UINT_PTR>(id)).has_value());
  EXPECT_EQ(LoadedImageCount(), loaded);
}

}  // namespace
}  // namespace tvl::test
