// Receipt routes: record a gift as an official receipt, and show an earlier receipt again. Both
// answer with the receipt documents rendered from the same record and settings.
#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "base/MoneyText.h"
#include "documents/ReceiptFormatter.h"

namespace orvela::api {

void AddReceiptDocuments(nlohmann::ordered_json& response, const ReceiptRecord& receipt,
                         const ChurchSettings& settings) {
  response["officialHTML"] = TReceiptFormatter::OfficialReceiptHtml(receipt, settings);
  response["thermal80mm"] = TReceiptFormatter::ThermalReceiptText(receipt, settings);
}

void ReceiptRoute(RouteContext& ctx) {
  const Json& r = *ctx.request;
  ChurchSettings settings = ctx.store.LoadSettings();
  int64_t campaignId = ctx.store.ActiveCampaign();
  int32_t memberId = ReadInt(r, "memberID", 0);
  std::string visitor = ReadText(r, "visitorName", "");
  std::string mode = ReadText(r, "paymentMode", "M-Pesa");
  std::string txRef = ReadText(r, "txRef", "");
  double tithe = ReadAmount(r, "tithe", 0);
  double offering = ReadAmount(r, "offering", 0);
  double harambee = ReadAmount(r, "harambee", 0);
  double welfare = ReadAmount(r, "welfare", 0);
  double thanksgiving = ReadAmount(r, "thanksgiving", 0);
  std::string notes = ReadText(r, "notes", "");
  ReceiptRecord receipt;
  std::string error;
  if (!ctx.store.RecordReceipt(memberId, visitor, mode, txRef, tithe, offering, harambee, welfare, thanksgiving,
                               campaignId, notes, receipt, error))
    return Refuse(ctx, error);
  ctx.response["ok"] = true;
  ctx.response["receiptNo"] = receipt.receipt_no;
  ctx.response["totalFormatted"] = FormatKes(receipt.total_kes);
  AddReceiptDocuments(ctx.response, receipt, settings);
}

void ReceiptViewRoute(RouteContext& ctx) {
  ChurchSettings settings = ctx.store.LoadSettings();
  std::string receiptNo = ReadText(*ctx.request, "receiptNo", "");
  ReceiptRecord receipt;
  if (!ctx.store.LoadReceipt(receiptNo, receipt)) return Refuse(ctx, "Receipt not found.");
  ctx.response["ok"] = true;
  AddReceiptDocuments(ctx.response, receipt, settings);
}

}  // namespace orvela::api
