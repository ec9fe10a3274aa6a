// Receipt routes: record a gift as an official receipt, and show an earlier receipt again. Both
// answer with the receipt documents rendered from the same record and settings.
#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "base/MoneyText.h"
#include "documents/OfficialReceipt.h"
#include "documents/ThermalReceipt.h"

namespace orvela::api {

void AddReceiptDocuments(nlohmann::ordered_json& response, const ReceiptRecord& rec, const ChurchSettings& settings) {
  response["officialHTML"] = receipt::OfficialReceiptHtml(rec, settings);
  response["thermal80mm"] = receipt::ThermalReceiptText(rec, settings);
}

namespace {

// The gift as the request gives it, for the active campaign. Members are read in this order.
Gift GiftOf(const Json& r, int64_t campaignId) {
  Gift gift;
  gift.campaignId = campaignId;
  gift.memberId = ReadInt(r, "memberID", 0);
  gift.visitorName = ReadText(r, "visitorName", "");
  gift.paymentMode = ReadText(r, "paymentMode", "M-Pesa");
  gift.txRef = ReadText(r, "txRef", "");
  gift.funds.tithe = ReadAmount(r, "tithe", 0);
  gift.funds.offering = ReadAmount(r, "offering", 0);
  gift.funds.harambee = ReadAmount(r, "harambee", 0);
  gift.funds.welfare = ReadAmount(r, "welfare", 0);
  gift.funds.thanksgiving = ReadAmount(r, "thanksgiving", 0);
  gift.notes = ReadText(r, "notes", "");
  return gift;
}

}  // namespace

void HandleReceipt(RouteContext& ctx) {
  ChurchSettings settings = ctx.store.LoadSettings();
  auto recorded = ctx.store.RecordReceipt(GiftOf(*ctx.request, ctx.store.ActiveCampaign()));
  if (!recorded) return Refuse(ctx, recorded.result);
  const ReceiptRecord& rec = recorded.value;
  ctx.response["ok"] = true;
  ctx.response["receiptNo"] = rec.receiptNo;
  ctx.response["totalFormatted"] = FormatKes(rec.totalKes);
  AddReceiptDocuments(ctx.response, rec, settings);
}

void HandleReceiptView(RouteContext& ctx) {
  ChurchSettings settings = ctx.store.LoadSettings();
  std::string receiptNo = ReadText(*ctx.request, "receiptNo", "");
  std::optional<ReceiptRecord> shown = ctx.store.LoadReceipt(receiptNo);
  if (!shown) return Refuse(ctx, "Receipt not found.");
  ctx.response["ok"] = true;
  AddReceiptDocuments(ctx.response, *shown, settings);
}

}  // namespace orvela::api
