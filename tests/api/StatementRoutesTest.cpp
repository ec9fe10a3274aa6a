// M-Pesa statement template, import and suspense resolution through the real server.
#include <gtest/gtest.h>

#include "support/LedgerAccess.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;
using test::QueryCount;
using test::QueryNumber;
using test::QueryText;
using test::Refused;
using test::TestServer;

// Builds the whole reply expected from an import, so a comparison fails on an extra or missing key
// too. "refused" is taken from the size of refusedLines, so the two cannot disagree; left out,
// they are 0 and an empty list.
json Counts(int matched, int suspense, int dupes, json refusedLines = json::array()) {
  return json{{"ok", true},         {"matched", matched},
              {"suspense", suspense}, {"dupes", dupes},
              {"refused", refusedLines.size()}, {"refusedLines", refusedLines}};
}

// Compared character by character through Refused, so a change to the server's wording has to be
// made here as well. The literals join into one string, which is why two of them end in a space.
const char* kNotAStatement =
    "This file is not an M-Pesa statement: no line has the six columns TxRef, CompletionTime, Phone, SenderLabel, "
    "AccountRef, AmountKES, and no header row of the M-Pesa portal's export (Receipt No., Completion Time, Paid In). "
    "Please choose the statement exported from M-Pesa, or fill in the template.";

// Sends the text as a JSON string and returns the parsed body; the HTTP status is not checked
// here.
json Reconcile(TestServer& srv, const std::string& csv) {
  return srv.Post("/api/reconcile-csv", json{{"csvText", csv}}).Json();
}

// Jane: member 1, MBR-0001, phone 254712345678, pledge of 10,000 to the active campaign.
// Paul: member 2, MBR-0002, phone 254722000111.
void Seed(TestServer& srv) {
  // The tests refer to members by number, so Jane has to be posted before Paul in an empty ledger.
  // Phones are entered in the local 07 form, while statements and outbox rows also use the 254
  // form.
  srv.Post("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
  srv.Post("/api/member", json{{"name", "Paul Otieno"}, {"phone", "0722000111"}, {"districtID", 0}});
  srv.Post("/api/campaign", json{{"title", "Roof"}, {"targetKES", 500000}});
  // The pledge names no campaign, so the campaign must exist before this call.
  srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", 10000}});
}

TEST(StatementRoutes, TemplateIsTheHeaderAloneAndImportsAsNothing) {
  TestServer srv;
  auto reply = srv.Get("/api/csv-template");
  ASSERT_EQ(reply.status, 200);
  // Joined without a separator, so the directory has to end in one.
  const std::string path = srv.Dir().Dir() + "exports/mpesa_statement_template.csv";
  const std::string text = test::ReadFile(path);
  EXPECT_EQ(reply.Json(), (json{{"ok", true}, {"csvPath", path}, {"csvText", text}}));
  EXPECT_EQ(text, "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES\r\n");
  // A header row is enough to make the text a statement. With no payment lines under it the import
  // succeeds with zero counts, where the empty text below is refused.
  EXPECT_EQ(Reconcile(srv, text), Counts(0, 0, 0));
  // An empty paste is no statement: it is refused, not reported as nothing matched.
  EXPECT_EQ(Reconcile(srv, ""), Refused(kNotAStatement));
  // Refused text is saved all the same: the file held the template from the import before and is
  // now empty.
  EXPECT_EQ(test::ReadFile(srv.Dir().Dir() + "exports/uploaded_statement.csv"), "");
}

TEST(StatementRoutes, UploadedTextIsSavedWithCrLfLines) {
  TestServer srv;
  // Mixes a line feed, a lone carriage return, a CR LF pair and a last line with no ending. Each
  // of the four lines is saved ending in CR LF, the last one included. The reply is ignored, since
  // only the saved file matters here.
  Reconcile(srv, "a,b\nc,d\re,f\r\ng");
  EXPECT_EQ(test::ReadFile(srv.Dir().Dir() + "exports/uploaded_statement.csv"), "a,b\r\nc,d\r\ne,f\r\ng\r\n");
}

TEST(StatementRoutes, SameStatementTwiceCountsEverythingAsDuplicates) {
  TestServer srv;
  Seed(srv);
  // QA1 has Jane's phone written with spaces and still finds her. QA2 comes from an unregistered
  // phone, and its account reference "Sunday" names no member, so it waits in suspense.
  const std::string csv =
      "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES\r\n"
      "QA1,2026-03-01 09:00,0712 345 678,JANE WANJIRU,tithe,1000\r\n"
      "QA2,2026-03-01 09:05,0799000999,UNKNOWN SENDER,Sunday,250.50\r\n";
  EXPECT_EQ(Reconcile(srv, csv), Counts(1, 1, 0));
  // One code is now on a receipt and the other in suspense, so a count of 2 needs both tables to
  // be searched for duplicates.
  EXPECT_EQ(Reconcile(srv, csv), Counts(0, 0, 2));
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 1);
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM mpesa_suspense;"), 1);
  // The giver's name comes from the member register, not from the capitals on the statement line.
  // SQLite writes a REAL joined with || as "1000.0".
  EXPECT_EQ(QueryText(srv, "SELECT giver_name || '|' || payment_mode || '|' || tithe_kes || '|' || notes FROM receipts;"),
            "Jane Wanjiru|M-Pesa|1000.0|Matched from M-Pesa statement (tithe)");
  // The phone 0799000999 is stored as 254799000999. The text ends in "|" because
  // matched_receipt_no is an empty string while the row is open; a NULL there would turn the whole
  // joined value into NULL.
  EXPECT_EQ(QueryText(srv, "SELECT tx_ref || '|' || sender_phone || '|' || sender_label || '|' || account_hint || '|' "
                           "|| amount_kes || '|' || tx_time || '|' || status || '|' || matched_receipt_no "
                           "FROM mpesa_suspense;"),
            "QA2|254799000999|UNKNOWN SENDER|Sunday|250.5|2026-03-01 09:05|OPEN|");
}

TEST(StatementRoutes, LowerCaseCodeMatchesAReceiptStoredInCapitals) {
  TestServer srv;
  Seed(srv);
  srv.Post("/api/receipt", json{{"memberID", 1}, {"txRef", "QLC77"}, {"tithe", 100}});
  // The phone is unknown, so if the lower-case code were not recognised the line would be parked;
  // the zero suspense count below rules that out. The text also shows that a header row is not
  // required.
  EXPECT_EQ(Reconcile(srv, "qlc77,t,0700000001,X,,100\n"), Counts(0, 0, 1));
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM mpesa_suspense;"), 0);
}

TEST(StatementRoutes, MemberCodeInAccountRefMatchesWithoutAKnownPhone) {
  TestServer srv;
  Seed(srv);
  // The phone belongs to nobody, so the lower-case member code alone leads to Paul. The reference
  // names no fund, and the 500 goes to offering.
  EXPECT_EQ(Reconcile(srv, "QMC1,t,0733999888,SOMEONE,mbr-0002,500\n"), Counts(1, 0, 0));
  EXPECT_EQ(QueryText(srv, "SELECT member_id || '|' || offering_kes FROM receipts;"), "2|500.0");
}

// The first two cases hold two keywords each: tithe wins over building in K1, and Dorcas wins over
// thanks in K2. An empty reference (K4) falls back to offering.
TEST(StatementRoutes, AccountRefKeywordsChooseTheFundByPrecedence) {
  TestServer srv;
  Seed(srv);
  struct Case {
    const char* code;
    const char* accountRef;
    const char* column;
  } cases[] = {
      {"K1", "TITHE AND BUILDING", "tithe_kes"}, {"K2", "DORCAS THANKS", "welfare_kes"},
      {"K3", "SUNDAY", "offering_kes"},          {"K4", "", "offering_kes"},
      {"K5", "devt", "harambee_kes"},            {"K6", "Shukrani", "thanksgiving_kes"},
      {"K7", "zaka", "tithe_kes"},               {"K8", "Caritas", "welfare_kes"},
  };
  std::string csv;
  // All lines come from Paul's phone so that each becomes a receipt, and each has its own code so
  // that none counts as a duplicate.
  for (const Case& c : cases) csv += std::string(c.code) + ",t,0722000111,PAUL," + c.accountRef + ",40\n";
  EXPECT_EQ(Reconcile(srv, csv), Counts(8, 0, 0));
  for (const Case& c : cases) {
    // A column name cannot be bound as a parameter, so it is joined into the SQL from the table
    // above, while the code is bound as :r.
    EXPECT_EQ(QueryNumber(srv, std::string("SELECT ") + c.column + " FROM receipts WHERE tx_ref = :r;",
                          {{":r", std::string(c.code)}}),
              40)
        << c.accountRef;
    // The total equals the one fund's 40, so the payment was not counted in a second fund as well.
    EXPECT_EQ(QueryNumber(srv, "SELECT total_kes FROM receipts WHERE tx_ref = :r;", {{":r", std::string(c.code)}}), 40);
  }
}

// Every line that is not blank and not a header ends as matched, waiting, already recorded, or
// refused with its line number and reason; none is dropped silently any more.
TEST(StatementRoutes, LinesThatAreNotPaymentsAreRefusedWithLineAndReason) {
  TestServer srv;
  Seed(srv);
  // Q1 is the one line that can be receipted. Its amount is quoted because the comma would
  // otherwise split it into two fields.
  const std::string csv =
      "Q1,t,0712345678,JANE,tithe,\"1,500.00\"\r\n"  // grouped amount: read, now
      "Q2,t,0712345678,JANE,tithe,0\r\n"
      "Q3,t,0712345678,JANE,tithe,-20\r\n"
      "Q4,t,0712345678,JANE,tithe,KES 20\r\n"
      ",t,0712345678,JANE,tithe,20\r\n"             // no code
      "Q5,t,0712345678,JANE,tithe\r\n"              // five fields
      "   \r\n"
      "txref,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES\r\n"
      "Q6,t,0712345678,JANE,tithe,\"1,5\"\r\n"
      "Q7,t,0799000999,X,,300000000\r\n";
  json refused = json::array({
      {{"line", 2}, {"reason", "the amount is not above KES 0"}},
      {{"line", 3}, {"reason", "the amount \"-20\" is not an amount"}},
      {{"line", 4}, {"reason", "the amount \"KES 20\" is not an amount"}},
      {{"line", 5}, {"reason", "it has no transaction code"}},
      {{"line", 6}, {"reason", "it has 5 columns; a statement line has 6"}},
      {{"line", 9}, {"reason", "the amount \"1,5\" is not an amount"}},
      {{"line", 10},
       {"reason", "The amount of KES 300,000,000.00 is above the largest amount this church accepts (KES "
                  "100,000,000.00). Please check the figure, or raise the limit in Church Settings."}},
  });
  // Ten lines give one match, seven refusals, one blank and one header. Q7 comes from an unknown
  // phone, yet suspense stays 0: the amount limit refuses a line before it can be parked.
  EXPECT_EQ(Reconcile(srv, csv), Counts(1, 0, 0, refused));
  EXPECT_EQ(QueryNumber(srv, "SELECT tithe_kes FROM receipts WHERE tx_ref = 'Q1';"), 1500);
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM mpesa_suspense;"), 0);
}

TEST(StatementRoutes, FilesThatAreNotStatementsAreRefusedAsSuch) {
  TestServer srv;
  Seed(srv);
  // The second text contains zero bytes, so its length of 27 is given; without it the string would
  // end at the first one. Its last line has seven comma-separated fields, so having enough columns
  // does not by itself make a statement.
  const std::string notStatements[] = {
      "Dear treasurer,\nplease find the payments below.\nRegards, Jane",
      std::string("PNG\r\n\x1a\n\0\0\0\rIHDR,a,b,c,d,e,f", 27),
  };
  for (const std::string& text : notStatements) EXPECT_EQ(Reconcile(srv, text), Refused(kNotAStatement));
  // Counts cannot be negative, so a sum of 0 means both tables are empty.
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;") + QueryCount(srv, "SELECT COUNT(*) FROM mpesa_suspense;"), 0);
}

TEST(StatementRoutes, ImportedReceiptKeepsThePaymentsOwnTime) {
  TestServer srv;
  Seed(srv);
  ASSERT_EQ(Reconcile(srv, "QT1,2026-02-28 19:45:10,0712345678,JANE,tithe,100\n"), Counts(1, 0, 0));
  // paid_at keeps the statement's time, while created_at must differ because it does not copy the
  // payment's time. The state reply has to show the former as paidAt.
  EXPECT_EQ(QueryText(srv, "SELECT paid_at FROM receipts;"), "2026-02-28 19:45:10");
  EXPECT_NE(QueryText(srv, "SELECT created_at FROM receipts;"), "2026-02-28 19:45:10");
  json state = srv.Post("/api/state", json::object()).Json();
  EXPECT_EQ(state["receipts"][0]["paidAt"], "2026-02-28 19:45:10");
}

TEST(StatementRoutes, QuotedFieldsAndMixedLineEndsAndHeadersAnywhere) {
  TestServer srv;
  Seed(srv);
  // Q1 ends in a lone carriage return and has commas and doubled quotes inside quoted fields. Q2
  // has eight fields and Q3 an empty seventh after its last comma; fields past the sixth are
  // ignored. All phones are unregistered, so the fields can be read back from suspense.
  const std::string csv =
      "Q1,\"2026-03-01, 09:00\",0799111222,\"Kamau, \"\"JK\"\" John\", \" Hall \",\"75\"\r"
      "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES\n"
      "Q2,t,0799111333,Wambui,,12.5,extra,fields\r\n"
      "Q3,t,0799111444,Trailing,Roof,3,\n";
  EXPECT_EQ(Reconcile(srv, csv), Counts(0, 3, 0));
  // A doubled quote is read as one quote, and " Hall " is trimmed although its spaces are inside
  // the quotes.
  EXPECT_EQ(QueryText(srv, "SELECT tx_time || '|' || sender_label || '|' || account_hint || '|' || amount_kes "
                           "FROM mpesa_suspense WHERE tx_ref = 'Q1';"),
            "2026-03-01, 09:00|Kamau, \"JK\" John|Hall|75.0");
  EXPECT_EQ(QueryNumber(srv, "SELECT amount_kes FROM mpesa_suspense WHERE tx_ref = 'Q2';"), 12.5);
  EXPECT_EQ(QueryNumber(srv, "SELECT amount_kes FROM mpesa_suspense WHERE tx_ref = 'Q3';"), 3);
}

TEST(StatementRoutes, CodeAlreadyParkedCountsAsDuplicate) {
  TestServer srv;
  Seed(srv);
  // The unknown phone parks QP1, which gives the next import something to collide with.
  EXPECT_EQ(Reconcile(srv, "QP1,t,0799000999,X,,100\n"), Counts(0, 1, 0));
  // Same code, now from a known phone: still a duplicate, not a receipt.
  EXPECT_EQ(Reconcile(srv, "qp1,t,0712345678,JANE,tithe,100\n"), Counts(0, 0, 1));
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 0);
}

TEST(StatementRoutes, DevelopmentKeywordRaisesPledgeAndQueuesSms) {
  TestServer srv;
  Seed(srv);
  // The phone is already in the 254 form and matches as it stands. "Building" sends the 2500 to
  // the development fund, which is what moves the pledge.
  EXPECT_EQ(Reconcile(srv, "QD1,t,254712345678,JANE,Building fund,2500\n"), Counts(1, 0, 0));
  EXPECT_EQ(QueryNumber(srv, "SELECT paid_kes FROM pledges WHERE member_id = 1;"), 2500);
  EXPECT_EQ(QueryText(srv, "SELECT recipient_phone FROM sms_outbox;"), "254712345678");
  EXPECT_NE(QueryText(srv, "SELECT message_body FROM sms_outbox;").find("Building / Harambee 2500."), std::string::npos);
  // The statement names no campaign; the receipt is tied to campaign 1, the one Seed created.
  EXPECT_EQ(QueryText(srv, "SELECT campaign_id FROM receipts;"), "1");
}

TEST(StatementRoutes, ResolveIntoSlotNineIsTitheAndSecondResolveIsRefused) {
  TestServer srv;
  Seed(srv);
  // The first parked row of a fresh ledger has id 1, which the resolve call relies on.
  Reconcile(srv, "QS1,t,0799000999,STRANGER,roof appeal,800\n");
  // Slots 1 to 5 name funds, so 9 is out of range and falls back to tithe; the hint "roof appeal"
  // does not change that.
  auto reply = srv.Post("/api/resolve-suspense", json{{"suspenseID", 1}, {"memberID", 2}, {"fundSlot", 9}});
  json body = reply.Json();
  ASSERT_EQ(body["ok"], true) << reply.body;
  EXPECT_EQ(body["giverName"], "Paul Otieno");
  std::string no = body["receiptNo"];
  EXPECT_NE(body["officialHTML"].get<std::string>().find(no), std::string::npos);
  EXPECT_NE(body["thermal80mm"].get<std::string>().find(no), std::string::npos);
  // Shown again it is the same receipt, marked as the first copy.
  std::string reprint = srv.Post("/api/receipt-view", json{{"receiptNo", no}}).Json()["thermal80mm"];
  EXPECT_NE(reprint.find("COPY 1"), std::string::npos);
  // The first 200 characters of the original must appear unbroken in the reprint, so the copy mark
  // may not be placed inside them.
  EXPECT_NE(reprint.find(body["thermal80mm"].get<std::string>().substr(0, 200)), std::string::npos);
  EXPECT_EQ(QueryText(srv, "SELECT tithe_kes || '|' || total_kes || '|' || tx_ref || '|' || notes FROM receipts;"),
            "800.0|800.0|QS1|Matched payment (roof appeal)");
  EXPECT_EQ(QueryText(srv, "SELECT status || '|' || matched_receipt_no FROM mpesa_suspense;"), "MATCHED|" + no);

  // Row 1 is no longer open and row 42 does not exist; both get the same refusal, and the receipt
  // count below stays at 1.
  EXPECT_EQ(srv.Post("/api/resolve-suspense", json{{"suspenseID", 1}, {"memberID", 2}}).Json(),
            Refused("Please select an unmatched payment row first."));
  EXPECT_EQ(srv.Post("/api/resolve-suspense", json{{"suspenseID", 42}}).Json(),
            Refused("Please select an unmatched payment row first."));
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 1);
  // Resolved and parked: a re-import counts it as a duplicate.
  EXPECT_EQ(Reconcile(srv, "QS1,t,0799000999,STRANGER,roof appeal,800\n"), Counts(0, 0, 1));
}

TEST(StatementRoutes, ResolveSlotsAndMemberDefaults) {
  TestServer srv;
  Seed(srv);
  std::string csv;
  // Five codes parked in order become suspense rows 1 to 5, so the loop below can use one number
  // as both row id and fund slot.
  for (int i = 1; i <= 5; ++i) csv += "R" + std::to_string(i) + ",t,0799000999,X,,10\n";
  ASSERT_EQ(Reconcile(srv, csv), Counts(0, 5, 0));
  const char* columns[] = {"tithe_kes", "offering_kes", "harambee_kes", "welfare_kes", "thanksgiving_kes"};
  for (int slot = 1; slot <= 5; ++slot) {
    // memberID left out reads as member 1.
    auto body = srv.Post("/api/resolve-suspense", json{{"suspenseID", slot}, {"fundSlot", slot}}).Json();
    ASSERT_EQ(body["ok"], true) << body;
    EXPECT_EQ(QueryNumber(srv, std::string("SELECT ") + columns[slot - 1] + " FROM receipts WHERE tx_ref = :r;",
                          {{":r", "R" + std::to_string(slot)}}),
              10);
    EXPECT_EQ(body["giverName"], "Jane Wanjiru");
  }
  // Only slot 3 is the harambee fund, so the pledge rises by 10 and not by the 50 given in all.
  EXPECT_EQ(QueryNumber(srv, "SELECT paid_kes FROM pledges WHERE member_id = 1;"), 10);
}

TEST(StatementRoutes, ResolveRefusalsLeaveTheRowOpen) {
  TestServer srv;
  Seed(srv);
  Reconcile(srv, "QF1,t,0799000999,X,,10\n");
  EXPECT_EQ(srv.Post("/api/resolve-suspense", json{{"suspenseID", 1}, {"memberID", 77}}).Json(),
            Refused("Selected member could not be found."));
  // An explicit 0 is not treated like a missing memberID, which would read as member 1. It means a
  // visitor, who needs a name.
  EXPECT_EQ(srv.Post("/api/resolve-suspense", json{{"suspenseID", 1}, {"memberID", 0}}).Json(),
            Refused("Please choose a registered member or type the Visitor's name."));
  // A receipt that fails in its write leaves the row open too.
  test::RawSql(srv, "CREATE TRIGGER no_receipts BEFORE INSERT ON receipts BEGIN SELECT RAISE(ABORT, 'locked'); END;");
  // The reply carries a general message; the trigger's own text, "locked", does not reach the
  // client.
  EXPECT_EQ(srv.Post("/api/resolve-suspense", json{{"suspenseID", 1}, {"memberID", 2}}).Json(), Refused("The entry could not be saved to the ledger. Please try again; the details are in the program's log."));
  test::RawSql(srv, "DROP TRIGGER no_receipts;");
  EXPECT_EQ(QueryText(srv, "SELECT status FROM mpesa_suspense;"), "OPEN");
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 0);
}

TEST(StatementRoutes, StatusChangeThatFailsTakesTheReceiptBackToo) {
  TestServer srv;
  Seed(srv);
  Reconcile(srv, "QF2,t,0799000999,X,,10\n");
  // The trigger blocks the update of the suspense row but not the receipt insert, so the receipt
  // and the status change must succeed or fail together.
  test::RawSql(srv, "CREATE TRIGGER frozen BEFORE UPDATE ON mpesa_suspense BEGIN SELECT RAISE(ABORT, 'frozen'); END;");
  EXPECT_EQ(srv.Post("/api/resolve-suspense", json{{"suspenseID", 1}, {"memberID", 2}}).Json(), Refused("The entry could not be saved to the ledger. Please try again; the details are in the program's log."));
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 0);
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM sms_outbox;"), 0);
  test::RawSql(srv, "DROP TRIGGER frozen;");
  // The failed attempt left the row open, so the same request works once the trigger is gone.
  EXPECT_EQ(srv.Post("/api/resolve-suspense", json{{"suspenseID", 1}, {"memberID", 2}}).Json()["ok"], true);
  EXPECT_EQ(QueryText(srv, "SELECT status FROM mpesa_suspense;"), "MATCHED");
}

TEST(StatementRoutes, StoreReportsAMissingStatementFile) {
  TestServer srv;
  // The store is called directly from the test's thread while the server is up, so the API lock is
  // held throughout.
  std::lock_guard<std::mutex> lock(srv.Thread().ApiLock());
  const std::string path = srv.Dir().Dir() + "exports/none.csv";
  auto imported = srv.Store().ImportStatement(path);
  EXPECT_FALSE(imported);
  EXPECT_EQ(imported.Message(), "Statement file not found: " + path);
  // The value can be read even on failure, and its counts are then zero.
  EXPECT_EQ(imported.value.matched + imported.value.suspense + imported.value.dupes, 0);
}

}  // namespace
}  // namespace orvela
