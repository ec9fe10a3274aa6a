/*
 * Checks the pages that ReportLedger returns for a report kind and an id. The empty register is
 * compared as a whole page and so pins down the common frame; the other table tests cut out the
 * part between title bar and sign-off with Body and compare or search that. Helper functions write
 * the expected heads, rows and totals from amounts that are already formatted, with the labels of
 * ParishSettings. Each test that asks for a report builds its own ledger, and the seeded cases
 * call SeedParish first. Document numbers contain the current day or year, so the expected ones
 * are formed with NowLocal.
 */
#include <gtest/gtest.h>

#include <array>
#include <regex>

#include "documents/ReceiptGraphics.h"
#include "documents/ReportDocuments.h"
#include "documents/ReportBodies.h"
#include "documents/ReportFixtures.h"
#include "base/Text.h"

namespace orvela {
namespace {

namespace F = receipt;

// Serves twice: as part of the expected page and as the marker where Body stops. If the real
// markup of the grid changes, Body finds no end and the tests that compare its result fail as
// well.
const std::string kSignOffStart =
    "<div style=\"display:grid;grid-template-columns:repeat(3,minmax(0,1fr)) auto;gap:18px;align-items:end;"
    "margin-top:34px;padding-top:18px;border-top:1.5px solid #cbd5e1\">";

// The body of a report: what lies between the title bar and the sign-off grid.
std::string Body(const std::string& html) {
  // The end of the title bar's style attribute. Its first occurrence must be the title, so the
  // page header above may not use the same ending.
  std::string titleEnd = "letter-spacing:0.04em;color:#0f172a\">";
  size_t title = html.find(titleEnd);
  // The 6 is the length of the closing div tag, which moves start past the title. With no title
  // this value has no meaning, but the check below returns before it is used.
  size_t start = html.find("</div>", title) + 6;
  size_t end = html.find(kSignOffStart);
  // Both markers are needed. The returned text equals no expected body, so a comparison fails with
  // a readable message where substr could throw.
  if (title == std::string::npos || end == std::string::npos) return "<no body>";
  return html.substr(start, end - start);
}

std::string DocumentNo(const std::string& html) {
  std::smatch m;
  // The number is found by its exact style, and the first match counts. An empty result means that
  // no such element exists.
  std::regex no("<div style=\"font-size:13px;font-weight:900;color:#0f172a\">([^<]*)</div>");
  return std::regex_search(html, m, no) ? m[1].str() : "";
}

// Returns a text and not a bool, so that EXPECT_EQ against "yes" prints the piece that was not
// found.
std::string Contains(const std::string& html, const std::string& piece) {
  return html.find(piece) != std::string::npos ? "yes" : "missing: " + piece;
}

// Opening tags for the register's amount cells, first for receipt rows and then for the grand
// total. FundCells adds the closing tag.
const char* kMoneyCell6 = "<td style=\"padding:6px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;white-space:nowrap\">";
const char* kTotalCell6 = "<td style=\"padding:8px 6px;border:1px solid #94a3b8;text-align:right;font-family:monospace;white-space:nowrap\">";

// Ten columns: four of text, five funds and the total. The colspan of 10 in the empty row and of 4
// in the grand total depend on this. The table and its body are left open for RegisterTotal to
// close.
std::string RegisterHead() {
  return "<div class=\"jr-table-wrap\" style=\"width:100%;max-width:100%;overflow-x:auto\"><table style=\"width:100%;"
         "border-collapse:collapse;font-size:11px;margin:14px 0\"><thead><tr style=\"background:#7c2d12;color:#ffffff\">"
         "<th style=\"padding:7px 6px;text-align:left;color:#ffffff;white-space:nowrap\">Receipt #</th>"
         "<th style=\"padding:7px 6px;text-align:left;color:#ffffff\">Date</th>"
         "<th style=\"padding:7px 6px;text-align:left;color:#ffffff\">Member / Giver</th>"
         "<th style=\"padding:7px 6px;text-align:left;color:#ffffff\">Method / Ref</th>"
         "<th style=\"padding:7px 6px;text-align:right;color:#ffffff\">Zaka (Tithe)</th>"
         "<th style=\"padding:7px 6px;text-align:right;color:#ffffff\">Sadaka</th>"
         "<th style=\"padding:7px 6px;text-align:right;color:#ffffff\">Parish Development / Harambee</th>"
         "<th style=\"padding:7px 6px;text-align:right;color:#ffffff\">Caritas</th>"
         "<th style=\"padding:7px 6px;text-align:right;color:#ffffff\">Shukrani</th>"
         "<th style=\"padding:7px 6px;text-align:right;color:#ffffff;white-space:nowrap\">Total (KES)</th></tr></thead>"
         "<tbody>";
}

// Five fund cells, one per fund in fund order, each opened by cell.
using Funds = std::array<const char*, 5>;
// All five amounts must be given: a shorter list leaves null pointers in the array, and appending
// a null const char* is undefined.
std::string FundCells(const std::string& cell, const Funds& funds) {
  std::string html;
  for (const char* amount : funds) html += cell + amount + "</td>";
  return html;
}

// The label spans the four text columns, so that the fund totals stand under their own headings.
// It also ends the table, so it must come last in an expected body.
std::string RegisterTotal(int count, const Funds& funds, const char* total) {
  return "<tr style=\"background:#f1f5f9;font-weight:900\"><td colspan=\"4\" style=\"padding:8px 6px;border:1px solid "
         "#94a3b8\">GRAND TOTAL (" + std::to_string(count) + " Official Receipts)</td>" + FundCells(kTotalCell6, funds) +
         "<td style=\"padding:8px 6px;border:1px solid #94a3b8;"
         "text-align:right;font-family:monospace;color:#7c2d12;white-space:nowrap\">" + total +
         "</td></tr></tbody></table></div>";
}

TEST(ReportDocuments, EmptyRegisterInsideTheCommonFrame) {
  test::ReportLedger ledger;
  ChurchSettings s = test::ParishSettings();
  // The ledger is not seeded, so there are no receipts, yet the page must carry the names and the
  // colour of ParishSettings.
  std::string html = ledger.Report("register", 1);
  // The time of day is replaced by DATE because it changes from run to run. The pattern still
  // checks the form: two-digit day, English month, year and time to the minute. In another form
  // nothing is replaced and the comparison fails.
  std::string dated = std::regex_replace(
      html, std::regex("margin-top:2px\">\\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d<"),
      "margin-top:2px\">DATE<");
  // The signatures run against the numbering of the settings: sign3Title prepares, sign2Title
  // verifies and sign1Title approves. The seal gets today's date, where a receipt's seal gets
  // createdAt.
  std::string expected =
      "<div class=\"jr-paper\" style=\"background:#ffffff;color:#0f172a;padding:36px 42px;border-radius:12px;border:1px "
      "solid #cbd5e1;font-family:sans-serif;width:100%;max-width:940px;box-sizing:border-box;overflow:hidden;margin:0 "
      "auto;box-shadow:0 14px 36px rgba(15,23,42,0.10)\"><div style=\"display:flex;flex-wrap:wrap;align-items:center;"
      "justify-content:space-between;gap:16px;padding-bottom:16px;border-bottom:3px double #7c2d12\">"
      "<div style=\"display:flex;align-items:center;gap:16px;min-width:0\">" + F::LogoHtml(s, 68) +
      "<div style=\"min-width:0\"><div style=\"font-size:20px;font-weight:900;letter-spacing:0.03em;color:#7c2d12;"
      "text-transform:uppercase\">St. Paul's Parish</div><div style=\"font-family:Georgia,serif;font-style:italic;"
      "font-size:12.5px;color:#475569;margin-top:2px\">Faith &amp; Works</div><div style=\"font-size:11.5px;"
      "color:#64748b;margin-top:4px\">P.O. Box 12, Nyeri &nbsp;&middot;&nbsp; 0722 000 111 | info@stpaul.org</div>"
      "</div></div><div style=\"text-align:right;background:#f8fafc;border:1px solid #cbd5e1;border-radius:8px;"
      "padding:8px 14px;flex-shrink:0\"><div style=\"font-size:10px;font-weight:800;color:#64748b\">DOCUMENT NO</div>"
      "<div style=\"font-size:13px;font-weight:900;color:#0f172a\">REG-" + NowLocal("%Y%m%d") + "</div>"
      "<div style=\"font-size:10.5px;color:#475569;margin-top:2px\">DATE</div>"
      "<div class=\"jr-period\" style=\"font-size:11.5px;font-weight:800;color:#0f172a;margin-top:4px\">Period: All "
      "dates</div></div></div>"
      "<div style=\"background:#f1f5f9;border-left:5px solid #7c2d12;padding:10px 14px;margin:16px 0;font-size:14px;"
      "font-weight:900;letter-spacing:0.04em;color:#0f172a\">OFFICIAL RECEIPTS AUDIT REGISTER</div>" +
      RegisterHead() +
      "<tr><td colspan=\"10\" style=\"padding:14px;border:1px solid #cbd5e1;text-align:center;color:#64748b;"
      "font-style:italic\">No official receipts recorded yet.</td></tr>" +
      RegisterTotal(0, {"0.00", "0.00", "0.00", "0.00", "0.00"}, "0.00") + kSignOffStart +
      "<div style=\"text-align:center\"><div style=\"border-bottom:1.5px solid #334155;height:40px;margin-bottom:6px\">"
      "</div><div style=\"font-size:12px;font-weight:800\">Parish Treasurer</div><div style=\"font-size:10.5px;"
      "color:#64748b\">Prepared By &middot; Date: ________</div></div>"
      "<div style=\"text-align:center\"><div style=\"border-bottom:1.5px solid #334155;height:40px;margin-bottom:6px\">"
      "</div><div style=\"font-size:12px;font-weight:800\">Finance Council Chair</div><div style=\"font-size:10.5px;"
      "color:#64748b\">Verified By &middot; Date: ________</div></div>"
      "<div style=\"text-align:center\"><div style=\"border-bottom:1.5px solid #334155;height:40px;margin-bottom:6px\">"
      "</div><div style=\"font-size:12px;font-weight:800\">Parish Priest</div><div style=\"font-size:10.5px;"
      "color:#64748b\">Approved By &middot; Date: ________</div></div>"
      "<div>" + F::SealSvg(s, NowLocal("%Y-%m-%d")) + "</div></div></div>";
  EXPECT_EQ(dated, expected);
}

TEST(ReportDocuments, RegisterListsReceiptsOldestFirstWithFigureTotals) {
  test::ReportLedger ledger;
  ledger.SeedParish();
  std::string cellStart = "<td style=\"padding:6px;border:1px solid #cbd5e1\">";
  // ref is inserted as finished markup after the mode, so a cash gift without a reference passes
  // an empty string and gets no second line in that cell.
  auto row = [&](const std::string& no, const std::string& date, const std::string& giver, const std::string& mode,
                 const std::string& ref, const Funds& funds, const char* total) {
    return "<tr><td style=\"padding:6px;border:1px solid #cbd5e1;font-weight:700;white-space:nowrap\">" + no +
           "</td>" + cellStart + date + "</td>" + cellStart + giver + "</td>" + cellStart + "<div>" + mode + "</div>" +
           ref + "</td>" + FundCells(kMoneyCell6, funds) +
           "<td style=\"padding:6px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;font-weight:800;"
           "white-space:nowrap\">" + total + "</td></tr>";
  };
  auto ref = [](const char* code) {
    return std::string("<div style=\"font-size:10px;color:#475569;font-family:monospace\">") + code + "</div>";
  };
  // The figures agree in both directions. The columns give 1,000 + 500 + 1,500 + 200 + 800 and the
  // rows 2,500 + 700 + 800, each 4,000.00.
  std::string expected =
      RegisterHead() +
      row("RCT-2026-0001", "2026-03-01 09:30", "Mary Wanjiru", "M-Pesa", ref("QJK1AB2CD3"),
          {"1,000.00", "0.00", "1,500.00", "0.00", "0.00"}, "2,500.00") +
      // The welfare and thanksgiving columns show, so every row adds up to its total.
      row("RCT-2026-0002", "2026-03-01 10:00", "James Kariuki", "Cash Envelope", "",
          {"0.00", "500.00", "0.00", "200.00", "0.00"}, "700.00") +
      row("RCT-2026-0003", "2026-03-02 11:15", "John Otieno", "Bank Transfer", ref("BT-77"),
          {"0.00", "0.00", "0.00", "0.00", "800.00"}, "800.00") +
      RegisterTotal(3, {"1,000.00", "500.00", "1,500.00", "200.00", "800.00"}, "4,000.00");
  EXPECT_EQ(Body(ledger.Report("register", 1)), expected);
}

// Six columns, which the colspan of the empty row has to match. The second heading is
// groupSingular. As in RegisterHead, the table body stays open.
std::string PledgesHead() {
  return "<div class=\"jr-table-wrap\" style=\"width:100%;max-width:100%;overflow-x:auto\"><table style=\"width:100%;"
         "border-collapse:collapse;font-size:12px;margin:12px 0\"><thead><tr style=\"background:#7c2d12;color:#ffffff\">"
         "<th style=\"padding:8px;text-align:left;color:#ffffff\">Member</th>"
         "<th style=\"padding:8px;text-align:left;color:#ffffff\">Jumuiya</th>"
         "<th style=\"padding:8px;text-align:right;color:#ffffff\">Amount Pledged</th>"
         "<th style=\"padding:8px;text-align:right;color:#ffffff\">Paid to Date</th>"
         "<th style=\"padding:8px;text-align:right;color:#ffffff\">Balance Due</th>"
         "<th style=\"padding:8px;text-align:right;color:#ffffff\">Completion</th></tr></thead><tbody>";
}

// Both amounts are passed with their KES prefix, unlike those in the table cells. The total paid
// is the sum over the pledges: in the seeded ledger 1,500.00 from one member and nothing from the
// other.
std::string ProjectLine(const char* title, const char* target, const char* paid) {
  return std::string("<div style=\"padding:12px 16px;background:#f8fafc;border:1px solid #cbd5e1;border-radius:8px;"
                     "margin:14px 0\"><b>Project / Campaign:</b> ") + title + " &nbsp;&middot;&nbsp; <b>Target:</b> " +
         target + " &nbsp;&middot;&nbsp; <b>Total Paid:</b> " + paid + "</div>";
}

TEST(ReportDocuments, PledgesWithoutActiveProject) {
  test::ReportLedger ledger;
  // With no project there is still a full page: the project line says None with zero amounts, and
  // one row across the table says that there are no pledges.
  std::string html = ledger.Report("pledges", 1);
  // The heading has the words of projectTerm in capitals, not the longer fund3Label.
  EXPECT_EQ(Contains(html, "color:#0f172a\">PARISH DEVELOPMENT PLEDGES & BALANCES STATEMENT</div>"), "yes");
  EXPECT_EQ(DocumentNo(html), "PLG-" + NowLocal("%Y%m%d"));
  EXPECT_EQ(Body(html), ProjectLine("None", "KES 0.00", "KES 0.00") + PledgesHead() +
                            "<tr><td colspan=\"6\" style=\"padding:14px;border:1px solid #cbd5e1;text-align:center;"
                            "color:#64748b;font-style:italic\">No member pledges recorded for this project yet.</td>"
                            "</tr></tbody></table></div>");
}

TEST(ReportDocuments, PledgesShowOverpaymentAndZeroPledge) {
  test::ReportLedger ledger;
  ledger.SeedParish();
  // Cells here have 8px of padding, not the 6px of the register, so kMoneyCell6 does not fit.
  std::string money = "<td style=\"padding:8px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;"
                      "white-space:nowrap\">";
  auto row = [&](const char* who, const char* group, const char* pledged, const char* paid, const char* balance,
                 const char* completion) {
    return std::string("<tr><td style=\"padding:8px;border:1px solid #cbd5e1;font-weight:700\">") + who +
           "</td><td style=\"padding:8px;border:1px solid #cbd5e1\">" + group + "</td>" + money + pledged + "</td>" +
           money + paid + "</td>" + money + balance + "</td><td style=\"padding:8px;border:1px solid #cbd5e1;"
           "text-align:right;font-weight:800;white-space:nowrap\">" + completion + "</td></tr>";
  };
  // Mary has paid 1,500 on a pledge of 1,000. The balance is 1,000 - 1,500 = -500.00, not cut off
  // at zero, and the completion is 1,500 / 1,000 = 150.0%, not capped at 100. James pledged
  // nothing, where a plain division would be by zero; 0.0% is expected instead. The table ends
  // without a total row.
  EXPECT_EQ(Body(ledger.Report("pledges", 1)),
            ProjectLine("Church Roof", "KES 500,000.00", "KES 1,500.00") + PledgesHead() +
                row("Mary Wanjiru (M-0001)", "St. Anne", "1,000.00", "1,500.00", "-500.00", "150.0%") +
                row("James Kariuki (M-0002)", "St. Joseph", "0.00", "0.00", "0.00", "0.0%") +
                "</tbody></table></div>");
}

// The plus sign before the phone belongs to the fixed text, so phone is passed without one. who
// holds name and code together, as in "Mary Wanjiru (M-0001)". The words on the right are the
// givingNote of ParishSettings.
std::string PreparedFor(const std::string& who, const std::string& group, const std::string& phone) {
  return "<div style=\"padding:14px 16px;background:#f8fafc;border:1px solid #cbd5e1;border-radius:8px;margin:14px 0;"
         "display:flex;flex-wrap:wrap;gap:12px;justify-content:space-between\"><div><div style=\"font-size:10.5px;"
         "color:#64748b;font-weight:800;text-transform:uppercase\">Prepared For</div><div style=\"font-size:15px;"
         "font-weight:900;color:#0f172a;margin-top:2px\">" + who + "</div><div style=\"font-size:12px;color:#334155;"
         "margin-top:2px\"><b>Jumuiya:</b> " + group + " &nbsp;&middot;&nbsp; <b>Phone:</b> +" + phone + "</div></div>"
         "<div style=\"max-width:300px;font-size:11.5px;color:#475569;font-style:italic\">Thank you for your faithful "
         "giving. May the Lord bless the work of your hands.</div></div>";
}

// A statement for one member has no giver column, so the label spans three columns here, followed
// by five funds and the total. words must spell the same sum as total; the helper does not compare
// them.
std::string MemberTotals(const Funds& funds, const char* total, const char* words) {
  std::string cell = "<td style=\"padding:8px 7px;border:1px solid #94a3b8;text-align:right;font-family:monospace;"
                     "white-space:nowrap\">";
  return "<tr style=\"background:#f1f5f9;font-weight:900\"><td colspan=\"3\" style=\"padding:8px 7px;border:1px solid "
         "#94a3b8\">TOTAL MEMBER CONTRIBUTIONS</td>" + FundCells(cell, funds) +
         "<td style=\"padding:8px 7px;border:1px solid #94a3b8;text-align:right;font-family:monospace;color:#7c2d12;"
         "white-space:nowrap\">" + total + "</td></tr></tbody></table></div><div style=\"padding:9px 14px;"
         "background:#fefce8;border-left:4px solid #d97706;font-size:12px\"><b>Total in Words:</b> <i>" + words +
         "</i></div>";
}

TEST(ReportDocuments, MemberStatementForIdZeroReportsOnMemberOne) {
  test::ReportLedger ledger;
  ledger.SeedParish();
  // An id of 0 falls back to member 1. The document number shows the member that was used, padded
  // to four digits, and ends with the year, not the full day.
  std::string html = ledger.Report("member", 0);
  EXPECT_EQ(DocumentNo(html), "STM-0001-" + NowLocal("%Y"));
  EXPECT_EQ(Contains(html, "color:#0f172a\">INDIVIDUAL MEMBER GIVING STATEMENT</div>"), "yes");
  std::string body = Body(html);
  // rfind from position 0 can match only at the start, so the block must open the body with
  // nothing before it.
  EXPECT_EQ(body.rfind(PreparedFor("Mary Wanjiru (M-0001)", "St. Anne", "254712345678"), 0), 0u);
  std::string money = "<td style=\"padding:7px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;"
                      "white-space:nowrap\">";
  // The receipt row and the totals are searched as one piece, so no further row can stand between
  // them.
  EXPECT_EQ(Contains(body, "<tr><td style=\"padding:7px;border:1px solid #cbd5e1;font-weight:700;white-space:nowrap\">"
                           "RCT-2026-0001</td><td style=\"padding:7px;border:1px solid #cbd5e1\">2026-03-01 09:30</td>"
                           "<td style=\"padding:7px;border:1px solid #cbd5e1\"><div>M-Pesa</div><div style=\"font-size:"
                           "10px;color:#475569;font-family:monospace\">QJK1AB2CD3</div></td>" +
                           FundCells(money, {"1,000.00", "0.00", "1,500.00", "0.00", "0.00"}) +
                           "<td style=\"padding:7px;border:1px solid "
                           "#cbd5e1;text-align:right;font-family:monospace;font-weight:800;white-space:nowrap\">"
                           "2,500.00</td></tr>" +
                           MemberTotals({"1,000.00", "0.00", "1,500.00", "0.00", "0.00"}, "2,500.00",
                                        "Kenya Shillings Two Thousand Five Hundred Only")),
            "yes");
  // This receipt belongs to another giver in the same ledger and must not appear on Mary's
  // statement.
  EXPECT_EQ(body.find("RCT-2026-0002"), std::string::npos);
}

TEST(ReportDocuments, MemberStatementForUnknownMemberShowsPlaceholders) {
  test::ReportLedger ledger;
  ledger.SeedParish();
  // Unlike 0, an unknown id is not replaced: the document number keeps 0099 although no such
  // member exists.
  std::string html = ledger.Report("member", 99);
  EXPECT_EQ(DocumentNo(html), "STM-0099-" + NowLocal("%Y"));
  // The UTF-8 bytes of an em dash, spelled out so that the test does not depend on the encoding of
  // the source file.
  const std::string dash = "\xE2\x80\x94";
  std::string body = Body(html);
  // The dash takes the place of code, group and phone. The fixed plus sign stays, so the phone
  // reads as a plus followed by the dash.
  EXPECT_EQ(body.rfind(PreparedFor("No Member Registered Yet (" + dash + ")", dash, dash), 0), 0u);
  // Nine columns are spanned: three of text, five funds and the total. The totals follow even with
  // no receipts, and the sum 0.00 is spelled out as Zero.
  EXPECT_EQ(Contains(body, "<tr><td colspan=\"9\" style=\"padding:14px;border:1px solid #cbd5e1;text-align:center;"
                           "color:#64748b;font-style:italic\">No giving receipts recorded for this member yet.</td></tr>" +
                           MemberTotals({"0.00", "0.00", "0.00", "0.00", "0.00"}, "0.00", "Kenya Shillings Zero Only")),
            "yes");
}

TEST(ReportDocuments, KindIsMatchedExactly) {
  test::ReportLedger ledger;
  // The capital R matches no kind, and a kind that is not recognised gives the financial summary
  // with the prefix FIN. A misspelled kind is therefore answered with a page, not with an error.
  std::string html = ledger.Report("Register", 1);
  EXPECT_EQ(Contains(html, "color:#0f172a\">FINANCIAL SUMMARY & LEADERSHIP SIGN-OFF REPORT</div>"), "yes");
  EXPECT_EQ(DocumentNo(html), "FIN-" + NowLocal("%Y%m%d"));
  // The certificate number is formed from the id alone: 42 becomes 0042, although this ledger was
  // not seeded with a member.
  EXPECT_EQ(DocumentNo(ledger.Report("certificate", 42)), "CRT-0042-" + NowLocal("%Y"));
  // The register is not about one member, so its number must not change with the id.
  EXPECT_EQ(DocumentNo(ledger.Report("register", 1)), DocumentNo(ledger.Report("register", 7)));
}

TEST(ReportDocuments, DocumentDateUsesEnglishMonthNames) {
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; ++m) {
    // The braces set every field to zero. tm_year counts from 1900 and tm_mon from 0. The weekday
    // is not worked out, so the result has to come from the fields assigned here.
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = m;
    when.tm_mday = 8;
    when.tm_hour = 9;
    when.tm_min = 5;
    EXPECT_EQ(receipt::ReportDateTime(when), std::string("08 ") + months[m] + " 2026 09:05");
  }
}

// Names, codes, modes, titles and settings in every report render as text, escaped once.
TEST(ReportDocuments, DatabaseAndSettingsTextsAreEscapedInEveryReport) {
  test::ReportLedger ledger;
  const std::string evil = "<script>alert(1)</script> & \"Co\"";
  const std::string shown = "&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Co&quot;";
  ChurchSettings s = test::ParishSettings();
  // brandColor and logoDataUri keep their fixture values. Unlike the receipt, reports print all
  // three signature titles, so each of them is replaced.
  for (std::string* field : {&s.churchName, &s.motto, &s.addressLine, &s.phoneEmail, &s.givingNote,
                             &s.groupSingular, &s.groupPlural, &s.projectTerm, &s.fund1Label, &s.fund2Label,
                             &s.fund3Label, &s.fund4Label, &s.fund5Label, &s.sign1Title, &s.sign2Title,
                             &s.sign3Title})
    *field = evil;
  // Settings go through the database so that the reports pick them up. ASSERT ends the test if
  // saving fails, because the later searches would then run on the old texts.
  Result saved = ledger.Db().SaveSettings(s);
  ASSERT_TRUE(saved) << saved.message;
  // The value is bound as :n, so it fills both columns and its quotes are not read as SQL. The
  // district comes before the member, who refers to it by id 1.
  ledger.Run("INSERT INTO districts (id, name, leader_name) VALUES (1, :n, :n);", {{":n", evil}});
  ledger.Run("INSERT INTO members (id, member_code, full_name, phone_norm, district_id, created_at) "
             "VALUES (1, :n, :n, :n, 1, '2026-01-01 00:00:00');", {{":n", evil}});
  // active is 1 so that the pledges report has a project to show. Without one it prints None, and
  // the stored title would go unchecked.
  ledger.Run("INSERT INTO campaigns (id, title, target_kes, active, created_at) VALUES (1, :n, 10, 1, '');",
             {{":n", evil}});
  // The pledge links campaign 1 and member 1, so it follows both inserts.
  ledger.Run("INSERT INTO pledges (campaign_id, member_id, pledged_kes, paid_kes, due_date) VALUES (1, 1, 5, 1, '');");
  ledger.AddReceipt(evil, 1, evil, evil, evil, 1, 1, 1, 1, 1, evil);
  // Id 1 is the member inserted above. The kind is printed on failure to tell the five pages
  // apart. The last check in the loop wants the escaped text at least once, so a page that dropped
  // it would not pass.
  for (const char* kind : {"register", "pledges", "member", "certificate", "summary"}) {
    std::string html = ledger.Report(kind, 1);
    EXPECT_EQ(html.find("<script"), std::string::npos) << kind;
    EXPECT_EQ(html.find("&amp;lt;"), std::string::npos) << kind;
    EXPECT_EQ(html.find("&amp;quot;"), std::string::npos) << kind;
    EXPECT_NE(html.find(shown), std::string::npos) << kind;
  }
  // Two neighbouring cells of the summary must both show the text. As the stored texts are equal
  // here, this proves the escaping but not which field fills which cell.
  EXPECT_NE(ledger.Report("summary", 1).find(
                "<td style=\"padding:8px 10px;border:1px solid #cbd5e1;font-weight:700\">" + shown + "</td>"
                "<td style=\"padding:8px 10px;border:1px solid #cbd5e1\">" + shown + "</td>"),
            std::string::npos);
}

}  // namespace
}  // namespace orvela
