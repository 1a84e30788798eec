#pragma once
// The report thread's work from the MAC address to the promotion report, over the facts and services the
// environment supplies. The thread itself (and the reportDone flag) is in statistics_report_win.cpp.

#include "base/bytes.h"

#include "reporting/random_texts.h"
#include "reporting/report_request.h"
#include "reporting/screen_size.h"
#include "reporting/statistics_report.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tvl {

inline constexpr int kOsNameWaits = 4;
inline constexpr std::uint32_t kOsNameWaitMs = 1000;

struct ReportEnvironment {
  std::function<std::string()> macAddress;  // empty when there is none
  std::function<ScreenSize()> screenSize;
  // The OS-name worker's name once osNameReady is set, nothing before.
  std::function<std::optional<std::string>()> publishedOsName;
  // Returns once the worker has published its name, or after milliseconds at most.
  std::function<void(std::uint32_t milliseconds)> waitForOsName;
  std::function<std::string()> versionOsName;  // the running system's name from its version numbers
  ReportRequest request;
  std::function<void(const std::string& path, ByteView bytes)> writeFile;  // failures are ignored
  RandomBetween tokenRandom;
  std::function<std::string()> dottedText;
};

// The OS name to report: the worker's when it publishes a non-empty one within the waits, else the version
// table's. A worker that is too late is not read at all.
std::string ReportOsName(const ReportEnvironment& environment);

// Sends the statistics report to statHost, writes the markers into inputs.installDir and sends the promotion
// report to promoHost. Without a MAC address nothing is sent or written.
void RunStatisticsReport(const ReportInputs& inputs, const ReportEnvironment& environment, std::string_view statHost,
                         std::string_view promoHost, std::string_view referer);

}  // namespace tvl
