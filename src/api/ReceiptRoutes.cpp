// Receipt routes: record a gift as an official receipt, show (reprint) an earlier receipt, and
// void one. Each answers with the receipt documents rendered from the record and the church as
// the receipt recorded it.
#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "base/MoneyText.h"
#include "documents/OfficialReceipt.h"
#include "documents/ThermalReceipt.h"
#include "ledger/ReceiptSnapshot.h"

namespace orvela::api {

void AddReceiptDocuments(nlohmann::ordered_json& response, const ReceiptRecord& rec, const ChurchSettings& settings) {
  ChurchSettings shown = SettingsAsRecorded(settings, rec.settingsSnapshot);
  response["officialHTML"] = receipt::OfficialReceiptHtml(rec, shown);
  response["thermal80mm"] = receipt::ThermalReceiptText(rec, shown);
}

namespace {

struct FundKey {
  const char* key;
  const char* what;
};

constexpr FundKey kFundKeys[FundAmounts::kCount] = {{"tithe", "The tithe amount"},
                                                    {"offering", "The offering amount"},
                                                    {"harambee", "The development amount"},
                                                    {"welfare", "The welfare amount"},
                                                    {"thanksgiving", "The thanksgiving amount"}};

// The gift as the request gives it, for the active campaign; refused when an amount is not one.
Result GiftOf(const Json& r, int64_t campaignId, Gift& gift) {
  gift.campaignId = campaignId;
  gift.memberId = ReadInt(r, "memberID", 0);
  gift.visitorName = ReadText(r, "visitorName", "");
  gift.paymentMode = ReadText(r, "paymentMode", "M-Pesa");
  gift.txRef = ReadText(r, "txRef", "");
  for (int i = 0; i < FundAmounts::kCount; ++i)
    if (Result read = ReadMoney(r, {kFundKeys[i].key}, 0, kFundKeys[i].what, gift.funds[i]); !read) return read;
  gift.notes = ReadText(r, "notes", "");
  // A gift recorded after its service is dated back to the day it was given.
  gift.paidAt = ReadText(r, "paidOn", "");
  gift.batchId = ReadInt(r, "batchID", 0);
  return Result::Ok();
}

void ReplyWithReceipt(RouteContext& ctx, const ReceiptRecord& rec, const ChurchSettings& settings) {
  ctx.response["ok"] = true;
  ctx.response["receiptNo"] = rec.receiptNo;
  ctx.response["totalFormatted"] = FormatKes(rec.totalKes);
  AddReceiptDocuments(ctx.response, rec, settings);
}

}  // namespace

void HandleReceipt(RouteContext& ctx) {
  ChurchSettings settings = ctx.store.LoadSettings();
  Gift gift;
  if (Result read = GiftOf(*ctx.request, ctx.store.ActiveCampaign(), gift); !read) return Refuse(ctx, read);
  auto recorded = ctx.store.RecordReceipt(gift, settings);
  if (!recorded) return Refuse(ctx, recorded.result);
  ReplyWithReceipt(ctx, recorded.value, settings);
}

// Every showing of a stored receipt is a reprint: it is counted and marked "COPY n".
void HandleReceiptView(RouteContext& ctx) {
  ChurchSettings settings = ctx.store.LoadSettings();
  auto shown = ctx.store.ReprintReceipt(ReadText(*ctx.request, "receiptNo", ""));
  if (!shown) return Refuse(ctx, shown.result);
  ctx.response["ok"] = true;
  ctx.response["copyNumber"] = shown.value.copyNumber;
  ctx.response["voided"] = shown.value.Voided();
  AddReceiptDocuments(ctx.response, shown.value, settings);
}

void HandleVoidReceipt(RouteContext& ctx) {
  const Json& r = *ctx.request;
  ChurchSettings settings = ctx.store.LoadSettings();
  auto voided = ctx.store.VoidReceipt(ReadText(r, "receiptNo", ""), ReadText(r, "reason", ""), ReadText(r, "actor", ""));
  if (!voided) return Refuse(ctx, voided.result);
  const ReceiptRecord& rec = voided.value;
  ctx.response["ok"] = true;
  ctx.response["receiptNo"] = rec.receiptNo;
  ctx.response["voidedAt"] = rec.voidedAt;
  ctx.response["voidedBy"] = rec.voidedBy;
  ctx.response["voidReason"] = rec.voidReason;
  AddReceiptDocuments(ctx.response, rec, settings);
}

}  // namespace orvela::api
