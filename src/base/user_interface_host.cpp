#include "base/user_interface.h"

namespace tvl {
namespace {

// The Linux build has nobody to ask and no message queue: every question is declined.
class HeadlessUi final : public UserInterface {
 public:
  int showMessage(std::string_view, std::string_view, std::uint32_t style, void*) override {
    return (style & 0xF) == box::kYesNo ? box::kAnswerNo : box::kAnswerCancel;
  }
  void dispatchPendingMessages() override {}
};

}  // namespace

UserInterface& PlatformUi() {
  static HeadlessUi ui;
  return ui;
}

}  // namespace tvl
