// The five staff-access endpoints under "/api/zendri/rbac/". They are exempt from the permission
// gate and check their callers themselves; each holds the settings files from its first read of
// the staff document to its last write.
#pragma once
#include "access/SignInTable.h"
#include "access/SignInThrottle.h"
#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela {

// GET "/api/zendri/rbac/config": the staff document as the token's holder sees it.
void HandleRbacConfig(const SuiteContext& context, SettingsFiles& files, const SignInTable& signIns,
                      const SuiteRequest& request, ApiReply& reply);
// POST "/api/zendri/rbac/login": "userId" or "username" and "pin" -> token, user and config.
void HandleRbacLogin(const SuiteContext& context, SettingsFiles& files, SignInTable& signIns,
                     SignInThrottle& throttle, const SuiteRequest& request, ApiReply& reply);
// POST "/api/zendri/rbac/logout": forgets "token".
void HandleRbacLogout(const SuiteContext& context, SettingsFiles& files, SignInTable& signIns,
                      const SuiteRequest& request, ApiReply& reply);
// POST "/api/zendri/rbac/save": replaces switches, roles and users (administrators only).
void HandleRbacSave(const SuiteContext& context, SettingsFiles& files, SignInTable& signIns, SignInThrottle& throttle,
                    const SuiteRequest& request, ApiReply& reply);
// POST "/api/zendri/rbac/audit": adds "event" to the audit log.
void HandleRbacAudit(const SuiteContext& context, SettingsFiles& files, const SignInTable& signIns,
                     const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela
