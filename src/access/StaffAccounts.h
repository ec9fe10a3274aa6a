// Staff accounts, roles and the audit log: the staff document kept whole in "zendri_rbac.json",
// the operations on it, and the sign-in tokens that live only in the sign-in table in memory.
// Staff access is optional; while it is off the document still exists (with its defaults) and
// sign-in works, but nothing is refused. Loading and saving need the settings files held.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "access/SignInTable.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela {

using StaffDocument = nlohmann::ordered_json;

// The eight permission names, in the order a permission object lists them.
inline constexpr const char* kRbacPermissions[] = {"canCreate", "canEdit",   "canDelete",         "canExport",
                                                   "canPrint",  "canViewFinancials", "canManageSettings",
                                                   "canManageUsers"};

int RbacAutoLockMinutes(const StaffDocument& document);
// The member when it is an array, otherwise an empty array.
const StaffDocument& RbacArray(const StaffDocument& object, const char* name);

// Staff access off, one "usr-admin" account without a PIN, the five system roles.
StaffDocument DefaultRbacConfig();
// The file when it holds a JSON object, otherwise the default document; never writes.
StaffDocument LoadRbacConfig(const SuiteContext& context, const HeldFiles& files);
// Replaces the file with the document; false when it could not be written.
[[nodiscard]] bool SaveRbacConfig(const SuiteContext& context, const HeldFiles& files, const StaffDocument& document);

// The stored form of a PIN: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a salt of
// its own, slow to try guesses against; "" for a blank PIN.
std::string RbacPinHash(const std::string& pin);
// True when pin is the PIN stored as storedHash, in the current form or the earlier one (64 hex
// digits of SHA-256 over the scheme label, slug, user id and PIN). Never true for a blank PIN.
bool RbacPinMatches(const std::string& storedHash, const std::string& slug, const std::string& userId,
                    const std::string& pin);
// True when the stored hash is in an earlier, faster form and should be replaced at sign-in.
bool RbacPinHashIsOutdated(const std::string& storedHash);
// Newest first; the log keeps at most 100 entries.
void AddAuditEntry(StaffDocument& document, const std::string& actor, const std::string& event);

// Lookups return null when nothing matches; the pointers point into the document.
const StaffDocument* FindRbacUser(const StaffDocument& document, const std::string& key);
const StaffDocument* FindRbacRole(const StaffDocument& document, const std::string& roleId);
// The active user signed in with the token, or null.
const StaffDocument* UserForToken(const SignInTable& signIns, const StaffDocument& document, const std::string& token);

bool IsRbacUserActive(const StaffDocument& user);
bool IsRbacEnabled(const StaffDocument& document);
bool HasRbacPermission(const StaffDocument& document, const StaffDocument* user, const std::string& permission);

// A new unguessable token for the user, added to the sign-in table.
std::string IssueSignInToken(const SuiteContext& context, SignInTable& signIns, const StaffDocument& user);
// The user without "pinHash" and "pin", with "hasPin".
StaffDocument PublicUserCopy(const StaffDocument& user);
// The reply of the config endpoint for the document as seen with the token.
StaffDocument RbacConfigJson(const SignInTable& signIns, const StaffDocument& document, const std::string& token);

// Milliseconds since the system started (sign-in tokens, generated user ids).
long long MillisecondsSinceStart();

}  // namespace orvela
