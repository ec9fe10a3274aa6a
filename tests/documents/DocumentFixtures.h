// Small settings and receipt records shared by the document tests.
#pragma once
#include "ledger/ChurchSettings.h"
#include "ledger/ReceiptRecord.h"

namespace orvela::test {

// Built anew on each call, so a test may overwrite fields without affecting another. logoDataUri
// is left at its default.
inline ChurchSettings ParishSettings() {
  ChurchSettings s;
  s.churchName = "St. Paul's Parish";
  s.denomination = "catholic";
  // The ampersand must come out escaped, as "Faith &amp; Works", while the apostrophe in
  // churchName is printed unchanged.
  s.motto = "Faith & Works";
  s.addressLine = "P.O. Box 12, Nyeri";
  s.phoneEmail = "0722 000 111 | info@stpaul.org";
  s.givingNote = "Thank you for your faithful giving. May the Lord bless the work of your hands.";
  s.brandColor = "#7c2d12";
  s.groupSingular = "Jumuiya";
  s.groupPlural = "Jumuiyas";
  s.projectTerm = "Parish Development";
  s.fund1Label = "Zaka (Tithe)";
  s.fund2Label = "Sadaka";
  s.fund3Label = "Parish Development / Harambee";
  s.fund4Label = "Caritas";
  s.fund5Label = "Shukrani";
  s.sign1Title = "Parish Priest";
  s.sign2Title = "Finance Council Chair";
  s.sign3Title = "Parish Treasurer";
  return s;
}

// A member's M-Pesa gift over three funds, with a note.
inline ReceiptRecord MemberReceipt() {
  ReceiptRecord r;
  r.receiptNo = "RCT-2026-0007";
  r.memberCode = "M-0003";
  r.giverName = "Mary Wanjiru Kamau";
  r.groupName = "St. Anne";
  r.paymentMode = "M-Pesa";
  r.txRef = "QJK12AB34C";
  r.funds.tithe = 1000;
  r.funds.harambee = 150000;
  r.funds.thanksgiving = 200;
  // Set by hand, so it has to follow the funds: 1000 + 150000 + 200 = 151200.
  r.totalKes = 151200;
  r.notes = "Sunday 2nd service";
  r.createdAt = "2026-03-08 10:15:42";
  return r;
}

// A visitor's cash offering: one fund, no code, no note.
inline ReceiptRecord VisitorCashReceipt() {
  ReceiptRecord r;
  r.receiptNo = "RCT-2026-0008";
  r.memberCode = "VISITOR";
  r.giverName = "John Otieno";
  r.groupName = "Visitor";
  // With this mode and no txRef set, the official receipt prints "Cash / Envelope" as its
  // confirmation code.
  r.paymentMode = "Cash Envelope";
  r.funds.welfare = 500;
  r.totalKes = 500;
  r.createdAt = "2026-03-08 11:02:09";
  return r;
}

}  // namespace orvela::test
