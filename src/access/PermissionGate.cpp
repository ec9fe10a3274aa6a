#include "access/PermissionGate.h"

namespace orvela {

// Staff access is not built yet: every request proceeds.
bool PermissionGate(TZendriManager&, const ApiRequest&, ApiReply&) { return true; }

}  // namespace orvela
