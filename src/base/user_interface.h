#pragma once
// The one seam between the program and a person: question boxes and message
// dispatch. Production shows real dialogs; tests install a double that answers.

#include <cstdint>
#include <string>
#include <string_view>

namespace tvl {

// The message-box style bits and answers we use, with their Windows values.
namespace box {
inline constexpr std::uint32_t kOk = 0x0;
inline constexpr std::uint32_t kOkCancel = 0x1;
inline constexpr std::uint32_t kYesNo = 0x4;
inline constexpr std::uint32_t kIconQuestion = 0x20;
inline constexpr std::uint32_t kIconInformation = 0x40;
inline constexpr std::uint32_t kTaskModal = 0x2000;
inline constexpr std::uint32_t kTopMost = 0x40000;

inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
}  // namespace box

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Texts are code-page-936 bytes. owner is a window handle or null. Returns the answer (box::kAnswer*).
  virtual int showMessage(std::string_view text, std::string_view caption, std::uint32_t style, void* owner) = 0;

  // Dispatches the window messages already queued for the calling thread, then returns.
  virtual void dispatchPendingMessages() = 0;
  // The shell's folder browser with the prompt (code-page-936); the chosen folder, or empty when cancelled. An
  // interface that cannot show one cancels.
  virtual std::string chooseFolder(std::string_view prompt, void* owner) { return {}; }
};

// The interface in force: the platform one unless a test installed another.
UserInterface& Ui();

// Installs ui (not owned) for the calling code; nullptr restores the platform one.
void SetUi(UserInterface* ui);

}  // namespace tvl
