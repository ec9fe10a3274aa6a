// The seam where the suite's request gateway attaches in front of the ledger routes: the server
// hands every request to it first.
#pragma once
#include "base/Reply.h"

namespace orvela {

// Sees every request first; answers true when it handled it (the reply is then sent as is).
class RequestGateway {
 public:
  virtual ~RequestGateway() = default;
  virtual bool HandleRequest(const ApiRequest& request, ApiReply& reply) = 0;
  // Called once the server is listening, for background work that needs the server up.
  virtual void Started() {}
};

}  // namespace orvela
