// The reads behind the report documents and the register export. Each runs its queries fresh
// and returns plain values; query failures throw sql::Error.
#pragma once
#include "ledger/ReportValues.h"

namespace orvela {

class OrvelaDB;

// Settings, figures and the rows the kind shows, for the period. memberId below 1 means member 1.
ReportValues ReadReport(OrvelaDB& db, ReportKind kind, int memberId, const Period& period = {});

// A member giving statement for the year for every member who gave in it (live receipts), in
// member code order: the annual statements printed in one run.
std::vector<ReportValues> ReadAnnualStatements(OrvelaDB& db, const Period& year);

// The settings (for the fund labels) and every receipt, newest first.
RegisterExport ReadRegisterExport(OrvelaDB& db);

}  // namespace orvela
