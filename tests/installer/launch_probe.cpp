// Runs the launch step for an install folder given on the command line ("silent" or "wizard" second) with the
// message boxes recorded instead of shown: each box's text and caption go to standard output. The step ends
// the process; reaching the end of main is a fault, reported with exit code 3.

#include "base/user_interface.h"
#include "installer/core/installer_types.h"
#include "installer/system/system_integration.h"

#include <string>
#include <string_view>

#include <windows.h>

namespace {

void Print(std::string_view text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

class RecordingUi final : public tvl::UserInterface {
 public:
  int showMessage(std::string_view text, std::string_view caption, std::uint32_t style, void*) override {
    Print("box=" + std::string(caption) + "|" + std::string(text) + "|" + std::to_string(style) + "\n");
    return tvl::box::kAnswerYes;
  }
  void dispatchPendingMessages() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  static RecordingUi ui;
  tvl::SetUi(&ui);
  tvl::Installer().startup.silent = std::string_view(argv[2]) == "silent";
  tvl::LaunchMainProgram(argv[1]);
  return 3;
}
