// Settings and people routes: denomination preset proposal, settings save, groups, members, the
// project goal and pledges. Each reads its members, calls one ledger operation and reports.
#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "api/SettingsJson.h"

namespace orvela::api {

// Lays the preset over a loaded copy and answers with the outcome. SaveSettings is not called
// here, so the proposal is kept only if the client sends it back through HandleSettings.
void HandlePreset(RouteContext& ctx) {
  ChurchSettings settings = ctx.store.LoadSettings();
  OrvelaDB::ApplyPreset(ReadText(*ctx.request, "denomination", "general"), settings);
  ctx.response["ok"] = true;
  ctx.response["settings"] = SettingsToJson(settings);
}

void HandleSettings(RouteContext& ctx) {
  // Loading first gives each key the request leaves out its stored value; starting from a fresh
  // record would save that record's defaults over them.
  ChurchSettings settings = ctx.store.LoadSettings();
  // A refused amount returns before the save, so text already applied to this local copy is
  // dropped with it.
  if (Result read = ApplySettingsMembers(*ctx.request, settings); !read) return Refuse(ctx, read);
  if (Result saved = ctx.store.SaveSettings(settings); !saved) return Refuse(ctx, saved);
  ctx.response["ok"] = true;
}

void HandleGroup(RouteContext& ctx) {
  std::string leader = ReadText(*ctx.request, "leader", "");
  std::string name = ReadText(*ctx.request, "name", "");
  // Name goes first, then leader; both are strings, so a swap would still compile.
  if (Result added = ctx.store.AddGroup(name, leader); !added) return Refuse(ctx, added);
  ctx.response["ok"] = true;
}

void HandleMember(RouteContext& ctx) {
  const Json& r = *ctx.request;
  // Registration falls back to the role "Member" and group 1, whereas HandleMemberUpdate falls
  // back to a blank role and group 0.
  std::string role = ReadText(r, "role", "Member");
  int32_t groupId = ReadInt(r, "districtID", 1);
  std::string phone = ReadText(r, "phone", "");
  std::string name = ReadText(r, "name", "");
  // The same name and phone twice is most often the same person typed again: say so, and let
  // the treasurer register them anyway when it really is another person.
  if (std::optional<std::string> same = ctx.store.FindRegisteredMember(name, phone);
      same && !ReadFlag(r, "allowDuplicate", false)) {
    ctx.response["ok"] = false;
    ctx.response["error"] = "A member with this name and phone is already registered as " + *same +
                            ". Please check before registering them again.";
    // The match is also given as its own member, so a client need not pick it out of the message.
    // Sending the request again with "allowDuplicate" true passes this branch and registers the
    // member.
    ctx.response["duplicateOf"] = *same;
    return;
  }
  auto added = ctx.store.AddMember(name, phone, groupId, role);
  if (!added) return Refuse(ctx, added.result);
  ctx.response["ok"] = true;
  ctx.response["code"] = added.value;
}

// Stored values are not filled in here: a member left out reaches UpdateMember as blank or 0,
// where it cannot be told from one sent that way.
void HandleMemberUpdate(RouteContext& ctx) {
  const Json& r = *ctx.request;
  MemberEdit edit;
  edit.memberId = ReadInt(r, "memberID", 0);
  edit.fullName = ReadText(r, "name", "");
  edit.phone = ReadText(r, "phone", "");
  edit.groupId = ReadInt(r, "districtID", 0);
  edit.role = ReadText(r, "role", "");
  if (Result saved = ctx.store.UpdateMember(edit, ReadText(r, "actor", "")); !saved) return Refuse(ctx, saved);
  ctx.response["ok"] = true;
}

void HandleMemberActive(RouteContext& ctx) {
  const Json& r = *ctx.request;
  // A request without "active" asks for activation; deactivating takes an explicit false.
  Result saved = ctx.store.SetMemberActive(ReadInt(r, "memberID", 0), ReadFlag(r, "active", true), ReadText(r, "actor", ""));
  if (!saved) return Refuse(ctx, saved);
  ctx.response["ok"] = true;
}

void HandleMemberMerge(RouteContext& ctx) {
  const Json& r = *ctx.request;
  // The duplicate's id goes first and the id to keep second. Both are integers, so swapping them
  // would compile and merge the wrong way round.
  Result merged = ctx.store.MergeMember(ReadInt(r, "duplicateID", 0), ReadInt(r, "keepID", 0), ReadText(r, "actor", ""));
  if (!merged) return Refuse(ctx, merged);
  ctx.response["ok"] = true;
}

void HandleGroupUpdate(RouteContext& ctx) {
  const Json& r = *ctx.request;
  // Leaving out "active" passes true, so an edit to an inactive group has to send false as well if
  // it is to stay inactive.
  Result saved = ctx.store.UpdateGroup(ReadInt(r, "groupID", 0), ReadText(r, "name", ""), ReadText(r, "leader", ""),
                                       ReadFlag(r, "active", true));
  if (!saved) return Refuse(ctx, saved);
  ctx.response["ok"] = true;
}

void HandleCampaign(RouteContext& ctx) {
  const Json& r = *ctx.request;
  bool startNew = ReadFlag(r, "startNew", false);
  double target = 0;
  // A missing or null target goes on as 0, but text that is not an amount stops here, before
  // SetCampaign is called.
  if (Result read = ReadMoney(r, {"targetKES"}, 0, "The target", target); !read) return Refuse(ctx, read);
  std::string title = ReadText(r, "title", "");
  auto set = ctx.store.SetCampaign(title, target, startNew);
  if (!set) return Refuse(ctx, set.result);
  ctx.response["ok"] = true;
  ctx.response["campaignID"] = set.value;
}

void HandlePledge(RouteContext& ctx) {
  const Json& r = *ctx.request;
  // The campaign comes from the store, not from the request, so a pledge cannot be aimed at
  // another one.
  int64_t campaignId = ctx.store.ActiveCampaign();
  std::string dueDate = ReadText(r, "dueDate", "2026-12-31");
  double amount = 0;
  if (Result read = ReadMoney(r, {"amount"}, 0, "The pledge", amount); !read) return Refuse(ctx, read);
  int32_t memberId = ReadInt(r, "memberID", 0);
  // Read before AddPledge so that it holds the pledge as it stood before this request: with 5,000
  // pledged earlier and 8,000 sent now, "previousKES" is 5000. An id of 0 or less skips the lookup
  // and leaves AddPledge to accept or refuse it.
  std::optional<PledgeState> before =
      campaignId > 0 && memberId > 0 ? ctx.store.FindPledge(campaignId, memberId) : std::nullopt;
  Result added = ctx.store.AddPledge(campaignId, memberId, amount, dueDate, ReadText(r, "actor", ""));
  if (!added) return Refuse(ctx, added);
  ctx.response["ok"] = true;
  // True when a pledge already existed, even if the new amount equals the old one.
  ctx.response["changed"] = before.has_value();
  if (before) ctx.response["previousKES"] = before->pledgedKes;
}

}  // namespace orvela::api
