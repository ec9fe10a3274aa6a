// Settings and people routes: denomination preset proposal, settings save, groups, members, the
// project goal and pledges. Each reads its members, calls one ledger operation and reports.
#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "api/SettingsJson.h"

namespace orvela::api {

void HandlePreset(RouteContext& ctx) {
  ChurchSettings settings = ctx.store.LoadSettings();
  OrvelaDB::ApplyPreset(ReadText(*ctx.request, "denomination", "general"), settings);
  ctx.response["ok"] = true;
  ctx.response["settings"] = SettingsToJson(settings);
}

void HandleSettings(RouteContext& ctx) {
  ChurchSettings settings = ctx.store.LoadSettings();
  ApplySettingsMembers(*ctx.request, settings);
  if (Result saved = ctx.store.SaveSettings(settings); !saved) return Refuse(ctx, saved);
  ctx.response["ok"] = true;
}

void HandleGroup(RouteContext& ctx) {
  std::string leader = ReadText(*ctx.request, "leader", "");
  std::string name = ReadText(*ctx.request, "name", "");
  if (Result added = ctx.store.AddGroup(name, leader); !added) return Refuse(ctx, added);
  ctx.response["ok"] = true;
}

void HandleMember(RouteContext& ctx) {
  const Json& r = *ctx.request;
  std::string role = ReadText(r, "role", "Member");
  int32_t groupId = ReadInt(r, "districtID", 1);
  std::string phone = ReadText(r, "phone", "");
  std::string name = ReadText(r, "name", "");
  auto added = ctx.store.AddMember(name, phone, groupId, role);
  if (!added) return Refuse(ctx, added.result);
  ctx.response["ok"] = true;
  ctx.response["code"] = added.value;
}

void HandleCampaign(RouteContext& ctx) {
  const Json& r = *ctx.request;
  bool startNew = ReadFlag(r, "startNew", false);
  double target = ReadAmount(r, "targetKES", 0);
  std::string title = ReadText(r, "title", "");
  auto set = ctx.store.SetCampaign(title, target, startNew);
  if (!set) return Refuse(ctx, set.result);
  ctx.response["ok"] = true;
  ctx.response["campaignID"] = set.value;
}

void HandlePledge(RouteContext& ctx) {
  const Json& r = *ctx.request;
  int64_t campaignId = ctx.store.ActiveCampaign();
  std::string dueDate = ReadText(r, "dueDate", "2026-12-31");
  double amount = ReadAmount(r, "amount", 0);
  int32_t memberId = ReadInt(r, "memberID", 0);
  if (Result added = ctx.store.AddPledge(campaignId, memberId, amount, dueDate); !added) return Refuse(ctx, added);
  ctx.response["ok"] = true;
}

}  // namespace orvela::api
