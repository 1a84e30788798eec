#include "installer/core/window_placement.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(WindowPlacement, CentredAcrossTheOwnerTenBelowItsTopAndKeptInTheWorkArea) {
  const ScreenRect screen{0, 0, 1024, 738};  // a taskbar of 30 pixels below
  struct Row {
    const char* what;
    ScreenRect owner;
    ScreenRect workArea;
    ScreenPoint place;
  } rows[] = {
      {"page in the middle (half a pixel to the left)", {212, 150, 812, 550}, screen, {293, 160}},
      {"page at the left edge", {-300, 100, 300, 500}, screen, {0, 110}},
      {"page at the right edge", {800, 100, 1400, 500}, screen, {1024 - 437, 110}},
      {"page low on the screen", {212, 600, 812, 1000}, screen, {293, 738 - 333}},
      {"page above the screen", {212, -200, 812, 200}, screen, {293, 0}},
      {"second monitor to the left", {-1500, 100, -900, 500}, {-1920, 0, 0, 1050}, {-1418, 110}},
      {"work area smaller than the window", {0, 0, 600, 400}, {0, 0, 400, 300}, {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScreenPoint place = PlaceOverOwner(row.owner, 437, 333, 10, row.workArea);
    EXPECT_EQ(place.x, row.place.x);
    EXPECT_EQ(place.y, row.place.y);
  }
}

}  // namespace
}  // namespace tvl
