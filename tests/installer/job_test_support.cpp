#include "job_test_support.h"

#include <windows.h>

namespace tvl::testing {

int ScriptedUi::showMessage(std::string_view text, std::string_view caption, std::uint32_t style, void* owner) {
  asked.push_back({std::string(text), std::string(caption), style});
  return answer;
}

void ScriptedUi::dispatchPendingMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace tvl::testing
