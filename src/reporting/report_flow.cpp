#include "reporting/report_flow.h"

#include "base/product_names.h"

#include "reporting/promotion_report.h"
#include "reporting/report_markers.h"
#include "reporting/statistics_request.h"
#include "reporting/text_ciphers.h"

namespace tvl {
namespace {

// What is left until `end` milliseconds after the report's start; 0 once that has passed.
std::uint32_t BudgetUntil(std::uint32_t end, ReportEnvironment& environment) {
  const std::uint32_t elapsed = environment.elapsedMs();
  return elapsed >= end ? 0 : end - elapsed;
}

}  // namespace

std::string ReportOsName(ReportEnvironment& environment) {
  std::optional<std::string> published = environment.publishedOsName();
  for (int wait = 0; wait < kOsNameWaits && !published; ++wait) {
    environment.waitForOsName(kOsNameWaitMs);
    published = environment.publishedOsName();
  }
  if (published && !published->empty()) return *published;
  return environment.versionOsName();
}

void RunStatisticsReport(const ReportInputs& inputs, ReportEnvironment& environment, std::string_view statHost,
                         std::string_view promoHost, std::string_view referer) {
  const std::string mac = environment.macAddress();
  if (mac.empty()) return;
  const ScreenSize screen = environment.screenSize();
  const std::string document = StatisticsDocument({mac, ScreenSizeText(screen, ':'), inputs.tags.AID,
                                                   ReportOsName(environment)});
  const std::string token = RandomToken(kStatisticsTokenLength, environment.tokenRandom());
  const std::uint32_t statisticsBudget = BudgetUntil(kReportPhaseMs - kPromotionShareMs, environment);
  const Bytes response =
      statisticsBudget == 0 ? Bytes{}
                            : environment.request(StatisticsAddress(statHost), "POST", StatisticsRefererLine(referer),
                                                  StatisticsBody(EncipherStatistics(document), token), statisticsBudget);

  if (AsksForSuccessMarker(response)) {
    const Bytes marker = SuccessMarker();
    if (!marker.empty()) environment.writeFile(inputs.installDir, product::kSuccessMarkerFile, marker);
  }
  if (!inputs.tags.AID.empty()) {
    environment.writeFile(inputs.installDir, product::kPromotionMarkerFile, AsBytes(PromotionMarker(inputs.tags.AID)));
  }
  const std::uint32_t promotionBudget = BudgetUntil(kReportPhaseMs - kReportEndReserveMs, environment);
  if (promotionBudget == 0) return;
  PromotionReport({inputs.tags.AID, std::string(kPromotionProductNumber), std::string(kPromotionType), mac,
                   environment.dottedText(), ScreenSizeText(screen, '*')},
                  promoHost, environment, promotionBudget);
}

}  // namespace tvl
