#include "reporting/statistics_report.h"

#include "base/codepage.h"
#include "base/kernel_handles.h"
#include "base/os_version.h"
#include "base/phase_marks.h"
#include "base/run_log.h"
#include "base/tick_count.h"
#include "base/unlinked_files.h"
#include "base/wide_text.h"

#include "build_settings.h"
#include "reporting/http_request.h"
#include "reporting/http_status_line.h"
#include "reporting/mac_address.h"
#include "reporting/os_name_worker.h"
#include "reporting/random_texts.h"
#include "reporting/report_flow.h"
#include "reporting/report_markers.h"
#include "reporting/screen_size.h"

#include <atomic>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <windows.h>

namespace tvl {
namespace {

std::atomic<bool> reportStarted{false};
std::atomic<bool> reportDone{false};

struct ReportJob {
  std::uint32_t start = TickNow();  // the report's bound counts from the call, not from the thread's first step
  ReportInputs inputs;
  std::function<void()> finished;
};

std::uint64_t FreshSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ TickNow();
}

// The log gets the method, the path without its query and the status code: never the bodies, which carry the
// ciphered document and its key material, nor the query, which carries the machine's address.
Bytes LoggedRequest(std::string_view address, std::string_view method, std::string_view headers,
                    std::string_view body, std::uint32_t budgetMs) {
  HttpLimits limits;
  limits.totalMs = budgetMs;
  std::string responseHeaders;
  Bytes response = HttpRequest(address, method, "", headers, body, &responseHeaders, limits);
  MarkPhase("report request answered");
  std::string_view path = address.substr(0, address.find('?'));
  if (std::size_t scheme = path.find("://"); scheme != std::string_view::npos) path.remove_prefix(scheme + 3);
  if (std::size_t slash = path.find('/'); slash != std::string_view::npos) path.remove_prefix(slash);
  std::optional<int> status = HttpStatusCode(responseHeaders);
  LogLine("report " + std::string(method.empty() ? "GET" : method) + " " + std::string(path) + ": " +
          (status ? "HTTP " + std::to_string(*status) : std::string("no answer")));
  return response;
}

class SystemEnvironment final : public ReportEnvironment {
 public:
  explicit SystemEnvironment(std::uint32_t start) : start_(start) {}

  std::string macAddress() override {
    std::string mac = ReadMacAddress();
    MarkPhase("report adapter address read");
    if (mac.empty()) LogLine("report: no network adapter address, nothing is sent");
    return mac;
  }
  ScreenSize screenSize() override { return PrimaryScreenSize(); }
  std::optional<std::string> publishedOsName() override {
    std::optional<std::string> name = PublishedOsName();
    MarkPhase(name ? "report OS name there" : "report OS name not yet there");
    return name;
  }
  void waitForOsName(std::uint32_t milliseconds) override { WaitForOsName(milliseconds); }
  std::string versionOsName() override { return OsNameFromVersion(); }
  std::uint32_t elapsedMs() override { return TicksSince(start_); }
  Bytes request(std::string_view address, std::string_view method, std::string_view headers, std::string_view body,
                std::uint32_t budgetMs) override {
    return LoggedRequest(address, method, headers, body, budgetMs);
  }
  // Into the install folder as it is when written, checked as a real folder on the handle the file is made
  // through: a folder swapped for a link since the install gets no marker.
  void writeFile(const std::string& folder, std::string_view name, ByteView bytes) override {
    const bool written =
        ReplaceFileInRealFolder(WideString(Utf16FromCp936(folder)), WideString(Utf16FromCp936(name)), bytes);
    LogLine("report marker " + LogText(FileInFolder(folder, name)) + (written ? ": written" : ": not written"));
  }
  RandomBetween tokenRandom() override { return SeededRandom(FreshSeed()); }
  // Seeded from the uptime when it is drawn, as the service has always seen it.
  std::string dottedText() override { return RandomDottedText(SeededRandom(TickNow())); }

 private:
  std::uint32_t start_;
};

void Finish(const std::function<void()>& finished) {
  MarkPhase("report done");
  LogLine("report done");
  reportDone.store(true, std::memory_order_release);
  try {
    if (finished) finished();
  } catch (...) {
    // Nothing may unwind into the system's thread start.
  }
}

DWORD WINAPI StatisticsReport(void* parameter) {
  std::unique_ptr<ReportJob> job(static_cast<ReportJob*>(parameter));
  try {
    SystemEnvironment environment(job->start);
    RunStatisticsReport(job->inputs, environment, settings::kStatHost, settings::kPromoHost, settings::kStatReferer);
  } catch (...) {
    // Out of memory mid-report: the report is lost, but reportDone must still be set or the installer waits on.
  }
  Finish(job->finished);
  return 0;
}

}  // namespace

void StartStatisticsReport(ReportInputs inputs, std::function<void()> finished) {
  if (reportStarted.exchange(true)) return;
  std::unique_ptr<ReportJob> job;
  try {
    job = std::make_unique<ReportJob>();
  } catch (...) {
    Finish(finished);
    return;
  }
  job->inputs = std::move(inputs);
  job->finished = std::move(finished);
  const UniqueKernelHandle thread(::CreateThread(nullptr, 0, StatisticsReport, job.get(), 0, nullptr));
  if (!thread) {
    // Without a thread there is no report; the installer must not wait for one.
    Finish(job->finished);
    return;
  }
  job.release();
}

bool IsReportDone() { return reportDone.load(std::memory_order_acquire); }

}  // namespace tvl
