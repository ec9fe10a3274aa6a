#include "api/StateDocument.h"

#include "api/Gamification.h"
#include "api/SettingsJson.h"
#include "api/StateLists.h"
#include "documents/ReceiptFormatter.h"

namespace orvela::api {

namespace {

using nlohmann::ordered_json;

ordered_json Kpis(const DashboardFigures& f, int64_t campaignId, const std::string& campaignTitle) {
  ordered_json k;
  k["totalKES"] = f.total;
  k["titheKES"] = f.tithe;
  k["offeringKES"] = f.offering;
  k["harambeeKES"] = f.harambee;
  k["welfareKES"] = f.welfare;
  k["thanksgivingKES"] = f.thanksgiving;
  k["mpesaTotalKES"] = f.mpesa;
  k["cashTotalKES"] = f.cash;
  k["bankTotalKES"] = f.bankOther;
  k["targetKES"] = f.projectTarget;
  k["raisedKES"] = f.raised;
  k["campaignID"] = campaignId;
  k["campaignTitle"] = campaignTitle;
  k["memberCount"] = f.memberCount;
  k["receiptCount"] = f.receiptCount;
  k["suspenseCount"] = f.openSuspense;
  k["pendingSMSCount"] = f.queuedSms;
  k["lastAttendanceTotal"] = f.lastAttendance;
  k["openVisitorsCount"] = f.openFollowups;
  k["totalWelfarePaidKES"] = f.welfarePaid;
  return k;
}

// Both documents of the newest receipt, or two empty texts when it is gone.
void AddLatestReceipt(OrvelaDB& store, const std::string& receiptNo, const ChurchSettings& settings,
                      ordered_json& doc) {
  ReceiptRecord rec;
  bool found = !receiptNo.empty() && store.LoadReceipt(receiptNo, rec);
  doc["latestReceiptHTML"] = found ? TReceiptFormatter::OfficialReceiptHtml(rec, settings) : std::string();
  doc["latestThermal"] = found ? TReceiptFormatter::ThermalReceiptText(rec, settings) : std::string();
}

}  // namespace

ordered_json BuildStateDocument(OrvelaDB& store) {
  ChurchSettings settings = store.LoadSettings();
  DashboardFigures figures = store.LoadDashboardFigures();
  std::string campaignTitle;
  int64_t campaignId = store.ActiveCampaign(campaignTitle);

  ordered_json doc;
  doc["settings"] = SettingsToJson(settings);
  doc["kpis"] = Kpis(figures, campaignId, campaignTitle);
  doc["lastAttendanceTotal"] = figures.lastAttendance;
  doc["openVisitorsCount"] = figures.openFollowups;
  doc["totalWelfarePaidKES"] = figures.welfarePaid;
  doc["gamification"] = Gamification(figures, settings);
  doc["districts"] = DistrictList(store);
  std::string newestReceiptNo;
  doc["receipts"] = ReceiptList(store, newestReceiptNo);
  AddLatestReceipt(store, newestReceiptNo, settings, doc);
  doc["members"] = MemberList(store);
  doc["pledges"] = PledgeList(store);
  doc["suspense"] = SuspenseList(store);
  doc["sms"] = SmsList(store);
  doc["attendance"] = AttendanceList(store);
  doc["welfarePayouts"] = WelfareList(store);
  doc["defaultReportHTML"] = TReceiptFormatter::ReportHtml(store, "summary", 0);
  return doc;
}

std::string BuildStateJson(OrvelaDB& store) {
  return BuildStateDocument(store).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void StateRoute(RouteContext& ctx) { ctx.response = BuildStateDocument(ctx.store); }

}  // namespace orvela::api
