#pragma once
// The promotion report: one GET whose whole query travels Base64-packed in a single "key" parameter.

#include "reporting/report_request.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tvl {

inline constexpr std::string_view kPromotionProductNumber = "2054";
inline constexpr std::string_view kPromotionType = "1";
inline constexpr std::string_view kPromotionPath = "/post.asp";

struct PromotionFields {
  std::string memberId;  // the AID, possibly empty
  std::string productNumber;
  std::string type;
  std::string macAddress;
  std::string dottedText;
  std::string resolution;  // "width*height"
};

// The query in its fixed order, values inserted as they are; the Base64 step is what protects them.
std::string PromotionQuery(const PromotionFields& fields);

// Base64 of the query, with "+", "/" and "=" percent-encoded and nothing else changed.
std::string PromotionKey(std::string_view query);

// "http://" + host + "/post.asp?key=" + key; host may carry a ":port".
std::string PromotionAddress(std::string_view host, std::string_view key);

// Sends the report to host within budgetMs and ignores whatever comes back.
void PromotionReport(const PromotionFields& fields, std::string_view host, ReportRequest& request,
                     std::uint32_t budgetMs);

}  // namespace tvl
