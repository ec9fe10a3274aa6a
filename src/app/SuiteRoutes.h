// The gateway's route table for "/api/zendri/" paths, in matching order. Each row binds a
// subsystem's handler to the context and the shared state it uses; a row without a handler (an
// endpoint not built yet) answers 404 "Requested action is not available." like an unknown path.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "base/Reply.h"
#include "suite/SuiteRequest.h"

namespace orvela::app {

class SuiteServices;
struct LedgerDesk;

enum class SuiteInput { None, Query, Object };

using SuiteHandler = std::function<void(const SuiteRequest& request, ApiReply& reply)>;

struct SuiteRoute {
  const char* method;  // "GET", "POST", "DELETE", "GET|POST", or "*" for any method
  const char* path;
  SuiteInput input;
  SuiteHandler handler;
};

// The table for one installation; the handlers hold references into services and the ledger.
std::vector<SuiteRoute> SuiteRouteTable(SuiteServices& services, const LedgerDesk& ledger);

}  // namespace orvela::app
