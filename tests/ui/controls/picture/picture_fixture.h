#pragma once
// A bound test window for pictures: pixels of its foreground bitmap, encoded test images and the window
// notifications raised for it.

#include "gif_writer.h"
#include "bound_window_fixture.h"
#include "ui_test_support.h"

#include "ui/controls/picture/picture.h"
#include "ui/runtime/window_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace tvl::test {

inline constexpr std::uint32_t kRed = 0xFFFF0000;
inline constexpr std::uint32_t kGreen = 0xFF00FF00;
inline constexpr std::uint32_t kBlue = 0xFF0000FF;
inline constexpr std::uint32_t kYellow = 0xFFFFFF00;
inline constexpr std::uint32_t kNothing = 0x00000000;

// Channel-wise a × (1 − t) + b × t, on opaque colours.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t result = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ca = (a >> shift) & 0xFF;
    const double cb = (b >> shift) & 0xFF;
    result |= static_cast<std::uint32_t>(ca * (1 - t) + cb * t + 0.5) << shift;
  }
  return result;
}

inline Bytes Png(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  GdipBitmap bitmap = PatternBitmap(width, height, colour);
  return EncodePng(bitmap.get());
}

inline Bytes SolidPng(int width, int height, std::uint32_t colour) {
  return Png(width, height, [colour](int, int) { return colour; });
}

class PictureTest : public BoundWindowTest {
 protected:
  void SetUp() override { attach(Layered::Yes, 400, 300); }

  void TearDown() override {
    // The table outlives the window, and a later window may get the same handle.
    auto& table = WindowNotificationTable();
    HWND gone = window ? window->get() : nullptr;
    table.erase(std::remove_if(table.begin(), table.end(), [&](const auto& e) { return e.window == gone; }),
                table.end());
  }

  Pixels foreground() const {
    return ReadPixels(reinterpret_cast<Gdiplus::GpBitmap*>(property(window_property::kForegroundBitmap)));
  }
  std::uint32_t pixel(int x, int y) const { return foreground().at(x, y); }
};

}  // namespace tvl::test
