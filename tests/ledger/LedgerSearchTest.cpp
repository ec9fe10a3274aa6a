// Finding receipts and members by each key, beyond the dashboard's latest forty.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "ledger/LedgerSearch.h"
#include "ledger/OrvelaDB.h"
#include "support/LedgerSeed.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

using Numbers = std::set<std::string>;

// Each test gets a ledger of its own with two groups and two members. Found and MemberNames reduce
// the rows to a set, so order and paging are left to the tests that call the search directly.
class LedgerSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zoneA_ = seed_.Group("St. Jude");
    zoneB_ = seed_.Group("St. Anne");
    // Members get their codes in the order they are added: a later test expects John as mbr-1002
    // and the next member as mbr-1003, so another member seeded before them would shift those
    // codes.
    mary_ = seed_.Member("Mary Wanjiru", zoneA_, "254712345678");
    john_ = seed_.Member("John Otieno", zoneB_, "254798765432");
  }

  // Member 0 stands for a visitor, and an empty paidAt leaves createdAt to decide the day. The
  // tests use the returned text as the receipt number in their expected sets.
  std::string Gift(const std::string& no, int64_t member, const std::string& giver, const std::string& mode,
                   std::array<double, 5> funds, const std::string& createdAt, const std::string& paidAt = "") {
    test::SeedReceipt r;
    r.receiptNo = no;
    r.memberId = member;
    r.giver = giver;
    r.mode = mode;
    r.funds = funds;
    r.createdAt = createdAt;
    r.paidAt = paidAt;
    return seed_.Receipt(r);
  }

  // The numbers of the receipts found (the first page of up to 200).
  Numbers Found(ReceiptSearch search) {
    // The default page holds 40 rows and would cut off a longer result. The search is passed by
    // value, so the caller's own page setting stays as it was.
    search.page.size = PageRequest::kLargestSize;
    auto found = SearchReceipts(db_, search);
    EXPECT_TRUE(found) << found.Message();
    Numbers numbers;
    for (const ReceiptRecord& r : found.value.rows) numbers.insert(r.receiptNo);
    return numbers;
  }

  std::set<std::string> MemberNames(MemberSearch search) {
    auto found = SearchMembers(db_, search);
    EXPECT_TRUE(found) << found.Message();
    std::set<std::string> names;
    for (const MemberRow& m : found.value.rows) names.insert(m.fullName);
    return names;
  }

  test::TempDir dir_;
  OrvelaDB db_{dir_.Dir() + "data/orvela_vinto.sqlite3"};
  test::LedgerSeed seed_{db_};
  int64_t zoneA_ = 0, zoneB_ = 0, mary_ = 0, john_ = 0;
};

// The digits are compared as a whole number, not as a piece of text: 12 and 0012 both find 0012 of
// either year but not 0120, and 1 finds nothing. A year in front narrows it, so 2025-0012 leaves
// one. A query with no digits, such as RCT, finds nothing rather than everything.
TEST_F(LedgerSearchTest, ReceiptNumberInAnyCaseWithOrWithoutItsPrefix) {
  Gift("RCT-2026-0012", mary_, "Mary Wanjiru", "M-Pesa", {100, 0, 0, 0, 0}, "2026-03-01 09:00:00");
  Gift("RCT-2026-0120", john_, "John Otieno", "M-Pesa", {200, 0, 0, 0, 0}, "2026-03-01 09:05:00");
  Gift("RCT-2025-0012", mary_, "Mary Wanjiru", "M-Pesa", {300, 0, 0, 0, 0}, "2025-03-01 09:00:00");
  struct Case {
    const char* query;
    Numbers found;
  } cases[] = {
      {"RCT-2026-0012", {"RCT-2026-0012"}},
      {"rct-2026-0012", {"RCT-2026-0012"}},
      {"  Rct-2026-0012 ", {"RCT-2026-0012"}},
      {"12", {"RCT-2026-0012", "RCT-2025-0012"}},
      {"0012", {"RCT-2026-0012", "RCT-2025-0012"}},
      {"rcp-000012", {"RCT-2026-0012", "RCT-2025-0012"}},  // another spelling of the prefix: the number decides
      {"2025-0012", {"RCT-2025-0012"}},
      {"120", {"RCT-2026-0120"}},
      {"RCT", {}},
      {"999", {}},
      {"1", {}},
  };
  for (const Case& c : cases) {
    ReceiptSearch search;
    search.number = c.query;
    EXPECT_EQ(Found(search), c.found) << c.query;
  }
}

TEST_F(LedgerSearchTest, NameAndPhoneInEachOfTheirForms) {
  std::string m1 = Gift("RCT-2026-0001", mary_, "Mary Wanjiru", "M-Pesa", {100, 0, 0, 0, 0}, "2026-03-01 09:00:00");
  std::string j1 = Gift("RCT-2026-0002", john_, "John Otieno", "Cash Envelope", {0, 50, 0, 0, 0}, "2026-03-01 09:05:00");
  std::string v1 = Gift("RCT-2026-0003", 0, "Visitor: 50% Club", "Cash Envelope", {0, 10, 0, 0, 0}, "2026-03-01 09:06:00");
  std::string v2 = Gift("RCT-2026-0004", 0, "Visitor: Tithe_A", "Cash Envelope", {0, 10, 0, 0, 0}, "2026-03-01 09:07:00");
  // The near miss for both special characters: read as wildcards, 50% would also match this name's
  // 50 Club and _a its XA, so those two cases would find too much.
  std::string v3 = Gift("RCT-2026-0005", 0, "Visitor: TitheXA 50 Club", "Cash Envelope", {0, 10, 0, 0, 0},
                        "2026-03-01 09:08:00");
  // The members' phones are seeded in the 254 form, so a leading 0, a plus sign or spaces in the
  // key must not matter. The start of a number is enough, as 0798 shows, and an empty key sets no
  // limit.
  struct Case {
    const char* name;
    const char* phone;
    Numbers found;
  } cases[] = {
      {"mary", "", {m1}},
      {"WANJ", "", {m1}},
      {"otieno", "", {j1}},
      {"50%", "", {v1}},         // a % typed is a percent sign, not "anything"
      {"_a", "", {v2}},          // an underscore is an underscore, not "any one letter"
      {"visitor", "", {v1, v2, v3}},
      {"", "0712345678", {m1}},
      {"", "+254712345678", {m1}},
      {"", "254712345678", {m1}},
      {"", "0712 345 678", {m1}},
      {"", "0798", {j1}},
      {"", "0700111222", {}},
      {"mary", "0798765432", {}},  // both keys must hold
  };
  for (const Case& c : cases) {
    ReceiptSearch search;
    search.name = c.name;
    search.phone = c.phone;
    EXPECT_EQ(Found(search), c.found) << c.name << " / " << c.phone;
  }
}

TEST_F(LedgerSearchTest, DatesFundAndModeFilterTogether) {
  std::string a = Gift("RCT-2026-0001", mary_, "Mary Wanjiru", "M-Pesa", {100, 0, 0, 0, 0}, "2026-02-28 23:59:00");
  std::string b = Gift("RCT-2026-0002", mary_, "Mary Wanjiru", "MPESA", {0, 0, 0, 40, 0}, "2026-03-01 00:00:00");
  std::string c = Gift("RCT-2026-0003", john_, "John Otieno", "Cash Envelope", {0, 0, 0, 60, 0}, "2026-03-31 18:00:00");
  // Recorded in April, paid in March: the payment's own day decides.
  std::string d = Gift("RCT-2026-0004", john_, "John Otieno", "m-pesa ", {0, 25, 0, 0, 0}, "2026-04-02 08:00:00",
                       "2026-03-30 17:45:12");
  std::string e = Gift("RCT-2026-0005", john_, "John Otieno", "Bank Transfer", {0, 0, 0, 0, 80}, "2026-04-01 08:00:00");
  // Fund numbers start at 1 here and 0 means any fund, so fund 4 is the fourth entry of the funds
  // array. In the last case March leaves b, c and d, fund 4 drops d and M-PESA drops c, which
  // leaves b.
  struct Case {
    const char* from;
    const char* to;
    int fund;
    const char* mode;
    Numbers found;
  } cases[] = {
      {"2026-03-01", "2026-03-31", 0, "", {b, c, d}},
      {"2026-03-01", "", 0, "", {b, c, d, e}},
      {"", "2026-03-01", 0, "", {a, b}},
      {"2026-03-01", "2026-03-01", 0, "", {b}},
      {"", "", 4, "", {b, c}},
      {"", "", 1, "", {a}},
      {"", "", 0, "M-Pesa", {a, b, d}},
      {"", "", 0, "mpesa", {a, b, d}},
      {"", "", 0, "bank transfer", {e}},
      {"2026-03-01", "2026-03-31", 4, "M-PESA", {b}},
  };
  for (const Case& k : cases) {
    ReceiptSearch search;
    search.days = {k.from, k.to};
    search.fundSlot = k.fund;
    search.mode = k.mode;
    EXPECT_EQ(Found(search), k.found) << k.from << ".." << k.to << " fund " << k.fund << " " << k.mode;
  }
}

TEST_F(LedgerSearchTest, BadKeysAreRefusedInWords) {
  struct Case {
    // Each case changes one key of a fresh search, so the refusal can come from that key alone;
    // says is a piece of the message, not all of it.
    std::function<void(ReceiptSearch&)> set;
    const char* says;
  } cases[] = {
      {[](ReceiptSearch& s) { s.days.from = "2026-02-30"; }, "2026-02-30"},
      {[](ReceiptSearch& s) { s.days.from = "01/03/2026"; }, "yyyy-mm-dd"},
      {[](ReceiptSearch& s) { s.days = {"2026-03-31", "2026-03-01"}; }, "before it starts"},
      {[](ReceiptSearch& s) { s.fundSlot = 6; }, "five funds"},
      {[](ReceiptSearch& s) { s.phone = "none"; }, "not a phone number"},
      {[](ReceiptSearch& s) { s.number = "RCT-99999999999999999999"; }, "not a receipt number"},
  };
  // 2026-02-30 has the right shape but is no real day, and twenty nines are more than a 64-bit
  // integer can hold. Both are refused, while a well-formed number that is not in the ledger just
  // finds nothing.
  for (const Case& c : cases) {
    ReceiptSearch search;
    c.set(search);
    auto found = SearchReceipts(db_, search);
    EXPECT_FALSE(found);
    EXPECT_NE(found.Message().find(c.says), std::string::npos) << found.Message();
  }
}

TEST_F(LedgerSearchTest, PagesReachPastTheLatestFortyAndVoidedReceiptsAreFoundMarked) {
  // All 45 share one time, so the time cannot order them; the later recorded must come first. Page
  // one therefore runs from 0045 to 0006 and page two from 0005 to 0001.
  for (int i = 1; i <= 45; ++i) {
    char no[32];
    std::snprintf(no, sizeof no, "RCT-2026-%04d", i);
    Gift(no, mary_, "Mary Wanjiru", "M-Pesa", {10.0 * i, 0, 0, 0, 0}, "2026-03-01 09:00:00");
  }
  seed_.Void("RCT-2026-0003", "Typed the wrong member");
  ReceiptSearch search;
  search.phone = "0712345678";
  auto first = SearchReceipts(db_, search);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.value.total, 45);
  ASSERT_EQ(first.value.rows.size(), 40u);
  EXPECT_EQ(first.value.rows.front().receiptNo, "RCT-2026-0045");
  search.page.page = 2;
  auto second = SearchReceipts(db_, search);
  ASSERT_TRUE(second);
  ASSERT_EQ(second.value.rows.size(), 5u);
  EXPECT_EQ(second.value.rows.back().receiptNo, "RCT-2026-0001");
  // Page two reads 0005, 0004, 0003, so the voided receipt sits at index 2; the size check above
  // keeps that index in range.
  const ReceiptRecord& voided = second.value.rows[2];
  EXPECT_EQ(voided.receiptNo, "RCT-2026-0003");
  EXPECT_TRUE(voided.Voided());
  EXPECT_EQ(voided.voidReason, "Typed the wrong member");
  search.page = {3, 40};
  EXPECT_TRUE(SearchReceipts(db_, search).value.rows.empty());
}

TEST_F(LedgerSearchTest, MembersByNameCodePhoneGroupAndStatus) {
  seed_.Member("Grace 100% Akinyi", zoneA_, "254722000111");
  // John becomes the one inactive member and is also the only one in zone B, which is why zone B
  // with status active finds nobody.
  db_.Execute("UPDATE members SET active = 0 WHERE id = :id;", {{":id", john_}});
  // The duplicate shares Mary's first name, group and phone, so merged_into is what has to keep it
  // out of the results.
  int64_t dup = seed_.Member("Mary W. (duplicate)", zoneA_, "254712345678");
  db_.Execute("UPDATE members SET merged_into = :m WHERE id = :id;", {{":m", mary_}, {":id", dup}});
  db_.Commit();
  // Local copies, so that the [=] lambdas hold the ids themselves and not a pointer to the
  // fixture.
  const int64_t zoneA = zoneA_, zoneB = zoneB_;
  // The text key looks in name, code and phone alike, as its first three cases show. With no key
  // set, active and inactive members are both found.
  struct Case {
    std::function<void(MemberSearch&)> set;
    std::set<std::string> names;
  } cases[] = {
      {[](MemberSearch& s) { s.name = "mary"; }, {"Mary Wanjiru"}},  // the merged duplicate is never found
      {[](MemberSearch& s) { s.name = "100%"; }, {"Grace 100% Akinyi"}},
      {[](MemberSearch& s) { s.name = "%"; }, {"Grace 100% Akinyi"}},
      {[](MemberSearch& s) { s.code = "mbr-1002"; }, {"John Otieno"}},
      {[](MemberSearch& s) { s.phone = "+254 798 765 432"; }, {"John Otieno"}},
      {[](MemberSearch& s) { s.phone = "0722000111"; }, {"Grace 100% Akinyi"}},
      {[=](MemberSearch& s) { s.groupId = zoneA; }, {"Mary Wanjiru", "Grace 100% Akinyi"}},
      {[](MemberSearch& s) { s.status = "inactive"; }, {"John Otieno"}},
      {[](MemberSearch& s) { s.status = "active"; }, {"Mary Wanjiru", "Grace 100% Akinyi"}},
      {[](MemberSearch&) {}, {"Mary Wanjiru", "John Otieno", "Grace 100% Akinyi"}},
      {[=](MemberSearch& s) { s.groupId = zoneB, s.status = "active"; }, {}},
      {[](MemberSearch& s) { s.text = "wanjiru"; }, {"Mary Wanjiru"}},
      {[](MemberSearch& s) { s.text = "mbr-1003"; }, {"Grace 100% Akinyi"}},
      {[](MemberSearch& s) { s.text = "0798 765"; }, {"John Otieno"}},
      {[](MemberSearch& s) { s.text = "100%"; }, {"Grace 100% Akinyi"}},  // not written as a phone number: the name decides
  };
  for (const Case& c : cases) {
    MemberSearch search;
    c.set(search);
    EXPECT_EQ(MemberNames(search), c.names);
  }
  // An unknown status is refused; it does not pass for a filter that matches nobody.
  MemberSearch sleeping;
  sleeping.status = "sleeping";
  EXPECT_FALSE(SearchMembers(db_, sleeping));
}

TEST_F(LedgerSearchTest, MemberPagesCountEveryMatch) {
  for (int i = 0; i < 7; ++i) seed_.Member("Choir member " + std::to_string(i), zoneB_, "25471100000" + std::to_string(i));
  MemberSearch choir;
  choir.name = "choir";
  // Page 2 with 3 rows a page skips members 0 to 2 and holds 3 to 5, which leaves one row for page
  // 3. The total still counts all 7 matches.
  choir.page = {2, 3};
  auto page = SearchMembers(db_, choir);
  ASSERT_TRUE(page);
  EXPECT_EQ(page.value.total, 7);
  ASSERT_EQ(page.value.rows.size(), 3u);
  EXPECT_EQ(page.value.rows[0].fullName, "Choir member 3");  // none has given: in the order they joined
  choir.page = {3, 3};
  auto last = SearchMembers(db_, choir);
  ASSERT_EQ(last.value.rows.size(), 1u);
  EXPECT_EQ(last.value.rows[0].fullName, "Choir member 6");
}

}  // namespace
}  // namespace orvela
