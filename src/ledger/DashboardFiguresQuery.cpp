// Dashboard figures: nine small aggregate reads; the receipts and the outbox are read through their
// running totals (RunningTotals.h). Voided receipts count in none of them.
#include <algorithm>
#include <limits>

#include "ledger/OrvelaDB.h"
#include "ledger/RunningTotals.h"

namespace orvela {

namespace {

// Counts are 32-bit in the figures; a sum of huge head counts must not wrap into a negative.
int32_t Count32(int64_t value) {
  // The clamp must come before the cast: 3,000,000,000 becomes 2,147,483,647, where a bare cast
  // would give -1,294,967,296.
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The live receipts' figures from the running totals per gift day, so the cost follows the number
// of days with gifts, not of receipts.
void ReadReceiptTotals(OrvelaDB& db, DashboardFigures& f, const Period& period) {
  // The same range builds the SQL condition and its parameters below, so the two agree on which
  // ends are set.
  const IsoDateRange range = PeriodRange(period);
  // Sums over no rows are NULL in SQL, hence the COALESCE around the count. The second name in
  // each pair is the result column read back below. "WHERE 1 = 1" is there because RangeCondition
  // yields either nothing or text beginning with " AND ".
  auto q = db.OpenQuery(
      "SELECT COALESCE(SUM(receipt_count),0) AS cnt, " +
          KesSums({{"total_cents", "tot"},
                   {"tithe_cents", "tithe"},
                   {"offering_cents", "off"},
                   {"harambee_cents", "har"},
                   {"welfare_cents", "wel"},
                   {"thanksgiving_cents", "thk"},
                   {"mpesa_cents", "mp"},
                   {"cash_cents", "cs"},
                   {"other_cents", "bk"}}) +
          " FROM gift_day_totals WHERE 1 = 1" + RangeCondition("gift_day", range) + ";",
      RangeParams(range));
  if (q->Eof()) return;
  f.receiptCount = Count32(q->Int("cnt"));
  f.total = q->Double("tot");
  f.tithe = q->Double("tithe");
  f.offering = q->Double("off");
  f.harambee = q->Double("har");
  f.welfare = q->Double("wel");
  f.thanksgiving = q->Double("thk");
  f.mpesa = q->Double("mp");
  f.cash = q->Double("cs");
  f.bankOther = q->Double("bk");
}

// Runs a query without parameters and takes the named column of its first row, or 0 when there is
// no row.
int64_t ReadInt(OrvelaDB& db, const char* sql, const char* column) {
  auto q = db.OpenQuery(sql);
  return q->Eof() ? 0 : q->Int(column);
}

// The counterpart of ReadInt for amounts; no row again means 0, as when no campaign is active.
double ReadDouble(OrvelaDB& db, const char* sql, const char* column) {
  auto q = db.OpenQuery(sql);
  return q->Eof() ? 0 : q->Double(column);
}

}  // namespace

// The period narrows just the receipt totals. The remaining figures are read without it, so they
// stay the same whichever period is chosen.
DashboardFigures OrvelaDB::LoadDashboardFigures(const Period& period) {
  DashboardFigures f;
  ReadReceiptTotals(*this, f, period);
  f.memberCount = Count32(ReadInt(*this, "SELECT COUNT(*) AS cnt FROM members;", "cnt"));
  // With several active campaigns the one with the highest id supplies the target.
  f.projectTarget = ReadDouble(
      *this, "SELECT id, target_kes FROM campaigns WHERE active = 1 ORDER BY id DESC LIMIT 1;", "target_kes");
  f.raised = ReadDouble(*this,
                        "SELECT COALESCE(SUM(p.paid_kes), 0) AS raised FROM pledges p "
                        "JOIN campaigns c ON c.id = p.campaign_id WHERE c.active = 1;",
                        "raised");
  // Counts the entries still marked OPEN; matched ones drop out.
  f.openSuspense =
      Count32(ReadInt(*this, "SELECT COUNT(*) AS cnt FROM mpesa_suspense WHERE status = 'OPEN';", "cnt"));
  // Reads the message counts kept per status instead of counting the messages themselves.
  f.queuedSms = Count32(ReadInt(
      *this, "SELECT COALESCE(SUM(messages), 0) AS cnt FROM sms_status_counts WHERE status = 'QUEUED';", "cnt"));
  // Head count of the latest service by date; of two services on one day, the higher id wins.
  // Counts of 40, 60, 30, 50 and 5 give 185.
  f.lastAttendance = Count32(ReadInt(*this,
                                     "SELECT (men_count + women_count + youth_count + children_count + "
                                     "visitors_count) AS tot FROM service_attendance "
                                     "ORDER BY service_date DESC, id DESC LIMIT 1;",
                                     "tot"));
  // A service needs following up when it had visitors or names a first visitor, even with a
  // visitor count of 0. The status is trimmed and put in capitals before the comparison, so " done
  // " counts as finished. A new closing status has to be added to this list.
  f.openFollowups = Count32(ReadInt(*this,
                                    "SELECT COUNT(*) AS cnt FROM service_attendance "
                                    "WHERE (visitors_count > 0 OR TRIM(first_visitor_name) <> '') "
                                    "AND UPPER(TRIM(followup_status)) NOT IN ('COMPLETED', 'JOINED', "
                                    "'JOINED FELLOWSHIP', 'CLOSED', 'DONE', 'NO VISITORS');",
                                    "cnt"));
  // All payouts ever made, not those of the period.
  f.welfarePaid =
      ReadDouble(*this, "SELECT COALESCE(SUM(amount_kes), 0) AS wtot FROM welfare_payouts;", "wtot");
  return f;
}

}  // namespace orvela
