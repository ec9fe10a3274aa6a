// Small settings and receipt records shared by the document tests.
#pragma once
#include "ledger/ChurchSettings.h"
#include "ledger/ReceiptRecord.h"

namespace orvela::test {

inline ChurchSettings ParishSettings() {
  ChurchSettings s;
  s.church_name = "St. Paul's Parish";
  s.denomination = "catholic";
  s.motto = "Faith & Works";
  s.address_line = "P.O. Box 12, Nyeri";
  s.phone_email = "0722 000 111 | info@stpaul.org";
  s.giving_note = "Thank you for your faithful giving. May the Lord bless the work of your hands.";
  s.brand_color = "#7c2d12";
  s.group_singular = "Jumuiya";
  s.group_plural = "Jumuiyas";
  s.project_term = "Parish Development";
  s.fund1_label = "Zaka (Tithe)";
  s.fund2_label = "Sadaka";
  s.fund3_label = "Parish Development / Harambee";
  s.fund4_label = "Caritas";
  s.fund5_label = "Shukrani";
  s.sign1_title = "Parish Priest";
  s.sign2_title = "Finance Council Chair";
  s.sign3_title = "Parish Treasurer";
  return s;
}

// A member's M-Pesa gift over three funds, with a note.
inline ReceiptRecord MemberReceipt() {
  ReceiptRecord r;
  r.receipt_no = "RCT-2026-0007";
  r.mcode = "M-0003";
  r.giver_name = "Mary Wanjiru Kamau";
  r.dname = "St. Anne";
  r.payment_mode = "M-Pesa";
  r.tx_ref = "QJK12AB34C";
  r.tithe_kes = 1000;
  r.harambee_kes = 150000;
  r.thanksgiving_kes = 200;
  r.total_kes = 151200;
  r.notes = "Sunday 2nd service";
  r.created_at = "2026-03-08 10:15:42";
  return r;
}

// A visitor's cash offering: one fund, no code, no note.
inline ReceiptRecord VisitorCashReceipt() {
  ReceiptRecord r;
  r.receipt_no = "RCT-2026-0008";
  r.mcode = "VISITOR";
  r.giver_name = "John Otieno";
  r.dname = "Visitor";
  r.payment_mode = "Cash Envelope";
  r.welfare_kes = 500;
  r.total_kes = 500;
  r.created_at = "2026-03-08 11:02:09";
  return r;
}

}  // namespace orvela::test
