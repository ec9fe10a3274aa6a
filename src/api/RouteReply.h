// What the ledger routes put into their replies: the refusal every route gives ("ok" false and
// the operation's message, status 200), a rendered report, and the two receipt documents.
#pragma once
#include <string>

#include "api/LedgerRoutes.h"
#include "base/Reply.h"
#include "ledger/ChurchSettings.h"
#include "ledger/Period.h"
#include "ledger/ReceiptRecord.h"

namespace orvela::api {

inline void Refuse(RouteContext& ctx, const std::string& error) {
  ctx.response["ok"] = false;
  ctx.response["error"] = error;
}
inline void Refuse(RouteContext& ctx, const Result& refusal) { Refuse(ctx, refusal.message); }

// The report of kind ("register", "pledges", "member", "certificate", else the summary) for the
// member and the period, read from the ledger and rendered as one A4 HTML fragment; "statements"
// gives every member's statement for the period's year, a page each.
std::string RenderReport(OrvelaDB& store, const std::string& kind, int memberId, const Period& period = {});

// "officialHTML" (the A4 receipt) and "thermal80mm" (the 80 mm text), from one record and settings.
void AddReceiptDocuments(nlohmann::ordered_json& response, const ReceiptRecord& rec, const ChurchSettings& settings);

}  // namespace orvela::api
