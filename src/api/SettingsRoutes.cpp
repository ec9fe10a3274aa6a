// Settings and people routes: denomination preset proposal, settings save, groups, members, the
// project goal and pledges. Each reads its members, calls one ledger operation and reports.
#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "api/SettingsJson.h"

namespace orvela::api {

void PresetRoute(RouteContext& ctx) {
  ChurchSettings settings = ctx.store.LoadSettings();
  OrvelaDB::ApplyPreset(ReadText(*ctx.request, "denomination", "general"), settings);
  ctx.response["ok"] = true;
  ctx.response["settings"] = SettingsToJson(settings);
}

void SettingsRoute(RouteContext& ctx) {
  ChurchSettings settings = ctx.store.LoadSettings();
  ApplySettingsMembers(*ctx.request, settings);
  std::string error;
  if (!ctx.store.SaveSettings(settings, error)) return Refuse(ctx, error);
  ctx.response["ok"] = true;
}

void GroupRoute(RouteContext& ctx) {
  std::string leader = ReadText(*ctx.request, "leader", "");
  std::string name = ReadText(*ctx.request, "name", "");
  std::string error;
  if (!ctx.store.AddGroup(name, leader, error)) return Refuse(ctx, error);
  ctx.response["ok"] = true;
}

void MemberRoute(RouteContext& ctx) {
  const Json& r = *ctx.request;
  std::string role = ReadText(r, "role", "Member");
  int32_t groupId = ReadInt(r, "districtID", 1);
  std::string phone = ReadText(r, "phone", "");
  std::string name = ReadText(r, "name", "");
  std::string code;
  std::string error;
  if (!ctx.store.AddMember(name, phone, groupId, role, code, error)) return Refuse(ctx, error);
  ctx.response["ok"] = true;
  ctx.response["code"] = code;
}

void CampaignRoute(RouteContext& ctx) {
  const Json& r = *ctx.request;
  bool startNew = ReadFlag(r, "startNew", false);
  double target = ReadAmount(r, "targetKES", 0);
  std::string title = ReadText(r, "title", "");
  int64_t campaignId = 0;
  std::string error;
  if (!ctx.store.SetCampaign(title, target, startNew, campaignId, error)) return Refuse(ctx, error);
  ctx.response["ok"] = true;
  ctx.response["campaignID"] = campaignId;
}

void PledgeRoute(RouteContext& ctx) {
  const Json& r = *ctx.request;
  int64_t campaignId = ctx.store.ActiveCampaign();
  std::string dueDate = ReadText(r, "dueDate", "2026-12-31");
  double amount = ReadAmount(r, "amount", 0);
  int32_t memberId = ReadInt(r, "memberID", 0);
  std::string error;
  if (!ctx.store.AddPledge(campaignId, memberId, amount, dueDate, error)) return Refuse(ctx, error);
  ctx.response["ok"] = true;
}

}  // namespace orvela::api
