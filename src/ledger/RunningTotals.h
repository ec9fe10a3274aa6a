// Running totals of the ledger kept beside the receipts, so the dashboard reads a few hundred
// small rows instead of every receipt: live giving per gift day (count, total, each fund, each
// way of paying) and per member, and the SMS outbox's messages per status. Amounts are whole
// cents, so adding and taking away never drifts.
//
// Triggers on receipts and sms_outbox keep them current in the writing transaction, whichever
// code writes. A stamp row holds the layout of the tables and the last receipt id the triggers
// saw; a file whose stamp does not match (an older file, tables or triggers missing, rows written
// without the triggers) has its totals rebuilt from the receipts when it is opened. A restore that
// merges whole tables into the live file rebuilds them too.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "ledger/Sqlite.h"

namespace orvela {

// The tables, the triggers and the stamp row, every statement safe to run again; the rebuild
// statements follow, so running the list fills the totals as well.
std::vector<std::string> RunningTotalsSchema();

// Whether the stamp, the tables and the triggers are all as this release keeps them.
bool RunningTotalsCurrent(sql::Connection& connection);

// Recomputes every running total from the receipts and the outbox, in its own transaction (call
// it outside one). Throws sql::Error, leaving the old totals in place.
void RebuildRunningTotals(sql::Connection& connection);

// RebuildRunningTotals for a database that keeps running totals (a ledger file); any other
// database is left alone.
void RebuildKeptRunningTotals(sql::Connection& connection);

// On opening a ledger: rebuilds the totals when they are not current, with a line in the log.
void EnsureRunningTotals(sql::Connection& connection);

// SQL for the running totals' reads, internal to the ledger: a whole-cent expression as KES, and
// "COALESCE(SUM(column),0) / 100.0 AS name" for each column and name, joined by commas.
std::string KesFromCents(const std::string& cents);
std::string KesSums(const std::vector<std::pair<std::string, std::string>>& columnsAndNames);

}  // namespace orvela
