// Finding receipts and members beyond the dashboard's latest rows: each key optional, all the
// keys given must hold, results a page at a time. Every value reaches SQL as a bound parameter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ledger/IsoDateRange.h"
#include "ledger/LedgerResult.h"
#include "ledger/LedgerRows.h"
#include "ledger/ReceiptRecord.h"

namespace orvela {

class OrvelaDB;

// Which page of how many rows; pages count from 1.
struct PageRequest {
  static constexpr int kDefaultSize = 40;
  static constexpr int kLargestSize = 200;
  int page = 1;
  int size = kDefaultSize;
};

struct ReceiptSearch {
  std::string number;  // "RCT-2026-0012", "rct-2026-0012", "12": any case, with or without the prefix
  std::string name;    // part of the giver's name, any case
  std::string phone;   // the member's phone in any of its forms (07.., +2547.., 2547..), or part of it
  IsoDateRange days;   // the day the gift was made
  int fundSlot = 0;    // 1..5: only receipts with that fund above zero; 0 any
  std::string mode;    // the payment mode, matched by its letters alone ("MPESA" finds "M-Pesa")
  PageRequest page;
};

struct MemberSearch {
  std::string text;      // one search box: part of the name or the code, or (three digits or more) of the phone
  std::string name;      // part of the name, any case
  std::string code;      // part of the member code, any case
  std::string phone;     // as for receipts
  int64_t groupId = 0;   // 0 any group
  std::string status;    // "active", "inactive", or empty for both
  PageRequest page;
};

template <class Row>
struct SearchPage {
  std::vector<Row> rows;
  int64_t total = 0;  // rows matching over all pages
  int page = 1;
  int size = PageRequest::kDefaultSize;
};

// Newest first; voided receipts are found too and read as voided. Refuses a bad date or key.
Outcome<SearchPage<ReceiptRecord>> SearchReceipts(OrvelaDB& db, const ReceiptSearch& search);
// Most given first, as the member list; merged-away duplicates are never found.
Outcome<SearchPage<MemberRow>> SearchMembers(OrvelaDB& db, const MemberSearch& search);

// The text as a LIKE pattern that matches it anywhere, its '%', '_' and '\' taken literally
// (the statement says ESCAPE '\').
std::string ContainsPattern(const std::string& text);

}  // namespace orvela
