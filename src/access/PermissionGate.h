// The permission gate in front of every route: decides from the staff-access settings, the
// caller's sign-in token and the route whether a request may proceed.
#pragma once
#include "api/ApiTypes.h"

namespace orvela {

class TZendriManager;

// True when the request may proceed; otherwise refusal holds the status and JSON body to send.
bool PermissionGate(TZendriManager& manager, const ApiRequest& request, ApiReply& refusal);

}  // namespace orvela
