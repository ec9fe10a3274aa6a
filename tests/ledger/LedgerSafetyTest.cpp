// The ledger's own safety: private files, full synchronous commits with settings checked, payment
// modes however spelled, the register file's rows, refusals in words, and the brand colour.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ledger/OrvelaDB.h"
#include "support/LedgerAccess.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::TestServer;

unsigned Mode(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(LedgerSafety, TheLedgerFileAndDataFolderArePrivate) {
  TestServer server;
  server.PostOk("/api/member", {{"name", "Jane"}, {"phone", "0712345678"}, {"districtID", 0}});
  fs::path data = server.Dir().Path() / "data";
  EXPECT_EQ(Mode(data), 0700u);
  EXPECT_EQ(Mode(data / "orvela_vinto.sqlite3"), 0600u);
  EXPECT_EQ(Mode(data / "orvela_vinto.sqlite3-wal"), 0600u);
  // A ledger an earlier release left readable by everyone is made private when opened.
  test::TempDir dir;
  { OrvelaDB first(dir.Dir() + "old.sqlite3"); }
  fs::permissions(dir.Path() / "old.sqlite3", fs::perms(0644));
  OrvelaDB reopened(dir.Dir() + "old.sqlite3");
  EXPECT_EQ(Mode(dir.Path() / "old.sqlite3"), 0600u);
}

TEST(LedgerSafety, CommitsAreFullySynchronousAndTheSettingsAreChecked) {
  TestServer server;
  EXPECT_EQ(test::QueryText(server, "PRAGMA synchronous;"), "2");
  EXPECT_EQ(test::QueryText(server, "PRAGMA journal_mode;"), "wal");
  EXPECT_EQ(test::QueryText(server, "PRAGMA foreign_keys;"), "1");
  // An import writes its lines out together and leaves full durability behind it.
  server.PostOk("/api/member", {{"name", "Jane"}, {"phone", "0712345678"}, {"districtID", 0}});
  json counts = server.Post("/api/reconcile-csv", {{"csvText", "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES\r\n"
                                                                "QKA1,2026-01-04 10:00,254712345678,JANE,MBR-0001,500\r\n"}})
                    .Json();
  EXPECT_EQ(counts["matched"], 1) << counts;
  EXPECT_EQ(test::QueryText(server, "PRAGMA synchronous;"), "2");
}

TEST(LedgerSafety, PaymentModesMatchWhateverTheirSpelling) {
  TestServer server;
  server.PostOk("/api/member", {{"name", "Jane"}, {"phone", "0712345678"}, {"districtID", 0}});
  // Spelled another way, M-Pesa still needs its code...
  for (const char* mode : {"MPESA", "m-pesa ", " M PESA", "Mpesa"}) {
    EXPECT_EQ(server.Post("/api/receipt", {{"memberID", 1}, {"paymentMode", mode}, {"tithe", 100}}).Json(),
              test::Refused("Please enter the M-Pesa confirmation code so it cannot be recorded twice."))
        << mode;
  }
  // ...and counts in the M-Pesa total.
  server.PostOk("/api/receipt", {{"memberID", 1}, {"paymentMode", "MPESA"}, {"txRef", "QK1"}, {"tithe", 100}});
  server.PostOk("/api/receipt", {{"memberID", 1}, {"paymentMode", "cash envelope"}, {"offering", 50}});
  EXPECT_EQ(test::QueryText(server, "SELECT group_concat(payment_mode, '|') FROM receipts;"), "M-Pesa|Cash Envelope");
  // Rows an earlier release stored with other spellings count where they belong.
  test::RawSql(server, "INSERT INTO receipts (receipt_no, giver_name, payment_mode, tx_ref, total_kes, created_at) "
                       "VALUES ('RCT-OLD-1', 'Old', 'M-PESA ', 'QK2', 25, '2025-01-01 10:00');");
  json kpis = server.Get("/api/state").Json()["kpis"];
  EXPECT_EQ(kpis["mpesaTotalKES"], 125.0);
  EXPECT_EQ(kpis["cashTotalKES"], 50.0);
  EXPECT_EQ(kpis["bankTotalKES"], 0.0);
}

TEST(LedgerSafety, RegisterCsvQuotesFieldsThatNeedIt) {
  TestServer server;
  server.PostOk("/api/receipt", {{"visitorName", "Ann"}, {"paymentMode", "Bank\nTransfer, Equity"},
                                 {"txRef", "FT1\"2,3"}, {"offering", 10}});
  server.PostOk("/api/export-reports", {{"kind", "summary"}});
  std::string csv = test::ReadFile(server.Dir().Path() / "exports" / "church_giving_register.csv");
  size_t rows = 0;
  for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
  // One header and one receipt: the line break typed into the mode no longer splits the row.
  EXPECT_EQ(rows, 2u) << csv;
  EXPECT_NE(csv.find(",\"Bank Transfer, Equity\",\"FT1\"\"2,3\","), std::string::npos) << csv;
}

TEST(LedgerSafety, DatabaseTextsNeverReachTheUser) {
  TestServer server;
  server.Post("/api/group", json{{"name", "Zone A"}});
  json reply = server.Post("/api/member", json{{"name", "Jane"}, {"phone", "0712345678"}, {"districtID", 7}}).Json();
  EXPECT_EQ(reply, test::Refused("The group, member or project this entry refers to does not exist. Please choose one "
                                 "from the list."));
}

TEST(LedgerSafety, TheBrandColourIsAColour) {
  TestServer server;
  for (const char* colour : {"red;background:url(//x)", "#12345", "#1234567", "\" onload=\"x", "#ggg000"})
    EXPECT_EQ(server.Post("/api/settings", {{"brandColor", colour}}).Json(),
              test::Refused("Please choose the brand colour as a colour such as #1e3a8a."))
        << colour;
  server.PostOk("/api/settings", {{"brandColor", " #A0b1C2 "}});
  EXPECT_EQ(server.Store().LoadSettings().brandColor, "#A0b1C2");
  // A ledger an earlier release wrote with text in place of the colour reads as the default colour.
  test::RawSql(server, "UPDATE church_settings SET brand_color = 'red\" style=\"x';");
  EXPECT_EQ(server.Store().LoadSettings().brandColor, "#1e3a8a");
}

}  // namespace
}  // namespace orvela
