// The two identity endpoints the manager answers itself: "/api/zendri/info" (everything the
// interface shows about the suite: identity, update state, masked integration settings, business
// profile, notifications, hardware, SMS log, tickets) and "/api/zendri/sync/ping" (who this
// installation is and where phones reach it).
#pragma once
#include "suite/SuiteRoute.h"

namespace orvela::suite {

void HandleSuiteInfo(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
void HandleSyncPing(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela::suite
