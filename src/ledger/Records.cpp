// Attendance and welfare registers: one insert each, after the entry is trimmed, defaulted and
// checked. The new row's id is read back as the table's highest id.
#include <algorithm>

#include "base/MoneyText.h"
#include "base/Text.h"
#include "ledger/MoneyRules.h"
#include "ledger/OrvelaDB.h"

namespace orvela {

namespace {

// Both add methods follow one path: clean the entry, refuse it with a sentence for the treasurer,
// bind the values and insert them inside WriteOperation. A refusal or failed write comes back with
// id 0, so a caller tests the result before using the id. The follow-up method changes the status
// on an attendance row that already exists.
constexpr const char* kNoAttendance = "Please enter attendance counts greater than 0 for at least one group.";
constexpr const char* kNoBeneficiary = "Please enter the beneficiary's full name.";
constexpr const char* kNoWelfareAmount = "Please enter a welfare support amount greater than KES 0.";

// Text made only of spaces counts as missing, so "   " yields the fallback, while " Relief " is
// stored as "Relief".
std::string OrDefault(const std::string& text, const std::string& fallback) {
  std::string trimmed = Trim(text);
  return trimmed.empty() ? fallback : trimmed;
}

// The query passed in must name its result column "lid", the only column read here.
int64_t HighestId(OrvelaDB& db, const char* sql) {
  auto q = db.OpenQuery(sql);
  return q->Eof() ? 0 : q->Int("lid");
}

}  // namespace

// Negative counts are raised to 0 first, so they cannot cancel real ones: men -5 and women 3 make
// 3, not -2. The sum runs in 64 bits, where five full 32-bit counts cannot overflow.
Outcome<int64_t> OrvelaDB::AddAttendance(const AttendanceEntry& entry) {
  int64_t men = std::max(entry.men, 0);
  int64_t women = std::max(entry.women, 0);
  int64_t youth = std::max(entry.youth, 0);
  int64_t children = std::max(entry.children, 0);
  int64_t visitors = std::max(entry.visitors, 0);
  // The visitor named below is counted only after this test: a name alone is not attendance.
  if (men + women + youth + children + visitors <= 0) return {Refusal(kNoAttendance), 0};
  std::string visitorName = Trim(entry.firstVisitorName);
  std::string status = Trim(entry.followupStatus);
  // A status that was typed in is kept. Only a blank one is derived, and a visitor's name is
  // enough to leave the follow-up open even when the visitor count is 0.
  if (status.empty()) status = (visitors > 0 || !visitorName.empty()) ? "Open" : "Completed";
  // A named visitor with a count of 0 is stored as 1, so the row does not name someone it fails to
  // count. A count of 4 with a name stays 4.
  if (!visitorName.empty() && visitors == 0) visitors = 1;

  sql::Params params = {
      {":sdate", OrDefault(entry.serviceDate, NowLocal("%Y-%m-%d"))},
      {":sname", OrDefault(entry.serviceName, "Sunday Main Service")},
      {":men", men},
      {":women", women},
      {":youth", youth},
      {":child", children},
      {":vis", visitors},
      {":vname", visitorName},
      {":vphone", NormalizePhone(entry.firstVisitorPhone)},
      {":inv", Trim(entry.invitedBy)},
      {":fstat", status},
      {":notes", Trim(entry.notes)},
  };
  Result written = WriteOperation(
      [&] {
        Execute("INSERT INTO service_attendance ( service_date, service_name, men_count, women_count, youth_count, "
                " children_count, visitors_count, first_visitor_name, first_visitor_phone,  invited_by, "
                "followup_status, notes) VALUES ( :sdate, :sname, :men, :women, :youth, :child, :vis, :vname, "
                ":vphone,  :inv, :fstat, :notes);",
                params);
      });
  if (!written) return {written, 0};
  return {written, HighestId(*this, "SELECT COALESCE(MAX(id), 0) AS lid FROM service_attendance;")};
}

// A blank status means the follow-up is done.
Result OrvelaDB::SetFollowupStatus(int64_t attendanceId, const std::string& status) {
  std::string trimmed = Trim(status).empty() ? "Completed" : Trim(status);
  {
    // An UPDATE that matches no row is not an SQL error, so an unknown id would otherwise be
    // reported as success. The inner block ends the query before the write starts.
    auto q = OpenQuery("SELECT id FROM service_attendance WHERE id = :id;", {{":id", attendanceId}});
    if (q->Eof()) return Refusal("That service could not be found.");
  }
  return WriteOperation([&] {
    Execute("UPDATE service_attendance SET followup_status = :s WHERE id = :id;", {{":s", trimmed}, {":id", attendanceId}});
  });
}

Outcome<int64_t> OrvelaDB::AddWelfare(const WelfareEntry& entry) {
  std::string name = Trim(entry.beneficiaryName);
  // The required name and amount are tested before the settings are loaded for the cap, so the
  // first problem found is the one reported.
  if (name.empty()) return {Refusal(kNoBeneficiary), 0};
  // Written so that NaN is refused as well.
  if (!(entry.amount > 0.009)) return {Refusal(kNoWelfareAmount), 0};
  // The upper limit comes from the church's settings, and CheckAmount's own refusal is passed on
  // unchanged.
  if (Result sane = CheckAmount(entry.amount, LoadSettings().amountCapKes, "The welfare amount"); !sane)
    return {sane, 0};
  sql::Params params = {
      {":pdate", OrDefault(entry.payoutDate, NowLocal("%Y-%m-%d"))},
      {":bname", name},
      {":bphone", NormalizePhone(entry.beneficiaryPhone)},
      {":cat", OrDefault(entry.category, "Emergency")},
      {":amt", entry.amount},
      {":appby", Trim(entry.approvedBy)},
      {":ref", Trim(entry.referenceNote)},
  };
  Result written = WriteOperation(
      [&] {
        Execute("INSERT INTO welfare_payouts ( payout_date, beneficiary_name, beneficiary_phone, category,  "
                "amount_kes, approved_by, reference_note) VALUES ( :pdate, :bname, :bphone, :cat, :amt, :appby, "
                ":ref);",
                params);
      });
  if (!written) return {written, 0};
  return {written, HighestId(*this, "SELECT COALESCE(MAX(id), 0) AS lid FROM welfare_payouts;")};
}

}  // namespace orvela
