#include "reporting/promotion_report.h"

#include "reporting/base64.h"
#include "reporting/url_encoding.h"

namespace tvl {

std::string PromotionQuery(const PromotionFields& fields) {
  return "memID=" + fields.memberId + "&proID=" + fields.productNumber + "&tuiguangType=" + fields.type +
         "&macAddress=" + fields.macAddress + "&ipAddress=" + fields.dottedText +
         "&clientResolution=" + fields.resolution;
}

std::string PromotionKey(std::string_view query) { return UrlEncode(Base64Encode(AsBytes(query)), Utf8First::No); }

std::string PromotionAddress(std::string_view host, std::string_view key) {
  return "http://" + std::string(host) + std::string(kPromotionPath) + "?key=" + std::string(key);
}

void PromotionReport(const PromotionFields& fields, std::string_view host, ReportRequest& request,
                     std::uint32_t budgetMs) {
  (void)request.request(PromotionAddress(host, PromotionKey(PromotionQuery(fields))), "GET", "", "", budgetMs);
}

}  // namespace tvl
