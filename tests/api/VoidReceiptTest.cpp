// Voiding a receipt through the real server: it stays in the register marked VOID with reason,
// who and when; it leaves every total, list, goal and statement; its pledge credit is taken back;
// its M-Pesa code is freed for the payment's right receipt; printing it shows VOID; the audit
// trail records it; and reprints are marked COPY with their count.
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

// Jane (member 1) pledged 10,000 to the active campaign; she gives 1,000 tithe and 3,000
// development by M-Pesa code QV1 on the first receipt; Paul (member 2) gives 500 offering.
std::string SeedTwoGifts(TestServer& srv) {
  srv.Post("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
  srv.Post("/api/member", json{{"name", "Paul Otieno"}, {"phone", "0722000111"}, {"districtID", 0}});
  srv.Post("/api/campaign", json{{"title", "Roof"}, {"targetKES", 100000}});
  srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", 10000}});
  json jane = srv.Post("/api/receipt", json{{"memberID", 1}, {"txRef", "qv1"}, {"tithe", 1000}, {"harambee", 3000}}).Json();
  srv.Post("/api/receipt", json{{"memberID", 2}, {"paymentMode", "Cash Envelope"}, {"offering", 500}});
  return jane["receiptNo"];
}

json Void(TestServer& srv, const std::string& receiptNo, const std::string& reason) {
  return srv.Post("/api/void-receipt", json{{"receiptNo", receiptNo}, {"reason", reason}, {"actor", "Treasurer Ann"}})
      .Json();
}

TEST(VoidReceipt, VoidedReceiptStaysMarkedButLeavesEveryTotal) {
  TestServer srv;
  std::string no = SeedTwoGifts(srv);
  json voided = Void(srv, no, "Wrong member");
  ASSERT_EQ(voided["ok"], true) << voided;
  EXPECT_EQ(voided["voidedBy"], "Treasurer Ann");
  EXPECT_EQ(voided["voidReason"], "Wrong member");

  json state = srv.Post("/api/state", json::object()).Json();
  const json& k = state["kpis"];
  EXPECT_EQ(k["totalKES"], 500.0);
  EXPECT_EQ(k["titheKES"], 0.0);
  EXPECT_EQ(k["harambeeKES"], 0.0);
  EXPECT_EQ(k["mpesaTotalKES"], 0.0);
  EXPECT_EQ(k["receiptCount"], 1);
  EXPECT_EQ(k["raisedKES"], 0.0);  // the goal: the pledge credit was taken back
  EXPECT_EQ(state["pledges"][0]["paidKES"], 0.0);
  for (const json& m : state["members"]) {
    if (m["id"] == 1) {
      EXPECT_EQ(m["lifetimeKES"], 0.0);
    }
  }
  EXPECT_EQ(state["districts"][0]["totalKES"], 500.0);
  // Still in the register, with its number, marked.
  const json& row = state["receipts"][1];
  EXPECT_EQ(row["receiptNo"], no);
  EXPECT_EQ(row["voided"], true);
  EXPECT_EQ(row["voidReason"], "Wrong member");
  EXPECT_EQ(row["txRef"], "QV1");
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 2);
  // The statement of the member leaves it out; the register keeps it, marked.
  std::string statement = srv.Post("/api/report-preview", json{{"kind", "member"}, {"memberID", 1}}).Json()["reportHTML"];
  EXPECT_EQ(statement.find(no), std::string::npos);
  std::string reg = srv.Post("/api/report-preview", json{{"kind", "register"}}).Json()["reportHTML"];
  EXPECT_NE(reg.find(no + "<div style=\"color:#b91c1c;font-weight:900\">VOID</div>"), std::string::npos);
  // The audit trail says who voided what and why.
  EXPECT_EQ(state["auditTrail"][0]["actor"], "Treasurer Ann");
  EXPECT_EQ(state["auditTrail"][0]["event"], "Voided receipt " + no + ": Wrong member");
}

TEST(VoidReceipt, CodeIsFreedForTheRightMember) {
  TestServer srv;
  std::string no = SeedTwoGifts(srv);
  json again = srv.Post("/api/receipt", json{{"memberID", 2}, {"txRef", "QV1"}, {"tithe", 1000}}).Json();
  EXPECT_EQ(again, Refused("DUPLICATE BLOCKED: Code \"QV1\" was already recorded on Receipt " + no + "!"));
  ASSERT_EQ(Void(srv, no, "Paid by Paul, not Jane")["ok"], true);
  // Importing the statement again does not receipt the voided code once more to Jane.
  json reimport = srv.Post("/api/reconcile-csv", json{{"csvText", "QV1,t,0712345678,JANE,tithe,4000\n"}}).Json();
  EXPECT_EQ(reimport["dupes"], 1) << reimport;
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), 2);
  again = srv.Post("/api/receipt", json{{"memberID", 2}, {"txRef", "QV1"}, {"tithe", 1000}, {"harambee", 3000}}).Json();
  ASSERT_EQ(again["ok"], true) << again;
  EXPECT_EQ(QueryText(srv, "SELECT giver_name FROM receipts WHERE tx_ref = 'QV1';"), "Paul Otieno");
  // Paul has no pledge; Jane's credit stays taken back.
  EXPECT_EQ(QueryNumber(srv, "SELECT paid_kes FROM pledges WHERE member_id = 1;"), 0);
}

TEST(VoidReceipt, StatementLineItCameFromIsReopened) {
  TestServer srv;
  srv.Post("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
  srv.Post("/api/reconcile-csv", json{{"csvText", "QS1,2026-03-01 08:00,0799000999,STRANGER,,800\n"}});
  json resolved = srv.Post("/api/resolve-suspense", json{{"suspenseID", 1}, {"memberID", 1}}).Json();
  ASSERT_EQ(resolved["ok"], true) << resolved;
  ASSERT_EQ(Void(srv, resolved["receiptNo"], "Not Jane's payment")["ok"], true);
  EXPECT_EQ(QueryText(srv, "SELECT status || '|' || matched_receipt_no FROM mpesa_suspense;"), "OPEN|");
}

TEST(VoidReceipt, RefusalsWriteNothing) {
  TestServer srv;
  std::string no = SeedTwoGifts(srv);
  EXPECT_EQ(Void(srv, no, "   "), Refused("Please give the reason for voiding receipt " + no + "."));
  EXPECT_EQ(Void(srv, "RCT-1999-0001", "typo"), Refused("Receipt not found."));
  ASSERT_EQ(Void(srv, no, "typo")["ok"], true);
  json twice = Void(srv, no, "typo again");
  EXPECT_EQ(twice["ok"], false);
  EXPECT_EQ(twice["error"].get<std::string>().rfind("Receipt " + no + " was already voided on ", 0), 0u) << twice;
  EXPECT_EQ(QueryNumber(srv, "SELECT paid_kes FROM pledges WHERE member_id = 1;"), 0);  // taken back once only
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM ledger_audit;"), 1);
}

TEST(VoidReceipt, PrintingAVoidedReceiptShowsVoidAcrossIt) {
  TestServer srv;
  std::string no = SeedTwoGifts(srv);
  json voided = Void(srv, no, "Wrong member");
  for (const json& shown : {voided, srv.Post("/api/receipt-view", json{{"receiptNo", no}}).Json()}) {
    std::string a4 = shown["officialHTML"];
    std::string thermal = shown["thermal80mm"];
    EXPECT_NE(a4.find(">VOID</div></div>"), std::string::npos);
    EXPECT_NE(a4.find("Reason: Wrong member"), std::string::npos);
    EXPECT_NE(thermal.find("*** VOID *** VOID *** VOID ***"), std::string::npos) << thermal;
    EXPECT_NE(thermal.find("Wrong member"), std::string::npos);
  }
}

TEST(ReceiptReprint, ReprintsAreMarkedCopyWithTheirCount) {
  TestServer srv;
  json original = srv.Post("/api/receipt", json{{"visitorName", "V"}, {"paymentMode", "Cash Envelope"}, {"tithe", 50}}).Json();
  EXPECT_EQ(original["thermal80mm"].get<std::string>().find("COPY"), std::string::npos);
  EXPECT_EQ(original["officialHTML"].get<std::string>().find("COPY"), std::string::npos);
  for (int copy = 1; copy <= 2; ++copy) {
    json shown = srv.Post("/api/receipt-view", json{{"receiptNo", original["receiptNo"]}}).Json();
    std::string mark = "COPY " + std::to_string(copy);
    EXPECT_EQ(shown["copyNumber"], copy);
    EXPECT_NE(shown["thermal80mm"].get<std::string>().find(mark), std::string::npos) << mark;
    EXPECT_NE(shown["officialHTML"].get<std::string>().find(">" + mark + "</div>"), std::string::npos) << mark;
  }
}

TEST(ReceiptReprint, ReprintShowsTheChurchAsItWasWhenTheReceiptWasMade) {
  TestServer srv;
  srv.Post("/api/settings", json{{"churchName", "St. Jude Parish"}, {"fund1Label", "Zaka"}});
  json original = srv.Post("/api/receipt", json{{"visitorName", "V"}, {"paymentMode", "Cash Envelope"}, {"tithe", 50}}).Json();
  srv.Post("/api/settings", json{{"churchName", "St. Jude Cathedral"}, {"fund1Label", "Tithe (10%)"}});
  json shown = srv.Post("/api/receipt-view", json{{"receiptNo", original["receiptNo"]}}).Json();
  std::string thermal = shown["thermal80mm"];
  EXPECT_NE(thermal.find("ST. JUDE PARISH"), std::string::npos) << thermal;
  EXPECT_NE(thermal.find("Zaka"), std::string::npos) << thermal;
  EXPECT_EQ(thermal.find("Cathedral"), std::string::npos) << thermal;
  EXPECT_EQ(thermal.find("Tithe (10%)"), std::string::npos) << thermal;
}

}  // namespace
}  // namespace orvela
