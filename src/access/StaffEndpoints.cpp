#include "access/StaffEndpoints.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "access/StaffAccounts.h"
#include "base/Text.h"
#include "suite/ZendriManager.h"

namespace orvela {

namespace {

using Json = StaffDocument;

// The body as a JSON object in the order it was sent (users saved from the interface keep their
// members as sent); an empty object when it is not one.
Json RequestObject(const SuiteRequest& request) {
  std::string trimmed = Trim(request.http.body);
  if (trimmed.empty()) return Json::object();
  Json parsed = Json::parse(trimmed, nullptr, false);
  return !parsed.is_discarded() && parsed.is_object() ? parsed : Json::object();
}

std::string TrimmedText(const Json& object, const char* name) { return Trim(RbacText(object, name)); }

void ReplyOk(ApiReply& reply) { JsonReply(reply, Json{{"ok", true}}); }

void ReplyThrottled(ApiReply& reply, int seconds) {
  ErrorReply(reply, ThrottledSignInMessage(seconds), 429);
  reply.headers.emplace_back("Retry-After", std::to_string(seconds));
}

// The name an audit entry shows for a user.
std::string ActorName(const Json& user, const std::string& fallback) {
  auto it = user.find("name");
  return it != user.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The account whose wrong PINs are counted together.
std::string ThrottleKey(const Json& user) {
  std::string id = RbacText(user, "id");
  return id.empty() ? "@" + RbacText(user, "username") : id;
}

}  // namespace

void HandleRbacConfig(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  std::string token = request.QueryValue("_znd_tok");
  if (Trim(token).empty()) token = request.QueryValue("token");
  std::lock_guard<std::mutex> lock(manager.Lock());
  JsonReply(reply, RbacConfigJson(manager, LoadRbacConfig(manager), token));
}

void HandleRbacLogin(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  Json input = RequestObject(request);
  std::string key = TrimmedText(input, "userId");
  if (key.empty()) key = TrimmedText(input, "username");
  std::string pin = TrimmedText(input, "pin");

  std::lock_guard<std::mutex> lock(manager.Lock());
  Json document = LoadRbacConfig(manager);
  const Json* found = FindRbacUser(document, key);
  if (!found) return ErrorReply(reply, "User account not found.", 404);
  Json user = *found;
  if (!IsRbacUserActive(user))
    return ErrorReply(reply, "This staff account is currently suspended. Contact your administrator.", 403);

  std::string actor = ActorName(user, key);
  std::string storedHash = Trim(RbacText(user, "pinHash"));
  if (!storedHash.empty()) {
    SignInThrottle& throttle = manager.PinThrottle();
    if (int seconds = throttle.SecondsLocked(ThrottleKey(user)); seconds > 0) return ReplyThrottled(reply, seconds);
    if (storedHash != RbacPinHash(manager.Slug(), RbacText(user, "id"), pin)) {
      throttle.RecordFailure(ThrottleKey(user));
      AddAuditEntry(document, actor, "Failed PIN sign-in attempt blocked");
      (void)SaveRbacConfig(manager, document);
      return ErrorReply(reply, "Incorrect PIN. Please try again.", 401);
    }
    throttle.RecordSuccess(ThrottleKey(user));
  }

  std::string token = IssueSignInToken(manager, user);
  std::string roleId = RbacText(user, "roleId");
  AddAuditEntry(document, actor, "Signed in (" + (roleId.empty() ? std::string("staff") : roleId) + ")");
  (void)SaveRbacConfig(manager, document);

  Json body = Json::object();
  body["ok"] = true;
  body["token"] = token;
  body["user"] = PublicUserCopy(user);
  body["config"] = RbacConfigJson(manager, document, token);
  JsonReply(reply, body);
}

void HandleRbacLogout(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  std::string token = TrimmedText(RequestObject(request), "token");
  std::lock_guard<std::mutex> lock(manager.Lock());
  Json document = LoadRbacConfig(manager);
  if (const Json* user = UserForToken(manager, document, token)) {
    std::string actor = ActorName(*user, "Staff");
    AddAuditEntry(document, actor, "Signed out / locked workstation");
    (void)SaveRbacConfig(manager, document);
  }
  manager.SignIns().erase(token);
  ReplyOk(reply);
}

void HandleRbacAudit(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  Json input = RequestObject(request);
  std::string event = TrimmedText(input, "event");
  if (event.empty()) return ReplyOk(reply);
  std::lock_guard<std::mutex> lock(manager.Lock());
  Json document = LoadRbacConfig(manager);
  const Json* user = UserForToken(manager, document, TrimmedText(input, "token"));
  std::string actor = user ? ActorName(*user, "Staff") : TrimmedText(input, "actor");
  AddAuditEntry(document, actor, event);
  (void)SaveRbacConfig(manager, document);
  ReplyOk(reply);
}

namespace {

enum class SaveAuthority { Allowed, Denied, Throttled };

struct SaveAuthorisation {
  SaveAuthority authority = SaveAuthority::Denied;
  std::optional<Json> actingUser;
  int lockedSeconds = 0;
};

// Who may replace the staff document: anyone while staff access is off; a signed-in user who may
// manage users; or whoever knows the PIN of such a user. Wrong admin PINs count against every
// account they were tried on, like wrong PINs at sign-in.
SaveAuthorisation AuthoriseSave(TZendriManager& manager, const Json& current, const std::string& token,
                                const std::string& adminPin) {
  SaveAuthorisation result;
  if (!IsRbacEnabled(current)) {
    result.authority = SaveAuthority::Allowed;
    return result;
  }
  const Json* signedIn = UserForToken(manager, current, token);
  if (signedIn && HasRbacPermission(current, signedIn, "canManageUsers")) {
    result.authority = SaveAuthority::Allowed;
    result.actingUser = *signedIn;
    return result;
  }
  if (adminPin.empty()) return result;

  SignInThrottle& throttle = manager.PinThrottle();
  std::vector<const Json*> tried;
  for (const Json& user : RbacArray(current, "users")) {
    if (!user.is_object() || !IsRbacUserActive(user) || !HasRbacPermission(current, &user, "canManageUsers")) continue;
    std::string storedHash = Trim(RbacText(user, "pinHash"));
    if (storedHash.empty()) continue;
    if (int seconds = throttle.SecondsLocked(ThrottleKey(user)); seconds > 0) {
      result.lockedSeconds = std::max(result.lockedSeconds, seconds);
      continue;
    }
    if (storedHash == RbacPinHash(manager.Slug(), RbacText(user, "id"), adminPin)) {
      throttle.RecordSuccess(ThrottleKey(user));
      result.authority = SaveAuthority::Allowed;
      result.actingUser = user;
      return result;
    }
    tried.push_back(&user);
  }
  for (const Json* user : tried) throttle.RecordFailure(ThrottleKey(*user));
  if (tried.empty() && result.lockedSeconds > 0) result.authority = SaveAuthority::Throttled;
  return result;
}

// The users of a save: ids filled in, PINs in clear turned into hashes, and the stored hash kept
// for a user sent without one.
Json SavedUsers(const TZendriManager& manager, const Json& current, const Json& sent) {
  Json users = Json::array();
  for (size_t i = 0; i < sent.size(); ++i) {
    if (!sent[i].is_object()) continue;
    Json user = sent[i];
    std::string id = TrimmedText(user, "id");
    if (id.empty()) id = "usr-" + std::to_string(MillisecondsSinceStart()) + "-" + std::to_string(i);
    user["id"] = id;
    std::string pin = TrimmedText(user, "pin");
    user.erase("pin");
    user.erase("hasPin");
    if (!pin.empty()) {
      user["pinHash"] = RbacPinHash(manager.Slug(), id, pin);
    } else if (TrimmedText(user, "pinHash").empty()) {
      std::string kept;
      for (const Json& old : RbacArray(current, "users"))
        if (old.is_object() && SameTextAscii(RbacText(old, "id"), id)) {
          kept = TrimmedText(old, "pinHash");
          break;
        }
      user["pinHash"] = kept;
    }
    users.push_back(std::move(user));
  }
  return users;
}

}  // namespace

void HandleRbacSave(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  Json input = RequestObject(request);
  std::string token = TrimmedText(input, "token");
  std::string adminPin = TrimmedText(input, "adminPin");

  std::lock_guard<std::mutex> lock(manager.Lock());
  Json current = LoadRbacConfig(manager);
  SaveAuthorisation auth = AuthoriseSave(manager, current, token, adminPin);
  if (auth.authority == SaveAuthority::Throttled) return ReplyThrottled(reply, auth.lockedSeconds);
  if (auth.authority == SaveAuthority::Denied) {
    Json body = Json::object();
    body["ok"] = false;
    body["rbacDenied"] = true;
    body["error"] = "Administrator permission or Admin PIN is required to update users and roles.";
    return JsonReply(reply, body, 403);
  }

  Json next = Json::object();
  next["enabled"] = RbacFlag(input, "enabled", IsRbacEnabled(current));
  next["requireLoginOnStart"] = RbacFlag(input, "requireLoginOnStart", RbacFlag(current, "requireLoginOnStart", false));
  next["autoLockMinutes"] =
      input.contains("autoLockMinutes") && input["autoLockMinutes"].is_number() ? RbacAutoLockMinutes(input)
                                                                               : RbacAutoLockMinutes(current);
  bool sentRoles = input.contains("roles") && input["roles"].is_array();
  next["roles"] = sentRoles ? input["roles"] : RbacArray(current, "roles");
  bool sentUsers = input.contains("users") && input["users"].is_array();
  next["users"] = SavedUsers(manager, current, sentUsers ? input["users"] : RbacArray(current, "users"));

  bool activeAdmin = false;
  bool adminWithPin = false;
  for (const Json& user : next["users"]) {
    if (!IsRbacUserActive(user) || !SameTextAscii(RbacText(user, "roleId"), "admin")) continue;
    activeAdmin = true;
    if (!TrimmedText(user, "pinHash").empty()) adminWithPin = true;
  }
  if (!activeAdmin)
    return ErrorReply(reply, "At least one active Owner / Administrator account must remain enabled.", 422);
  if (IsRbacEnabled(next) && !adminWithPin)
    return ErrorReply(
        reply, "Set a 4-8 digit PIN on your Owner / Administrator account before turning on Staff Access.", 422);

  next["auditLog"] = RbacArray(current, "auditLog");
  std::string actor = auth.actingUser ? RbacText(*auth.actingUser, "name") : std::string();
  std::string note = TrimmedText(input, "auditNote");
  AddAuditEntry(next, actor.empty() ? "Admin" : actor,
                note.empty() ? "Updated staff users, roles & screen permissions" : note);
  if (!SaveRbacConfig(manager, next))
    return ErrorReply(reply, "The staff settings could not be saved. Check that the data folder is writable.",
                           500);

  if (token.empty()) {
    const Json* holder = auth.actingUser ? &*auth.actingUser : FindRbacUser(next, "usr-admin");
    if (holder) token = IssueSignInToken(manager, *holder);
  }
  JsonReply(reply, RbacConfigJson(manager, next, token));
}

}  // namespace orvela
