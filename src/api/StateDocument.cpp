#include "api/StateDocument.h"

#include <algorithm>

#include "api/Gamification.h"
#include "api/SettingsJson.h"
#include "api/StateLists.h"
#include "api/RouteReply.h"
#include "base/Json.h"
#include "documents/OfficialReceipt.h"
#include "documents/ReportDocuments.h"
#include "documents/ThermalReceipt.h"
#include "ledger/ReportReads.h"
#include "ledger/StateReads.h"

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

// Both documents of the newest receipt with a number, or two empty texts when there is none.
void AddLatestReceipt(OrvelaDB& store, const std::vector<ReceiptRecord>& recent, const ChurchSettings& settings,
                      ordered_json& doc) {
  auto newest = std::find_if(recent.begin(), recent.end(), [](const ReceiptRecord& r) { return !r.receiptNo.empty(); });
  std::optional<ReceiptRecord> rec;
  if (newest != recent.end()) rec = store.LoadReceipt(newest->receiptNo);
  if (!rec) {
    doc["latestReceiptHTML"] = std::string();
    doc["latestThermal"] = std::string();
    return;
  }
  // Shown again from the ledger, so printed from here it is a copy, never a second original.
  rec->copyNumber = std::max(rec->printCount, 1);
  nlohmann::ordered_json documents;
  AddReceiptDocuments(documents, *rec, settings);
  doc["latestReceiptHTML"] = documents["officialHTML"];
  doc["latestThermal"] = documents["thermal80mm"];
}

// The newest entries of a list that runs oldest first.
std::vector<GivingPeriod> Latest(std::vector<GivingPeriod> periods, size_t count) {
  if (periods.size() > count) periods.erase(periods.begin(), periods.end() - static_cast<std::ptrdiff_t>(count));
  return periods;
}

// Money out, each fund's balance and giving over time, all time; the charts show the latest
// twelve weeks and twelve months.
void AddMoneyFlows(const ReportValues& allTime, ordered_json& doc) {
  constexpr size_t kShownPeriods = 12;
  doc["moneyOutKES"] = allTime.balances.MoneyOut();
  doc["fundBalances"] = FundBalanceList(allTime.balances, allTime.settings);
  doc["givingByWeek"] = GivingList(Latest(allTime.givingByWeek, kShownPeriods));
  doc["givingByMonth"] = GivingList(Latest(allTime.givingByMonth, kShownPeriods));
}

}  // namespace

ordered_json BuildStateDocument(OrvelaDB& store) {
  // The summary report of all time reads the settings, the figures and every money flow the
  // dashboard shows, so they are read once for both.
  const ReportValues summary = ReadReport(store, ReportKind::Summary, 0, {});
  const ChurchSettings& settings = summary.settings;
  const DashboardFigures& figures = summary.figures;
  std::string campaignTitle;
  int64_t campaignId = store.ActiveCampaign(campaignTitle);

  ordered_json doc;
  doc["settings"] = SettingsToJson(settings);
  doc["kpis"] = Kpis(figures, campaignId, campaignTitle);
  doc["lastAttendanceTotal"] = figures.lastAttendance;
  doc["openVisitorsCount"] = figures.openFollowups;
  doc["totalWelfarePaidKES"] = figures.welfarePaid;
  doc["gamification"] = Gamification(figures, settings);
  doc["districts"] = DistrictList(ReadGroupList(store));
  std::vector<ReceiptRecord> recent = ReadRecentReceipts(store);
  doc["receipts"] = ReceiptList(recent);
  AddLatestReceipt(store, recent, settings, doc);
  doc["members"] = MemberList(ReadMemberList(store));
  doc["pledges"] = PledgeList(ReadPledgeList(store));
  doc["suspense"] = SuspenseList(ReadSuspenseList(store));
  doc["sms"] = SmsList(ReadSmsList(store));
  doc["attendance"] = AttendanceList(ReadAttendanceList(store));
  doc["welfarePayouts"] = WelfareList(ReadWelfareList(store));
  doc["auditTrail"] = AuditList(ReadAuditList(store));
  doc["defaultReportHTML"] = receipt::ReportHtml(summary);
  AddMoneyFlows(summary, doc);
  return doc;
}

// Written as the server writes every reply, so a measure of this is a measure of /api/state.
std::string BuildStateJson(OrvelaDB& store) { return DumpJson(BuildStateDocument(store)); }

void HandleState(RouteContext& ctx) { ctx.response = BuildStateDocument(ctx.store); }

}  // namespace orvela::api
