// Reading result rows into the ledger's plain values: one function per kind of row, shared by the
// store's own lookups and the read functions behind the lists and reports. Internal to the ledger.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "ledger/LedgerRows.h"
#include "ledger/OrvelaDB.h"
#include "ledger/ReceiptRecord.h"

namespace orvela {

// A receipts row as "SELECT * FROM receipts" gives it; member code and group stay empty.
ReceiptRecord ReceiptFromRow(const Query& q);

// A member with the group's name ("dist_name") and lifetime giving ("life_kes"), as the member
// list and the member search read them.
MemberRow MemberFromRow(const Query& q);

// One row of the active campaign's pledges, joined to the member and the group ("dname" or
// "dist_name" naming the group's column, as the query spells it).
PledgeRow PledgeFromRow(const Query& q, const char* groupColumn);

// Every row of the query, each turned into a value by rowOf, in the query's order.
template <class RowOf>
auto ReadRows(OrvelaDB& db, const std::string& sql, const sql::Params& params, RowOf&& rowOf) {
  std::vector<decltype(rowOf(std::declval<const Query&>()))> rows;
  for (auto q = db.OpenQuery(sql, params); !q->Eof(); q->Next()) rows.push_back(rowOf(*q));
  return rows;
}

template <class RowOf>
auto ReadRows(OrvelaDB& db, const std::string& sql, RowOf&& rowOf) {
  return ReadRows(db, sql, {}, std::forward<RowOf>(rowOf));
}

}  // namespace orvela
