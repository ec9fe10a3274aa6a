// The refusal every ledger route gives: "ok" false and the operation's message, status 200.
#pragma once
#include <string>

#include "api/LedgerRoutes.h"

namespace orvela::api {

inline void Refuse(RouteContext& ctx, const std::string& error) {
  ctx.response["ok"] = false;
  ctx.response["error"] = error;
}

}  // namespace orvela::api
