// The permission gate in front of every route. While staff access is off it refuses only the
// church's protective settings to other machines. While it is on, requests without a valid
// sign-in token get nothing, and signed-in staff may only do what their role (or their own custom
// permissions) allows. The staff endpoints and a few identity routes are exempt.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "access/SignInTable.h"
#include "access/StaffDocumentCache.h"
#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela {

class PermissionGate {
 public:
  // True for a ledger route path whose route changes data: those routes run whatever the method,
  // so the gate judges every method but DELETE on them as a write.
  using PathPredicate = std::function<bool(const std::string& path)>;

  PermissionGate(const SuiteContext& context, SettingsFiles& files, const SignInTable& signIns,
                 PathPredicate changesLedgerData);

  // True when the request may proceed; otherwise refusal holds the status and JSON body to send.
  // Reads the staff document while holding the settings files.
  bool Allows(const ApiRequest& request, ApiReply& refusal) const;

 private:
  const SuiteContext& context_;
  SettingsFiles& files_;
  const SignInTable& signIns_;
  PathPredicate changesLedgerData_;
  // Shared by the gate's copies, which all hold the same settings files while they read it.
  std::shared_ptr<StaffDocumentCache> staffDocument_ = std::make_shared<StaffDocumentCache>();
};

// The sign-in token a request carries: the query member "_znd_tok" (or "token", which the staff
// list also takes), else the body member "_zndToken"; trimmed, "" when none.
std::string SignInToken(const ApiRequest& request);

// True for a request from this machine itself (a loopback address, or none: made in-process).
bool IsThisMachine(const std::string& remoteAddress);

}  // namespace orvela
