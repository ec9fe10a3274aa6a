#include <gtest/gtest.h>

#include "documents/ReportDocuments.h"
#include "documents/ReportFixtures.h"
#include "base/Text.h"

namespace orvela {
namespace {

namespace F = receipt;

bool Has(const std::string& html, const std::string& piece) { return html.find(piece) != std::string::npos; }

std::string FundRow(const char* label, const char* amount) {
  return std::string("<tr><td style=\"padding:8px 12px;border:1px solid #cbd5e1;font-weight:700\">") + label +
         "</td><td style=\"padding:8px 12px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;"
         "font-weight:700;white-space:nowrap\">" + amount + "</td></tr>";
}

std::string CertificateTail(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5, int count,
                            const char* total, const char* words) {
  return "<div class=\"jr-table-wrap\" style=\"width:100%;max-width:100%;overflow-x:auto\"><table style=\"width:100%;"
         "border-collapse:collapse;font-size:12.5px;margin:14px 0\"><thead><tr style=\"background:#7c2d12;"
         "color:#ffffff\"><th style=\"padding:8px 12px;text-align:left;color:#ffffff\">Giving Fund / Ministry Purpose"
         "</th><th style=\"padding:8px 12px;text-align:right;color:#ffffff;width:190px;white-space:nowrap\">Certified "
         "Total (KES)</th></tr></thead><tbody>" +
         FundRow("Zaka (Tithe)", a1) + FundRow("Sadaka", a2) + FundRow("Parish Development / Harambee", a3) +
         FundRow("Caritas", a4) + FundRow("Shukrani", a5) +
         "<tr style=\"background:#f1f5f9;font-weight:900\"><td style=\"padding:10px 12px;border:1.5px solid #94a3b8\">"
         "TOTAL CERTIFIED ANNUAL GIVING (" + std::to_string(count) + " Official Receipts)</td><td style=\"padding:10px "
         "12px;border:1.5px solid #94a3b8;text-align:right;font-family:monospace;font-size:15px;color:#7c2d12;"
         "white-space:nowrap\">" + total + "</td></tr></tbody></table></div>"
         "<div style=\"padding:10px 14px;background:#fefce8;border-left:4px solid #d97706;font-size:12px;"
         "margin-top:10px\"><b>Certified Sum in Words:</b> <i>" + words + "</i></div><div style=\"text-align:center;"
         "font-family:Georgia,serif;font-style:italic;font-size:12.5px;color:#475569;margin-top:14px\">Thank you for "
         "your faithful giving. May the Lord bless the work of your hands.</div></div>";
}

TEST(Certificate, MemberWithGivingGetsFundSumsAndWords) {
  test::ReportLedger ledger;
  ledger.SeedParish();
  ledger.AddReceipt("RCT-2026-0004", 2, "James Kariuki", "M-Pesa", "QX9", 0, 250.5, 0, 0, 0, "2026-03-09 09:00:00");
  std::string html = ledger.Report("certificate", 2);
  EXPECT_TRUE(Has(html, "color:#0f172a\">ANNUAL MEMBER GIVING & TITHE CERTIFICATE</div>"));
  std::string head =
      "<div style=\"border:3px double #7c2d12;border-radius:12px;padding:24px 28px;margin:14px 0;"
      "background:linear-gradient(180deg,#ffffff 0%,#f8fafc 100%)\"><div style=\"text-align:center;margin-bottom:18px\">"
      "<div style=\"font-size:11px;font-weight:800;letter-spacing:0.16em;text-transform:uppercase;color:#64748b\">"
      "Certificate of Faithful Stewardship &middot; Year " + NowLocal("%Y") + "</div><div style=\"font-family:Georgia,"
      "serif;font-size:14px;font-style:italic;color:#475569;margin-top:8px\">This is to gratefully certify and "
      "acknowledge the faithful tithes, offerings, and kingdom contributions of</div><div style=\"font-family:Georgia,"
      "serif;font-size:24px;font-weight:900;color:#7c2d12;margin-top:8px;padding-bottom:6px;border-bottom:1.5px solid "
      "#cbd5e1;display:inline-block;min-width:60%\">James Kariuki</div><div style=\"font-size:12px;color:#334155;"
      "margin-top:8px\"><b>Member Code:</b> M-0002 &nbsp;&middot;&nbsp; <b>Jumuiya:</b> St. Joseph &nbsp;&middot;"
      "&nbsp; <b>Phone:</b> +254722000111</div></div>";
  EXPECT_TRUE(Has(html, head + CertificateTail("0.00", "750.50", "0.00", "200.00", "0.00", 2, "KES 950.50",
                                               "Kenya Shillings Nine Hundred Fifty and 50/100 Only") +
                            "<div style=\"display:grid;grid-template-columns:repeat(3"));
}

TEST(Certificate, MemberWithoutReceiptsGetsZeroRows) {
  test::ReportLedger ledger;
  ledger.SeedParish();
  ledger.Run("INSERT INTO members (id, member_code, full_name, phone_norm, district_id, created_at) VALUES "
             "(3, 'M-0003', 'Esther Akinyi', '254733000222', 3, '2026-02-01 10:00:00');");
  std::string html = ledger.Report("certificate", 3);
  EXPECT_TRUE(Has(html, ">Esther Akinyi</div>"));
  EXPECT_TRUE(Has(html, CertificateTail("0.00", "0.00", "0.00", "0.00", "0.00", 0, "KES 0.00",
                                        "Kenya Shillings Zero Only")));
}

std::string Card(const char* colour, const char* caption, const char* value) {
  return std::string("<div style=\"padding:10px 12px;background:#f8fafc;border:1px solid #cbd5e1;border-top:3px solid ") +
         colour + ";border-radius:6px\"><div style=\"font-size:10px;color:#64748b;font-weight:800\">" + caption +
         "</div><div style=\"font-size:14.5px;font-weight:900;margin-top:3px\">" + value + "</div></div>";
}

std::string ShareRow(const char* label, const char* amount, const char* share) {
  return std::string("<tr><td style=\"padding:8px 10px;border:1px solid #cbd5e1;font-weight:700\">") + label +
         "</td><td style=\"padding:8px 10px;border:1px solid #cbd5e1;text-align:right;font-family:monospace\">" + amount +
         "</td><td style=\"padding:8px 10px;border:1px solid #cbd5e1;text-align:right;width:90px\">" + share +
         "</td></tr>";
}

std::string DistrictRow(int n, const char* name, const char* leader, const char* total) {
  return "<tr><td style=\"padding:8px 10px;border:1px solid #cbd5e1;text-align:center\">" + std::to_string(n) +
         "</td><td style=\"padding:8px 10px;border:1px solid #cbd5e1;font-weight:700\">" + name + "</td><td style=\""
         "padding:8px 10px;border:1px solid #cbd5e1\">" + leader + "</td><td style=\"padding:8px 10px;border:1px solid "
         "#cbd5e1;text-align:right;font-family:monospace;font-weight:700;white-space:nowrap\">" + total + "</td></tr>";
}

std::string SummaryBody(const std::string& cards, const std::string& fundRows, const char* grand, const char* share,
                        const std::string& districtRows) {
  return "<div style=\"display:grid;grid-template-columns:repeat(auto-fit,minmax(155px,1fr));gap:10px;margin:16px 0\">" +
         cards + "</div><h3 style=\"font-size:13px;color:#7c2d12;margin:16px 0 8px;text-transform:uppercase;"
         "letter-spacing:0.05em\">1. Collection Breakdown by Fund</h3><div class=\"jr-table-wrap\" style=\"width:100%;"
         "max-width:100%;overflow-x:auto\"><table style=\"width:100%;border-collapse:collapse;font-size:12.5px\">"
         "<thead><tr style=\"background:#7c2d12;color:#ffffff\"><th style=\"padding:8px 10px;text-align:left;"
         "color:#ffffff\">Fund / Purpose</th><th style=\"padding:8px 10px;text-align:right;color:#ffffff\">Amount (KES)"
         "</th><th style=\"padding:8px 10px;text-align:right;color:#ffffff\">Share</th></tr></thead><tbody>" +
         fundRows + "<tr style=\"background:#f1f5f9;font-weight:900\"><td style=\"padding:9px 10px;border:1px solid "
         "#94a3b8\">GRAND TOTAL</td><td style=\"padding:9px 10px;border:1px solid #94a3b8;text-align:right;"
         "font-family:monospace;color:#7c2d12;white-space:nowrap\">" + grand + "</td><td style=\"padding:9px 10px;"
         "border:1px solid #94a3b8;text-align:right;white-space:nowrap\">" + share + "</td></tr></tbody></table></div>"
         "<h3 style=\"font-size:13px;color:#7c2d12;margin:20px 0 8px;text-transform:uppercase;letter-spacing:0.05em\">"
         "2. Contributions by Jumuiya</h3><div class=\"jr-table-wrap\" style=\"width:100%;max-width:100%;"
         "overflow-x:auto\"><table style=\"width:100%;border-collapse:collapse;font-size:12.5px\"><thead><tr style=\""
         "background:#334155;color:#ffffff\"><th style=\"padding:8px 10px;text-align:center;width:42px;color:#ffffff\">#"
         "</th><th style=\"padding:8px 10px;text-align:left;color:#ffffff\">Jumuiya Name</th><th style=\"padding:8px "
         "10px;text-align:left;color:#ffffff\">Leader</th><th style=\"padding:8px 10px;text-align:right;color:#ffffff\">"
         "Total Given (KES)</th></tr></thead><tbody>" + districtRows + "</tbody></table></div>" +
         "<h3 style=\"font-size:13px;color:#7c2d12;margin:20px 0 8px;text-transform:uppercase;letter-spacing:0.05em\">"
         "3. Money Out and Fund Balances</h3>";
}

// One fund's line of the balances table: gifts in, money out, balance.
std::string BalanceRow(const char* fund, const char* in, const char* out, const char* balance) {
  const std::string number =
      "<td style=\"padding:7px 10px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;white-space:nowrap";
  return std::string("<tr><td style=\"padding:7px 10px;border:1px solid #cbd5e1;font-weight:700\">") + fund + "</td>" +
         number + "\">" + in + "</td>" + number + "\">" + out + "</td>" + number + ";font-weight:700\">" + balance +
         "</td></tr>";
}

// The later sections come in order, and the sign-off still closes the report after them.
void ExpectSectionsThenSignOff(const std::string& html) {
  size_t at = 0;
  for (const char* heading : {"3. Money Out and Fund Balances", "4. Giving Month by Month",
                              "5. Giving Week by Week (latest 13 weeks)", "<div style=\"display:grid;grid-template-columns:repeat(3"}) {
    size_t next = html.find(heading, at);
    ASSERT_NE(next, std::string::npos) << heading;
    at = next;
  }
}

TEST(FinancialSummary, EmptyLedger) {
  test::ReportLedger ledger;
  std::string html = ledger.Report("summary", 1);
  EXPECT_TRUE(Has(html, "color:#0f172a\">FINANCIAL SUMMARY & LEADERSHIP SIGN-OFF REPORT</div>"));
  std::string cards = Card("#7c2d12", "GRAND TOTAL", "KES 0.00") + Card("#059669", "M-PESA RECEIVED", "KES 0.00") +
                      Card("#d97706", "CASH ENVELOPES", "KES 0.00") + Card("#7c3aed", "BANK / CHEQUES", "KES 0.00");
  std::string funds = ShareRow("Zaka (Tithe)", "0.00", "0.0%") + ShareRow("Sadaka", "0.00", "0.0%") +
                      ShareRow("Parish Development / Harambee", "0.00", "0.0%") + ShareRow("Caritas", "0.00", "0.0%") +
                      ShareRow("Shukrani", "0.00", "0.0%");
  std::string none = "<tr><td colspan=\"4\" style=\"padding:14px;border:1px solid #cbd5e1;text-align:center;"
                     "color:#64748b;font-style:italic\">No jumuiyas registered yet.</td></tr>";
  EXPECT_TRUE(Has(html, SummaryBody(cards, funds, "KES 0.00", "0.0%", none)));
  ExpectSectionsThenSignOff(html);
  EXPECT_TRUE(Has(html, BalanceRow("Caritas", "0.00", "0.00", "0.00")));
  EXPECT_TRUE(Has(html, "No gifts recorded yet."));
}

TEST(FinancialSummary, FiguresSharesAndDistrictsLargestFirst) {
  test::ReportLedger ledger;
  ledger.SeedParish();
  std::string html = ledger.Report("summary", 1);
  std::string cards = Card("#7c2d12", "GRAND TOTAL", "KES 4,000.00") +
                      Card("#059669", "M-PESA RECEIVED", "KES 2,500.00") +
                      Card("#d97706", "CASH ENVELOPES", "KES 700.00") + Card("#7c3aed", "BANK / CHEQUES", "KES 800.00");
  std::string funds = ShareRow("Zaka (Tithe)", "1,000.00", "25.0%") + ShareRow("Sadaka", "500.00", "12.5%") +
                      ShareRow("Parish Development / Harambee", "1,500.00", "37.5%") +
                      ShareRow("Caritas", "200.00", "5.0%") + ShareRow("Shukrani", "800.00", "20.0%");
  std::string districts = DistrictRow(1, "St. Anne", "Grace Njeri", "2,500.00") +
                          DistrictRow(2, "St. Joseph", "Peter Mwangi", "700.00") + DistrictRow(3, "St. Jude", "", "0.00");
  EXPECT_TRUE(Has(html, SummaryBody(cards, funds, "KES 4,000.00", "100.0%", districts)));
  ExpectSectionsThenSignOff(html);
  // No payouts in this ledger: every fund keeps what came in.
  EXPECT_TRUE(Has(html, BalanceRow("Zaka (Tithe)", "1,000.00", "0.00", "1,000.00")));
  EXPECT_TRUE(Has(html, BalanceRow("Caritas", "200.00", "0.00", "200.00")));
}

}  // namespace
}  // namespace orvela
