// The M-Pesa organisation portal's own export: columns found by their names, preamble skipped,
// only completed money in becomes a gift, every other line refused with its reason.
#include <gtest/gtest.h>

#include "TestPaths.h"
#include "ledger/OrvelaDB.h"
#include "ledger/PortalStatement.h"
#include "support/LedgerSeed.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

// ORVELA_SOURCE_DIR is a string literal that the compiler joins to the rest, so the fixture is
// found whatever folder the tests are started from.
const char* kPortalFixture = ORVELA_SOURCE_DIR "/tests/ledger/fixtures/mpesa_portal_statement.csv";

class PortalStatementTest : public ::testing::Test {
 protected:
  // Payments are matched to members by phone number, so these two numbers decide which lines of
  // the fixture become receipts. Adding the third payer here would change the counts below.
  void SetUp() override {
    int64_t group = seed_.Group("St. Jude");
    seed_.Member("Mary Wanjiru", group, "254712345678");
    seed_.Member("John Otieno", group, "254798765432");
  }

  // Finds the receipt number by the M-Pesa code, then loads the whole record through the store. A
  // payment parked in suspense has no receipt, so it gives nothing here, just as a refused line
  // does.
  std::optional<ReceiptRecord> ReceiptWithCode(const std::string& code) {
    auto q = db_.OpenQuery("SELECT receipt_no FROM receipts WHERE tx_ref = :c;", {{":c", code}});
    if (q->Eof()) return std::nullopt;
    return db_.LoadReceipt(q->Text("receipt_no"));
  }

  test::TempDir dir_;
  // Built after dir_ and before seed_, and destroyed in the reverse order, so the store is closed
  // before its folder goes. Keep these three members in this order.
  OrvelaDB db_{dir_.Dir() + "data/orvela_vinto.sqlite3"};
  test::LedgerSeed seed_{db_};
};

TEST_F(PortalStatementTest, EveryLineOfThePortalExportEndsInOneOfTheFourCounts) {
  auto imported = db_.ImportStatement(kPortalFixture);
  ASSERT_TRUE(imported) << imported.Message();
  const ImportCounts& c = imported.value;
  EXPECT_EQ(c.matched, 2);   // Mary by her phone, John by the phone in the details
  EXPECT_EQ(c.suspense, 1);  // Peter is no member
  EXPECT_EQ(c.dupes, 1);     // Mary's line exported twice
  // Must hold before the entries are read by index; the count and the list of refused lines have
  // to agree.
  ASSERT_EQ(c.refused, 3);
  ASSERT_EQ(c.refusedLines.size(), 3u);
  // Lines are numbered as they stand in the file, not among the payments: only seven lines follow
  // the header, yet the refusals are at 8, 9 and 10, where a treasurer opening the export will
  // find them.
  EXPECT_EQ(c.refusedLines[0].line, 8);
  EXPECT_EQ(c.refusedLines[0].reason, "withdrawal");
  EXPECT_EQ(c.refusedLines[1].line, 9);
  EXPECT_EQ(c.refusedLines[1].reason, "not completed (Failed)");
  EXPECT_EQ(c.refusedLines[2].line, 10);
  EXPECT_EQ(c.refusedLines[2].reason, "withdrawal");
  // Seven lines below the header, each counted once.
  EXPECT_EQ(c.matched + c.suspense + c.dupes + c.refused, 7);

  std::optional<ReceiptRecord> mary = ReceiptWithCode("SJK1AB2CD3");
  ASSERT_TRUE(mary);
  EXPECT_EQ(mary->giverName, "Mary Wanjiru");
  EXPECT_DOUBLE_EQ(mary->funds.tithe, 1500);  // "1,500.00" with its thousands separator
  EXPECT_DOUBLE_EQ(mary->totalKes, 1500);
  EXPECT_EQ(mary->paidAt, "2026-03-01 09:14:22");
  std::optional<ReceiptRecord> john = ReceiptWithCode("SJK6UV2WX3");
  ASSERT_TRUE(john);
  EXPECT_EQ(john->giverName, "John Otieno");
  EXPECT_DOUBLE_EQ(john->funds.thanksgiving, 750);  // "Acc. THANKS" in the details
  // The payment from a stranger is kept with all that is needed to assign it by hand later: code,
  // phone, name, account reference and amount.
  auto parked = db_.OpenQuery("SELECT * FROM mpesa_suspense;");
  ASSERT_FALSE(parked->Eof());
  EXPECT_EQ(parked->Text("tx_ref"), "SJK2EF4GH5");
  EXPECT_EQ(parked->Text("sender_phone"), "254700999888");
  EXPECT_EQ(parked->Text("sender_label"), "PETER KAMAU");
  EXPECT_EQ(parked->Text("account_hint"), "OFFERING");
  EXPECT_DOUBLE_EQ(parked->Double("amount_kes"), 300);
  for (const char* refusedCode : {"SJK3IJ6KL7", "SJK4MN8OP9", "SJK5QR0ST1"}) EXPECT_FALSE(ReceiptWithCode(refusedCode));
}

TEST_F(PortalStatementTest, ImportingTheSameExportAgainAddsNothing) {
  ASSERT_TRUE(db_.ImportStatement(kPortalFixture));
  auto again = db_.ImportStatement(kPortalFixture);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value.matched, 0);
  EXPECT_EQ(again.value.suspense, 0);
  // The two matched codes, the parked one and the line that was already a repeat make 4. A code
  // waiting in suspense therefore counts as known, just like one on a receipt.
  EXPECT_EQ(again.value.dupes, 4);
  // Refused lines are judged afresh on each import and come out as refused again, not as
  // duplicates.
  EXPECT_EQ(again.value.refused, 3);
}

TEST_F(PortalStatementTest, ColumnsAreFoundByNameInAnyOrderAndCase) {
  std::string path = dir_.Dir() + "portal.csv";
  test::WriteFile(path,
                  "OTHER PARTY INFO,paid in,extra column,RECEIPT NO,completion time,transaction status\r\n"
                  "254712345678 - MARY WANJIRU,250,ignored,SJZ9,2026-03-04 07:00:00,completed\r\n"
                  "254712345678 - MARY WANJIRU,250,ignored,SJZ8,2026-03-04 07:05:00,Pending\r\n"
                  "254712345678 - MARY WANJIRU,\"1,2\",ignored,SJZ7,2026-03-04 07:06:00,Completed\r\n"
                  "254712345678 - MARY WANJIRU,250\r\n");
  auto imported = db_.ImportStatement(path);
  ASSERT_TRUE(imported) << imported.Message();
  EXPECT_EQ(imported.value.matched, 1);
  // In file order: the pending line, the bad amount and the short line. The quotes make "1,2" a
  // single field, and its comma does not separate thousands as the one in "1,500.00" does, so it
  // is refused instead of being read as 12 or 1.2. The last line is refused for its length,
  // although its phone and amount are readable.
  ASSERT_EQ(imported.value.refusedLines.size(), 3u);
  EXPECT_EQ(imported.value.refusedLines[0].reason, "not completed (Pending)");
  EXPECT_EQ(imported.value.refusedLines[1].reason, "the amount \"1,2\" is not an amount");
  EXPECT_EQ(imported.value.refusedLines[2].reason, "it has 2 columns; the statement's header has 6");
  std::optional<ReceiptRecord> mary = ReceiptWithCode("SJZ9");
  ASSERT_TRUE(mary);
  EXPECT_DOUBLE_EQ(mary->funds.offering, 250);  // no account reference: the offering
}

// Three columns make a header the portal's: receipt, time and money paid in. Case, underscores, a
// currency in brackets and some other names for the same columns are accepted, while a header
// lacking the paid-in column gives nothing.
TEST(PortalHeader, NeedsTheReceiptTheTimeAndThePaidInColumns) {
  struct Case {
    std::vector<std::string> fields;
    bool portal;
  } cases[] = {
      {{"Receipt No.", "Completion Time", "Paid In"}, true},
      {{"receipt_no", "COMPLETION TIME", "Paid in (KES)"}, true},
      {{"Receipt No.", "Completion Time", "Details"}, false},
      {{"TxRef", "CompletionTime", "Phone", "SenderLabel", "AccountRef", "AmountKES"}, false},
      {{"Transaction ID", "Completed Time", "Money In", "Money Out"}, true},
  };
  // Only recognition is checked here; the import tests above show that the columns found are read
  // correctly.
  for (const Case& c : cases) EXPECT_EQ(statement::ReadPortalHeader(c.fields).has_value(), c.portal) << c.fields[0];
}

}  // namespace
}  // namespace orvela
