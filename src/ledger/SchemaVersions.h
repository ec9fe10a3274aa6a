// The ledger file's schema version and the steps that bring an older file up to it. A file keeps
// its version in SQLite's user_version; a file written before versions were kept reads 0 and
// holds the base tables (OrvelaDB.cpp). Each step runs in its own transaction together with the
// new version number, so a file is always at one whole version, and nothing already stored is
// dropped or rewritten by a step. A later release adds a step at the end of the list.
#pragma once
#include <vector>

#include "ledger/Sqlite.h"

namespace orvela {

struct SchemaStep {
  int version;                      // the version the file has once the step has run
  std::vector<const char*> sql;     // statements, run in order
};

// Every step, oldest first; versions count up from 1 without gaps.
const std::vector<SchemaStep>& SchemaSteps();

// The version this release writes: the last step's.
int CurrentSchemaVersion();

// The version stored in the file (0 for a file from before versions were kept).
int StoredSchemaVersion(sql::Connection& connection);

// Runs every step above the stored version, each in its own transaction, and refuses (throws
// sql::Error) a file written by a newer release rather than guess at its tables. Must be called
// outside a transaction.
void UpgradeSchema(sql::Connection& connection);

}  // namespace orvela
