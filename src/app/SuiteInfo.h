// The two identity endpoints, which gather from every subsystem: "/api/zendri/info" (everything the
// interface shows about the suite: identity, update state, masked integration settings, business
// profile, notifications, hardware, SMS log, tickets) and "/api/zendri/sync/ping" (who this
// installation is and where phones reach it).
#pragma once
#include "base/Reply.h"
#include "messaging/HardwareCache.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"
#include "suite/UpdateState.h"

namespace orvela::app {

void HandleSuiteInfo(const SuiteContext& context, SettingsFiles& files, const suite::UpdateState& update,
                     const messaging::HardwareCache& hardware, const SuiteRequest& request, ApiReply& reply);
void HandleSyncPing(const SuiteContext& context, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela::app
