#pragma once
// The free space and allocation unit of a drive as the page asks for them while a folder is typed: on a thread
// of their own, with the system's "no disk" boxes off, waited for no longer than a short bound, so that an empty
// card reader or a lost network drive neither raises a box nor holds the page up.

#include <cstdint>
#include <string_view>

#include <windows.h>

namespace tvl {

struct DriveSpace {
  enum class Answer {
    Known,     // the drive answered
    Failed,    // no such drive, not a drive letter, or the drive refused
    NoAnswer,  // the drive did not answer within the bound, or an earlier question to it is still unanswered
  };
  Answer answer = Answer::Failed;
  std::uint64_t freeBytes = 0;     // the whole volume's, not the user's quota
  std::uint64_t clusterBytes = 0;  // the allocation unit; 0 when the drive did not tell it
};

// How long the page waits for a drive.
constexpr std::uint32_t kDriveAnswerMs = 400;

// Asks the drive of letter (a single letter, "D") and waits at most boundMs for it. A drive that has not answered
// an earlier question is not asked again (and not waited for) until it has: one thread a drive at most. When the
// answer comes after the wait, message is posted to notify (when given), so that the asker can ask again.
DriveSpace AskDriveSpace(std::string_view letter, std::uint32_t boundMs = kDriveAnswerMs, HWND notify = nullptr,
                         UINT message = 0);

}  // namespace tvl
