// Routes for the registers beside the money: attendance and welfare. Each reads
// its request members, calls one operation and fills the reply.
#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"

namespace orvela::api {

// A text member that is absent or not a string falls back to the default given here, and the store
// receives that default. The request pointer is used unchecked, so the route must be one that
// requires an object.
void HandleAttendance(RouteContext& ctx) {
  const Json& r = *ctx.request;
  AttendanceEntry e;
  e.serviceDate = ReadText(r, {"serviceDate", "service_date"}, "");
  e.serviceName = ReadText(r, {"serviceName", "service_name"}, "Sunday Main Service");
  // Counts take JSON numbers only: 42.9 is stored as 42, while the text "42" is passed over and
  // gives 0.
  e.men = ReadInt(r, {"menCount", "men_count"}, 0);
  e.women = ReadInt(r, {"womenCount", "women_count"}, 0);
  e.youth = ReadInt(r, {"youthCount", "youth_count"}, 0);
  e.children = ReadInt(r, {"childrenCount", "children_count"}, 0);
  e.visitors = ReadInt(r, {"visitorsCount", "visitors_count"}, 0);
  e.firstVisitorName = ReadText(r, {"firstVisitorName", "first_visitor_name"}, "");
  e.firstVisitorPhone = ReadText(r, {"firstVisitorPhone", "first_visitor_phone"}, "");
  e.invitedBy = ReadText(r, {"invitedBy", "invited_by"}, "");
  e.followupStatus = ReadText(r, {"followupStatus", "followup_status"}, "Open");
  e.notes = ReadText(r, "notes", "");
  auto added = ctx.store.AddAttendance(e);
  if (!added) return Refuse(ctx, added.result);
  ctx.response["ok"] = true;
  ctx.response["id"] = added.value;
}

void HandleAttendanceFollowup(RouteContext& ctx) {
  const Json& r = *ctx.request;
  // A request with just an id marks the follow-up "Completed", whereas a new attendance entry
  // starts as "Open".
  Result set = ctx.store.SetFollowupStatus(ReadInt(r, "id", 0), ReadText(r, "followupStatus", "Completed"));
  if (!set) return Refuse(ctx, set);
  ctx.response["ok"] = true;
}

void HandleWelfare(RouteContext& ctx) {
  const Json& r = *ctx.request;
  WelfareEntry e;
  e.payoutDate = ReadText(r, {"payoutDate", "payout_date"}, "");
  e.beneficiaryName = ReadText(r, {"beneficiaryName", "beneficiary_name"}, "");
  e.beneficiaryPhone = ReadText(r, {"beneficiaryPhone", "beneficiary_phone"}, "");
  e.category = ReadText(r, "category", "Emergency");
  // A null amountKES moves on to the next spelling, but an unreadable one is refused here, before
  // anything reaches the store. With no amount at all, e.amount is 0.
  if (Result read = ReadMoney(r, {"amountKES", "amount_kes", "amount"}, 0, "The welfare amount", e.amount); !read)
    return Refuse(ctx, read);
  e.approvedBy = ReadText(r, {"approvedBy", "approved_by"}, "");
  // "notes" counts only when neither spelling of the reference note holds a string; an empty
  // string there still wins.
  e.referenceNote = ReadText(r, {"referenceNote", "reference_note", "notes"}, "");
  auto added = ctx.store.AddWelfare(e);
  if (!added) return Refuse(ctx, added.result);
  ctx.response["ok"] = true;
  ctx.response["id"] = added.value;
}

}  // namespace orvela::api
