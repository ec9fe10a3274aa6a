// The permission gate in front of every route. While staff access is off it refuses nothing.
// While it is on, requests without a valid sign-in token may only read, and signed-in staff may
// only do what their role (or their own custom permissions) allows. The staff endpoints, the
// state document and a few identity routes are exempt.
#pragma once
#include "base/Reply.h"

namespace orvela {

class TZendriManager;

// True when the request may proceed; otherwise refusal holds the status and JSON body to send.
// Takes the manager's lock while it reads the staff document and the sign-in table.
bool PermissionGate(TZendriManager& manager, const ApiRequest& request, ApiReply& refusal);

}  // namespace orvela
