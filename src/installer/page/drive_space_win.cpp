#include "installer/page/drive_space.h"

#include "base/kernel_handles.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include <windows.h>
#include <shellapi.h>

namespace tvl {
namespace {

// space is written by the asking thread before it sets settled; whichever of that thread and the waiting one
// sets settled second knows the other is done: the waiter that the answer is there, the asking thread that
// nobody waited for it.
struct Question {
  std::wstring root;
  HWND notify = nullptr;
  UINT message = 0;
  DriveSpace space;
  std::atomic<bool> answered{false};  // space is written
  std::atomic<bool> settled{false};
};

struct Asked {
  UniqueKernelHandle thread;
  std::shared_ptr<Question> question;  // the last one asked
};

// The question in flight for each drive letter; the page's thread alone touches it.
std::array<Asked, 26>& InFlight() {
  static std::array<Asked, 26> asked;
  return asked;
}

void Ask(Question& question) {
  ULARGE_INTEGER totalFree{};
  if (!::SHGetDiskFreeSpaceExW(question.root.c_str(), nullptr, nullptr, &totalFree)) return;
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  std::uint64_t cluster = 0;
  if (::GetDiskFreeSpaceW(question.root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) {
    cluster = static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector;
  }
  question.space = {DriveSpace::Answer::Known, totalFree.QuadPart, cluster};
}

DWORD WINAPI AskThread(void* parameter) {
  const std::shared_ptr<Question> question =
      std::move(*std::unique_ptr<std::shared_ptr<Question>>(static_cast<std::shared_ptr<Question>*>(parameter)));
  Ask(*question);
  question->answered.store(true);
  if (question->settled.exchange(true) && question->notify) {
    ::PostMessageW(question->notify, question->message, 0, 0);
  }
  return 0;
}

// A drive the system would ask the user about (no medium, a network drive gone) fails at once instead; for the
// whole process, since before Windows 7 there is no per-thread setting, and nothing here wants those boxes.
void CriticalErrorBoxesOff() {
  static const bool done = [] {
    ::SetErrorMode(::SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    return true;
  }();
  (void)done;
}

}  // namespace

DriveSpace AskDriveSpace(std::string_view letter, std::uint32_t boundMs, HWND notify, UINT message) {
  if (letter.size() != 1) return {};
  const char upper = static_cast<char>(letter[0] & ~0x20);
  if (upper < 'A' || upper > 'Z') return {};
  Asked& asked = InFlight()[static_cast<std::size_t>(upper - 'A')];
  if (asked.question && !asked.question->answered.load()) return {DriveSpace::Answer::NoAnswer, 0, 0};
  CriticalErrorBoxesOff();
  auto question = std::make_shared<Question>();
  question->root = std::wstring(1, static_cast<wchar_t>(upper)) + L":\\";
  question->notify = notify;
  question->message = message;
  auto parameter = std::make_unique<std::shared_ptr<Question>>(question);
  asked.thread.reset(::CreateThread(nullptr, 0, AskThread, parameter.get(), 0, nullptr));
  if (!asked.thread) return {DriveSpace::Answer::NoAnswer, 0, 0};
  asked.question = question;
  parameter.release();
  ::WaitForSingleObject(asked.thread.get(), boundMs);
  // Settled already: the asking thread has written its answer, even if it has not quite ended yet.
  if (!question->settled.exchange(true)) return {DriveSpace::Answer::NoAnswer, 0, 0};
  return question->space;
}

}  // namespace tvl
