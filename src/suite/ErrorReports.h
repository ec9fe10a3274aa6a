// Reports of errors seen in the interface, for the maker. A report that cannot be delivered now
// waits in a short queue ("zendri_error_reports.json", the oldest dropped beyond 20) and goes with
// the background refresh; the reply says truthfully whether it was sent, queued or lost.
#pragma once
#include <cstddef>

#include "base/Reply.h"
#include "suite/HttpRunner.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::suite {

inline constexpr size_t kErrorReportQueueCap = 20;

// POST "/api/zendri/error-report".
void HandleErrorReport(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                       ApiReply& reply);

// Sends the queued reports and removes those delivered.
void DeliverQueuedErrorReports(const SuiteContext& context, SettingsFiles& files, AbortFlag abort);

}  // namespace orvela::suite
