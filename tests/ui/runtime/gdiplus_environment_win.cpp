// Every Windows UI test program starts the UI runtime the way the installer does: GDI+ first, then the UI
// default font name.

#include "ui_test_support.h"

#include "base/codepage.h"
#include "ui/runtime/element_id.h"
#include "ui/runtime/gdiplus_state.h"
#include "ui/runtime/ui_default_font.h"

#include <gtest/gtest.h>

#include <memory>

namespace tvl::test {

int firstElementIdAfterStartUp = 0;

namespace {

class GdiplusEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    state_ = std::make_unique<GdiplusState>();
    firstElementIdAfterStartUp = NextElementId();
    SetUiDefaultFontName(Cp936FromUtf16(u"宋体"));
  }
  void TearDown() override { state_.reset(); }

 private:
  std::unique_ptr<GdiplusState> state_;
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

}  // namespace
}  // namespace tvl::test
