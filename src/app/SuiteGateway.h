// The request gateway every HTTP request passes before the ledger routes: the origin check, the
// shell assets, the permission gate, and dispatch of "/api/zendri/" paths (and the outbox's send)
// through the suite's route table. Anything else it leaves to the server's own routes.
#pragma once
#include <vector>

#include "access/PermissionGate.h"
#include "api/RequestGateway.h"
#include "app/SuiteRoutes.h"
#include "suite/SuiteContext.h"

namespace orvela::app {

class SuiteGateway : public RequestGateway {
 public:
  SuiteGateway(const SuiteContext& context, PermissionGate gate, std::vector<SuiteRoute> routes);

  bool HandleRequest(const ApiRequest& request, ApiReply& reply) override;

 private:
  // Answers a path of the route table, and any other "/api/zendri/" path with 404; false for a
  // path it leaves to the server.
  bool Dispatch(const ApiRequest& request, ApiReply& reply) const;

  const SuiteContext& context_;
  PermissionGate gate_;
  std::vector<SuiteRoute> routes_;
};

}  // namespace orvela::app
