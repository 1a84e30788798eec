#pragma once
// The report thread's work from the MAC address to the promotion report, over the facts and services the
// environment supplies. The thread itself (and the reportDone flag) is in statistics_report_win.cpp.

#include "base/bytes.h"

#include "reporting/random_texts.h"
#include "reporting/report_request.h"
#include "reporting/screen_size.h"
#include "reporting/statistics_report.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tvl {

inline constexpr int kOsNameWaits = 4;
inline constexpr std::uint32_t kOsNameWaitMs = 1000;

// The whole report, from the moment the product is in place to reportDone, whatever the two services do: a
// silent deployment ends no later than this after the install, and a closed page does not linger longer. It
// covers reading the MAC address (about a second), the wait for the OS name (4 s at most) and the two
// requests, each a small message answered by a word or not at all, which a working service answers well
// within a second; a service that has not answered after a few seconds is taken as down.
inline constexpr std::uint32_t kReportPhaseMs = 15'000;
// What the statistics request leaves of the phase to the promotion request, so a stalled statistics service
// does not take the promotion report down with it.
inline constexpr std::uint32_t kPromotionShareMs = 5'000;
// The end of the phase that no request may use: a request cut short still needs a moment to return, and the
// markers are written after the statistics answer.
inline constexpr std::uint32_t kReportEndReserveMs = 1'000;

// The facts and services the report reads and uses: the system's in statistics_report_win.cpp, a scripted
// world in tests.
class ReportEnvironment : public ReportRequest {
 public:
  virtual std::string macAddress() = 0;  // empty when there is none
  virtual ScreenSize screenSize() = 0;
  // The OS-name worker's name once osNameReady is set, nothing before.
  virtual std::optional<std::string> publishedOsName() = 0;
  // Returns once the worker has published its name, or after milliseconds at most.
  virtual void waitForOsName(std::uint32_t milliseconds) = 0;
  virtual std::string versionOsName() = 0;  // the running system's name from its version numbers
  virtual std::uint32_t elapsedMs() = 0;    // since the report began
  // Replaces the file name in folder with bytes; failures are ignored.
  virtual void writeFile(const std::string& folder, std::string_view name, ByteView bytes) = 0;
  // The generator the statistics token is drawn from.
  virtual RandomBetween tokenRandom() = 0;
  virtual std::string dottedText() = 0;
};

// The OS name to report: the worker's when it publishes a non-empty one within the waits, else the version
// table's. A worker that is too late is not read at all.
std::string ReportOsName(ReportEnvironment& environment);

// Sends the statistics report to statHost, writes the markers into inputs.installDir and sends the promotion
// report to promoHost, all within kReportPhaseMs of the report's start: a request with no time left is not
// sent. Without a MAC address nothing is sent or written.
void RunStatisticsReport(const ReportInputs& inputs, ReportEnvironment& environment, std::string_view statHost,
                         std::string_view promoHost, std::string_view referer);

}  // namespace tvl
