/*
 * Checks the giving register as CSV and the printable report page against exact bytes. Tests that
 * need data build their own ReportLedger, a database in a temporary folder, add or void receipts
 * in it, read it with ReadRegisterExport or Report, and pass the result to the exporter. Written
 * files are read back whole, so separators, quoting and CR LF line ends count as part of the
 * format. The file name test needs no ledger and works on strings and paths alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "documents/ReportDocuments.h"
#include "documents/ReportExports.h"
#include "documents/ReportFixtures.h"

namespace orvela {
namespace {

namespace F = receipt;

const std::string kCsvHeader =
    "ReceiptNo,Date,MemberOrGiver,PaymentMethod,ConfirmationCode,\"Zaka (Tithe)\",\"Sadaka\","
    "\"Parish Development / Harambee\",\"Caritas\",\"Shukrani\",TotalKES,Status\r\n";

TEST(ReportExports, EmptyLedgerCsvIsTheHeaderLineAlone) {
  test::ReportLedger ledger;
  // The test makes no app/exports folder itself, so the export has to work without that
  // preparation.
  std::string path = ledger.Dir().Dir() + "app/exports/church_giving_register.csv";
  EXPECT_TRUE(F::ExportRegisterCsv(ReadRegisterExport(ledger.Db()), path));
  EXPECT_EQ(test::ReadFile(path), kCsvHeader);
}

TEST(ReportExports, CsvListsNewestFirstAndKeepsQuotesAndCommasInOneField) {
  test::ReportLedger ledger;
  ledger.SeedParish();
  // The amounts test rounding to cents: 99.999 prints as 100.00, and the stored total 99.999 + 0.5
  // = 100.499 prints as 100.50, which still agrees with the sum of the printed columns.
  ledger.AddReceipt("RCT-2026-0004", 0, "Otieno, \"Baba\" John", "M-Pesa", "QX9", 0, 99.999, 0, 0, 0.5,
                    "2026-03-09 09:00:00");
  ChurchSettings s = test::ParishSettings();
  s.fund2Label = "Sadaka, \"Sunday\"";
  // The labels in the header row come from the saved settings, so the changed label must be stored
  // before the export is read.
  Result saved = ledger.Db().SaveSettings(s);
  ASSERT_TRUE(saved) << saved.message;
  std::string path = ledger.Dir().Dir() + "exports/register.csv";
  ASSERT_TRUE(F::ExportRegisterCsv(ReadRegisterExport(ledger.Db()), path));
  // A quote inside a field is doubled and the field wrapped in quotes, so the comma after Otieno
  // does not start a new column. Names and fund labels are quoted even when they hold no comma.
  // The cash receipt has a NULL code, which becomes an empty field so that later columns keep
  // their place.
  EXPECT_EQ(test::ReadFile(path),
            "ReceiptNo,Date,MemberOrGiver,PaymentMethod,ConfirmationCode,\"Zaka (Tithe)\",\"Sadaka, \"\"Sunday\"\"\","
            "\"Parish Development / Harambee\",\"Caritas\",\"Shukrani\",TotalKES,Status\r\n"
            "RCT-2026-0004,2026-03-09 09:00:00,\"Otieno, \"\"Baba\"\" John\",M-Pesa,QX9,0.00,100.00,0.00,0.00,0.50,100.50,\r\n"
            "RCT-2026-0003,2026-03-02 11:15:00,\"John Otieno\",Bank Transfer,BT-77,0.00,0.00,0.00,0.00,800.00,800.00,\r\n"
            "RCT-2026-0002,2026-03-01 10:00:00,\"James Kariuki\",Cash Envelope,,0.00,500.00,0.00,200.00,0.00,700.00,\r\n"
            "RCT-2026-0001,2026-03-01 09:30:00,\"Mary Wanjiru\",M-Pesa,QJK1AB2CD3,1000.00,0.00,1500.00,0.00,0.00,"
            "2500.00,\r\n");
}

TEST(ReportExports, VoidedReceiptsCarryVoidAndTheReasonInTheLastColumn) {
  test::ReportLedger ledger;
  ledger.SeedParish();
  ledger.Db().Execute("UPDATE receipts SET voided_at = '2026-03-02 08:00:00', voided_by = 'Treasurer', "
                      "void_reason = 'Wrong member, re-recorded' WHERE receipt_no = 'RCT-2026-0002';");
  // Only the time is set here, without a reason, so the status must be the bare word VOID, with no
  // colon and no quotes.
  ledger.Db().Execute("UPDATE receipts SET voided_at = '2026-03-02 08:05:00' WHERE receipt_no = 'RCT-2026-0003';");
  ledger.Db().Commit();
  std::string csv = F::RegisterCsv(ReadRegisterExport(ledger.Db()));
  EXPECT_NE(csv.find("TotalKES,Status\r\n"), std::string::npos);
  EXPECT_NE(csv.find(",700.00,\"VOID: Wrong member, re-recorded\"\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",800.00,VOID\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",2500.00,\r\n"), std::string::npos) << csv;  // live: blank
}

TEST(ReportExports, ReportPageIsFiveLinesAroundTheFragmentAndIsOverwritten) {
  test::ReportLedger ledger;
  std::string path = ledger.Dir().Dir() + "exports/official_report_summary.html";
  // The old content has to be replaced: bytes kept in front of the page or left after its end
  // would fail the checks below.
  test::WriteFile(path, std::string(10000, 'x'));
  ASSERT_TRUE(F::ExportReportHtml(ledger.Report("summary", 1), path));
  std::string page = test::ReadFile(path);
  // The report is rendered a second time from the unchanged ledger, so its length can stand for
  // the part written into the page.
  std::string fragment = ledger.Report("summary", 1);
  size_t paper = page.find("<div class=\"jr-paper\"");
  ASSERT_NE(paper, std::string::npos);
  EXPECT_EQ(page.substr(0, paper),
            "<!doctype html><html><head><meta charset=\"utf-8\">\r\n"
            "<title>Official Church Financial Report</title>\r\n"
            "<style>@page{size:A4;margin:14mm}body{background:#f1f5f9;margin:0;padding:24px}\r\n"
            "@media print{body{background:#fff;padding:0}.jr-paper{box-shadow:none!important;border:none!important;"
            "max-width:100%!important}}</style>\r\n"
            "</head><body>");
  // The closing tags take 14 bytes and CR LF two, hence 16 here and in the size sum.
  EXPECT_EQ(page.substr(page.size() - 16), "</body></html>\r\n");
  EXPECT_EQ(page.size(), paper + fragment.size() + 16);  // the fragment, whole, between them
  EXPECT_NE(page.find("No jumuiyas registered yet."), std::string::npos);
}

TEST(ReportExports, KindInTheFileNameCannotLeaveTheExportsFolder) {
  // Each byte other than an ASCII letter, digit, hyphen or underscore becomes one underscore. The
  // six bytes of "../../" give six of them after the one in the prefix, and the two-byte letter in
  // "Zo\xC3\xAB" gives two.
  const std::pair<const char*, const char*> cases[] = {
      {"member", "exports/official_report_member.html"},
      {"summary", "exports/official_report_summary.html"},
      {"../../etc/passwd", "exports/official_report_______etc_passwd.html"},
      {"a\\b:c d.e", "exports/official_report_a_b_c_d_e.html"},
      {"", "exports/official_report_.html"},
      {"Zo\xC3\xAB-x_1", "exports/official_report_Zo__-x_1.html"},
  };
  for (const auto& [kind, name] : cases) {
    EXPECT_EQ(F::ExportReportFileName(kind), name) << kind;
    // Normalising resolves any ".." in the text without touching the disk, so a name that climbed
    // out would show a different parent.
    std::filesystem::path p = std::filesystem::path(F::ExportReportFileName(kind)).lexically_normal();
    EXPECT_EQ(p.parent_path(), "exports") << kind;
  }
  EXPECT_EQ(F::ExportRegisterFileName(), "exports/church_giving_register.csv");
}

TEST(ReportExports, UnwritableTargetRaisesAnError) {
  test::ReportLedger ledger;
  std::string blocker = ledger.Dir().Dir() + "exports";
  // A plain file now holds the name the folder needs, so neither export can create its target
  // below it. The database is in data/ and can still be read.
  test::WriteFile(blocker, "a file where the folder should be");
  EXPECT_ANY_THROW(F::ExportRegisterCsv(ReadRegisterExport(ledger.Db()), blocker + "/church_giving_register.csv"));
  EXPECT_ANY_THROW(F::ExportReportHtml(ledger.Report("register", 1), blocker + "/official_report_register.html"));
}

}  // namespace
}  // namespace orvela
