// The five staff-access endpoints under "/api/zendri/rbac/". They are exempt from the permission
// gate and check their callers themselves; each holds the suite manager's lock for its whole run.
#pragma once
#include "suite/SuiteRoute.h"

namespace orvela {

// GET "/api/zendri/rbac/config": the staff document as the token's holder sees it.
void HandleRbacConfig(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
// POST "/api/zendri/rbac/login": "userId" or "username" and "pin" -> token, user and config.
void HandleRbacLogin(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
// POST "/api/zendri/rbac/logout": forgets "token".
void HandleRbacLogout(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
// POST "/api/zendri/rbac/save": replaces switches, roles and users (administrators only).
void HandleRbacSave(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);
// POST "/api/zendri/rbac/audit": adds "event" to the audit log.
void HandleRbacAudit(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela
