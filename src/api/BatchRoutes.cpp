// Routes for Sunday batches: open one for a service, count its cash, close it, list the batches
// with their totals (or one batch with its receipts), and its deposit slip.
#include <string>

#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "api/StateLists.h"
#include "documents/DepositSlip.h"
#include "ledger/ServiceBatch.h"

namespace orvela::api {

namespace {

using ordered_json = nlohmann::ordered_json;

ordered_json FundsJson(const FundAmounts& funds) {
  return {{"titheKES", funds.tithe},
          {"offeringKES", funds.offering},
          {"harambeeKES", funds.harambee},
          {"welfareKES", funds.welfare},
          {"thanksgivingKES", funds.thanksgiving}};
}

// The array is created up front, so a batch with no cash count yet gives [] instead of null. Each
// line's value comes from its own Value(), so it is never taken from the request.
ordered_json CountJson(const BatchSummary& b) {
  ordered_json lines = ordered_json::array();
  for (const CashCountLine& line : b.count)
    lines.push_back({{"faceValue", line.faceValue}, {"pieces", line.pieces}, {"valueKES", line.Value()}});
  return lines;
}

ordered_json BatchJson(const BatchSummary& b) {
  // Starts as an object, so a batch without payments in any mode sends {} and not null.
  ordered_json modes = ordered_json::object();
  for (const auto& [mode, total] : b.byMode) modes[mode] = total;
  return {{"id", b.id},
          {"serviceDate", b.serviceDate},
          {"serviceName", b.serviceName},
          {"openedAt", b.openedAt},
          {"openedBy", b.openedBy},
          {"closed", b.Closed()},
          {"closedAt", b.closedAt},
          {"closedBy", b.closedBy},
          {"receiptCount", b.receiptCount},
          {"voidedCount", b.voidedCount},
          {"totalKES", b.totalKes},
          {"byFund", FundsJson(b.funds)},
          {"byMode", modes},
          {"cashRecordedKES", b.cashRecorded},
          {"counted", b.Counted()},
          {"countedAt", b.countedAt},
          {"counter1", b.counter1},
          {"counter2", b.counter2},
          {"cashCount", CountJson(b)},
          {"cashCountedKES", b.cashCounted},
          {"differenceKES", b.Difference()}};
}

// Falls back to 0 when the request names no batch; HandleBatchList reads anything below 1 as "list
// them all".
int64_t BatchIdOf(const Json& r) { return ReadInt(r, {"batchID", "batch"}, 0); }

// Replies with the batch as it now stands, or refuses when it is gone.
void ReplyWithBatch(RouteContext& ctx, int64_t batchId) {
  // Read afresh from the store after the caller's change, so the reply carries the new totals and
  // state and not what the request sent.
  std::optional<BatchSummary> batch = ReadBatch(ctx.store, batchId);
  if (!batch) return Refuse(ctx, "That service batch could not be found.");
  ctx.response["ok"] = true;
  ctx.response["batch"] = BatchJson(*batch);
}

// The pieces of one face value: a whole number, as a number or digits; anything else is refused
// (a count of 2.5 notes is a typo, not two notes).
Result PiecesOf(const Json& value, int faceValue, int64_t& pieces) {
  std::string what = "The number of KES " + std::to_string(faceValue) + " pieces";
  if (value.is_number_integer()) {
    pieces = value.get<int64_t>();
    return Result::Ok();
  }
  // Anything that is not a string is turned into text only for the refusal message: 2.5 arrives as
  // a JSON fraction, becomes "2.5" and is refused below with "(got 2.5)".
  std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  // An input left blank counts as no pieces of that face value, not as an error.
  if (value.is_string() && text.empty()) {
    pieces = 0;
    return Result::Ok();
  }
  // Nine digits at most, so std::stoll cannot overflow or throw. "12" passes as 12, while "-3", "
  // 3", true and null are refused; the message quotes at most 20 characters of what came.
  if (!value.is_string() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return Result::Refused(200, what + " must be a whole number (got " + text.substr(0, 20) + ").");
  pieces = std::stoll(text);
  return Result::Ok();
}

// "counts": {"1000": 3, "50": 2, ...}, keyed by face value.
Result CashCountOf(const Json& r, CashCount& count) {
  count.counter1 = ReadText(r, "counter1", "");
  count.counter2 = ReadText(r, "counter2", "");
  auto counts = r.find("counts");
  // Without a "counts" object the count goes on with no lines and just the two counters' names.
  if (counts == r.end() || !counts->is_object()) return Result::Ok();
  for (const auto& item : counts->items()) {
    const std::string& face = item.key();
    CashCountLine line;
    // Only the shape of the key is checked here: one to six digits, which keeps std::stoi in
    // range. The key "1000" becomes face value 1000.
    if (face.empty() || face.size() > 6 || face.find_first_not_of("0123456789") != std::string::npos)
      return Result::Refused(200, "KES " + face.substr(0, 12) + " is not a Kenyan note or coin.");
    line.faceValue = std::stoi(face);
    // The first bad entry ends the reading and may leave count partly filled, so a caller must
    // drop it on a refusal.
    if (Result read = PiecesOf(item.value(), line.faceValue, line.pieces); !read) return read;
    count.lines.push_back(line);
  }
  return Result::Ok();
}

}  // namespace

void HandleBatchOpen(RouteContext& ctx) {
  // The request pointer is followed unchecked here and in the handlers below, so their routes must
  // stay marked in the route table as needing an object.
  const Json& r = *ctx.request;
  BatchOpening opening{ReadText(r, "serviceDate", ""), ReadText(r, "serviceName", ""), ReadText(r, "actor", "")};
  auto opened = OpenBatch(ctx.store, opening);
  if (!opened) return Refuse(ctx, opened.result);
  ReplyWithBatch(ctx, opened.value);
}

void HandleBatchCount(RouteContext& ctx) {
  const Json& r = *ctx.request;
  CashCount count;
  // The whole count is read before anything is recorded, so one mistyped entry leaves the batch's
  // stored count as it was.
  if (Result read = CashCountOf(r, count); !read) return Refuse(ctx, read);
  if (Result counted = RecordCashCount(ctx.store, BatchIdOf(r), count); !counted) return Refuse(ctx, counted);
  ReplyWithBatch(ctx, BatchIdOf(r));
}

void HandleBatchClose(RouteContext& ctx) {
  const Json& r = *ctx.request;
  if (Result closed = CloseBatch(ctx.store, BatchIdOf(r), ReadText(r, "actor", "")); !closed) return Refuse(ctx, closed);
  ReplyWithBatch(ctx, BatchIdOf(r));
}

// Every batch with its totals; with "batch" set, that batch alone and its receipts.
void HandleBatchList(RouteContext& ctx) {
  int64_t only = BatchIdOf(*ctx.request);
  if (only >= 1) {
    ReplyWithBatch(ctx, only);
    // ReplyWithBatch returns nothing, so "ok" in the response tells whether the batch was found;
    // after a refusal no receipts are read or added.
    if (ctx.response["ok"] == true) ctx.response["receipts"] = ReceiptList(ReadBatchReceipts(ctx.store, only));
    return;
  }
  // With no batches at all the reply still holds an empty list.
  ordered_json batches = ordered_json::array();
  for (const BatchSummary& b : ReadBatches(ctx.store)) batches.push_back(BatchJson(b));
  ctx.response["ok"] = true;
  ctx.response["batches"] = batches;
}

void HandleBatchSlip(RouteContext& ctx) {
  int64_t batchId = BatchIdOf(*ctx.request);
  std::optional<BatchSummary> batch = ReadBatch(ctx.store, batchId);
  // The only condition set here is that the batch exists; neither a closing nor a cash count is
  // asked for before the slip is built.
  if (!batch) return Refuse(ctx, "That service batch could not be found.");
  ctx.response["ok"] = true;
  ctx.response["slipHTML"] =
      receipt::DepositSlipHtml(ctx.store.LoadSettings(), *batch, ReadBatchReceipts(ctx.store, batchId));
}

}  // namespace orvela::api
