#include "access/StaffEndpoints.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "access/StaffAccounts.h"
#include "base/Json.h"
#include "base/Text.h"

namespace orvela {

namespace {

using Json = StaffDocument;

// The body as a JSON object in the order it was sent (users saved from the interface keep their
// members as sent); an empty object when it is not one.
Json RequestObject(const SuiteRequest& request) { return ParseOrderedObject(request.http.body); }

void ReplyOk(ApiReply& reply) { JsonReply(reply, Json{{"ok", true}}); }

void ReplyThrottled(ApiReply& reply, int seconds) {
  ErrorReply(reply, ThrottledSignInMessage(seconds), 429);
  reply.headers.emplace_back("Retry-After", std::to_string(seconds));
}

// The account whose wrong PINs are counted together.
std::string ThrottleKey(const Json& user) {
  std::string id = TextMember(user, "id");
  return id.empty() ? "@" + TextMember(user, "username") : id;
}

// A PIN stored in the earlier, fast form is stored again in the current one once it has been
// typed correctly (the only moment the PIN itself is known).
void ReplacePinHash(Json& document, const std::string& userId, const std::string& hash) {
  Json& users = document["users"];
  if (!users.is_array()) return;
  for (Json& user : users)
    if (user.is_object() && TextMember(user, "id") == userId) user["pinHash"] = hash;
}

// The sign-in itself, with the staff document held from the first read to the last write.
void SignIn(const SuiteContext& context, const HeldFiles& held, SignInTable& signIns, SignInThrottle& throttle,
            const std::string& key, const std::string& pin, ApiReply& reply) {
  Json document = LoadRbacConfig(context, held);
  const Json* found = FindRbacUser(document, key);
  if (!found) return ErrorReply(reply, "User account not found.", 404);
  Json user = *found;
  if (!IsRbacUserActive(user))
    return ErrorReply(reply, "This staff account is currently suspended. Contact your administrator.", 403);

  std::string actor = TextMember(user, "name", key);
  std::string storedHash = Trim(TextMember(user, "pinHash"));
  // An account without a PIN cannot sign in at all: a blank PIN would let anyone act as it.
  if (storedHash.empty())
    return ErrorReply(reply, "This account has no PIN yet. An administrator must set one before it can sign in.", 403);
  if (int seconds = throttle.SecondsLocked(ThrottleKey(user)); seconds > 0) return ReplyThrottled(reply, seconds);
  if (!RbacPinMatches(storedHash, context.Slug(), TextMember(user, "id"), pin)) {
    throttle.RecordFailure(ThrottleKey(user));
    AddAuditEntry(document, actor, "Failed PIN sign-in attempt blocked");
    (void)SaveRbacConfig(context, held, document);
    return ErrorReply(reply, "Incorrect PIN. Please try again.", 401);
  }
  throttle.RecordSuccess(ThrottleKey(user));
  if (RbacPinHashIsOutdated(storedHash)) ReplacePinHash(document, TextMember(user, "id"), RbacPinHash(pin));

  std::string token = IssueSignInToken(context, signIns, user);
  std::string roleId = TextMember(user, "roleId");
  AddAuditEntry(document, actor, "Signed in (" + (roleId.empty() ? std::string("staff") : roleId) + ")");
  (void)SaveRbacConfig(context, held, document);

  Json body = Json::object();
  body["ok"] = true;
  body["token"] = token;
  body["user"] = PublicUserCopy(user);
  body["config"] = RbacConfigJson(signIns, document, token);
  JsonReply(reply, body);
}

enum class SaveAuthority { Allowed, Denied, Throttled };

struct SaveAuthorisation {
  SaveAuthority authority = SaveAuthority::Denied;
  std::optional<Json> actingUser;
  int lockedSeconds = 0;
};

// Who may replace the staff document: anyone while staff access is off; a signed-in user who may
// manage users; or whoever knows the PIN of such a user. Wrong admin PINs count against every
// account they were tried on, like wrong PINs at sign-in.
SaveAuthorisation AuthoriseSave(const SuiteContext& context, const SignInTable& signIns, SignInThrottle& throttle,
                                const Json& current, const std::string& token, const std::string& adminPin) {
  SaveAuthorisation result;
  if (!IsRbacEnabled(current)) {
    result.authority = SaveAuthority::Allowed;
    return result;
  }
  const Json* signedIn = UserForToken(signIns, current, token);
  if (signedIn && HasRbacPermission(current, signedIn, "canManageUsers")) {
    result.authority = SaveAuthority::Allowed;
    result.actingUser = *signedIn;
    return result;
  }
  if (adminPin.empty()) return result;

  std::vector<const Json*> tried;
  for (const Json& user : RbacArray(current, "users")) {
    if (!user.is_object() || !IsRbacUserActive(user) || !HasRbacPermission(current, &user, "canManageUsers")) continue;
    std::string storedHash = Trim(TextMember(user, "pinHash"));
    if (storedHash.empty()) continue;
    if (int seconds = throttle.SecondsLocked(ThrottleKey(user)); seconds > 0) {
      result.lockedSeconds = std::max(result.lockedSeconds, seconds);
      continue;
    }
    if (RbacPinMatches(storedHash, context.Slug(), TextMember(user, "id"), adminPin)) {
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
Json SavedUsers(const Json& current, const Json& sent) {
  Json users = Json::array();
  for (size_t i = 0; i < sent.size(); ++i) {
    if (!sent[i].is_object()) continue;
    Json user = sent[i];
    std::string id = Trim(TextMember(user, "id"));
    if (id.empty()) id = "usr-" + std::to_string(MillisecondsSinceStart()) + "-" + std::to_string(i);
    user["id"] = id;
    std::string pin = Trim(TextMember(user, "pin"));
    user.erase("pin");
    user.erase("hasPin");
    if (!pin.empty()) {
      user["pinHash"] = RbacPinHash(pin);
    } else if (Trim(TextMember(user, "pinHash")).empty()) {
      std::string kept;
      for (const Json& old : RbacArray(current, "users"))
        if (old.is_object() && SameTextAscii(TextMember(old, "id"), id)) {
          kept = Trim(TextMember(old, "pinHash"));
          break;
        }
      user["pinHash"] = kept;
    }
    users.push_back(std::move(user));
  }
  return users;
}

// The document a save leaves: the switches, roles and users sent (each falling back to the stored
// value), with the stored audit log.
Json NextDocument(const Json& input, const Json& current) {
  Json next = Json::object();
  next["enabled"] = BoolMember(input, "enabled", IsRbacEnabled(current));
  next["requireLoginOnStart"] =
      BoolMember(input, "requireLoginOnStart", BoolMember(current, "requireLoginOnStart", false));
  next["autoLockMinutes"] =
      input.contains("autoLockMinutes") && input["autoLockMinutes"].is_number() ? RbacAutoLockMinutes(input)
                                                                               : RbacAutoLockMinutes(current);
  bool sentRoles = input.contains("roles") && input["roles"].is_array();
  next["roles"] = sentRoles ? input["roles"] : RbacArray(current, "roles");
  bool sentUsers = input.contains("users") && input["users"].is_array();
  next["users"] = SavedUsers(current, sentUsers ? input["users"] : RbacArray(current, "users"));
  next["auditLog"] = RbacArray(current, "auditLog");
  return next;
}

// A document that would lock everybody out is refused.
Result CheckAdministrators(const Json& next) {
  bool activeAdmin = false;
  bool adminWithPin = false;
  for (const Json& user : next["users"]) {
    if (!IsRbacUserActive(user) || !SameTextAscii(TextMember(user, "roleId"), "admin")) continue;
    activeAdmin = true;
    if (!Trim(TextMember(user, "pinHash")).empty()) adminWithPin = true;
  }
  if (!activeAdmin)
    return Result::Refused(422, "At least one active Owner / Administrator account must remain enabled.");
  if (IsRbacEnabled(next) && !adminWithPin)
    return Result::Refused(
        422, "Set a 4-8 digit PIN on your Owner / Administrator account before turning on Staff Access.");
  return Result::Ok();
}

void ReplySaveDenied(ApiReply& reply) {
  Json body = Json::object();
  body["ok"] = false;
  body["rbacDenied"] = true;
  body["error"] = "Administrator permission or Admin PIN is required to update users and roles.";
  JsonReply(reply, body, 403);
}

// The save itself, with the staff document held from the first read to the last write.
void SaveStaff(const SuiteContext& context, const HeldFiles& held, SignInTable& signIns, SignInThrottle& throttle,
               const Json& input, ApiReply& reply) {
  std::string token = Trim(TextMember(input, "token"));
  Json current = LoadRbacConfig(context, held);
  std::string adminPin = Trim(TextMember(input, "adminPin"));
  SaveAuthorisation auth = AuthoriseSave(context, signIns, throttle, current, token, adminPin);
  if (auth.authority == SaveAuthority::Throttled) return ReplyThrottled(reply, auth.lockedSeconds);
  if (auth.authority == SaveAuthority::Denied) return ReplySaveDenied(reply);

  Json next = NextDocument(input, current);
  if (Result checked = CheckAdministrators(next); !checked) return ErrorReply(reply, checked);
  std::string actor = auth.actingUser ? TextMember(*auth.actingUser, "name") : std::string();
  std::string note = Trim(TextMember(input, "auditNote"));
  AddAuditEntry(next, actor.empty() ? "Admin" : actor,
                note.empty() ? "Updated staff users, roles & screen permissions" : note);
  if (!SaveRbacConfig(context, held, next))
    return ErrorReply(reply, "The staff settings could not be saved. Check that the data folder is writable.", 500);

  if (token.empty()) {
    const Json* holder = auth.actingUser ? &*auth.actingUser : FindRbacUser(next, "usr-admin");
    if (holder) token = IssueSignInToken(context, signIns, *holder);
  }
  JsonReply(reply, RbacConfigJson(signIns, next, token));
}

}  // namespace

void HandleRbacConfig(const SuiteContext& context, SettingsFiles& files, const SignInTable& signIns,
                      const SuiteRequest& request, ApiReply& reply) {
  std::string token = request.QueryValue("_znd_tok");
  if (Trim(token).empty()) token = request.QueryValue("token");
  Json document = files.WithFiles([&](const HeldFiles& held) { return LoadRbacConfig(context, held); });
  JsonReply(reply, RbacConfigJson(signIns, document, token));
}

void HandleRbacLogin(const SuiteContext& context, SettingsFiles& files, SignInTable& signIns,
                     SignInThrottle& throttle, const SuiteRequest& request, ApiReply& reply) {
  Json input = RequestObject(request);
  std::string key = Trim(TextMember(input, "userId"));
  if (key.empty()) key = Trim(TextMember(input, "username"));
  std::string pin = Trim(TextMember(input, "pin"));
  files.WithFiles([&](const HeldFiles& held) { SignIn(context, held, signIns, throttle, key, pin, reply); });
}

void HandleRbacLogout(const SuiteContext& context, SettingsFiles& files, SignInTable& signIns,
                      const SuiteRequest& request, ApiReply& reply) {
  std::string token = Trim(TextMember(RequestObject(request), "token"));
  files.WithFiles([&](const HeldFiles& held) {
    Json document = LoadRbacConfig(context, held);
    if (const Json* user = UserForToken(signIns, document, token)) {
      AddAuditEntry(document, TextMember(*user, "name", "Staff"), "Signed out / locked workstation");
      (void)SaveRbacConfig(context, held, document);
    }
    signIns.Remove(token);
  });
  ReplyOk(reply);
}

void HandleRbacAudit(const SuiteContext& context, SettingsFiles& files, const SignInTable& signIns,
                     const SuiteRequest& request, ApiReply& reply) {
  Json input = RequestObject(request);
  std::string event = Trim(TextMember(input, "event"));
  files.WithFiles([&](const HeldFiles& held) {
    Json document = LoadRbacConfig(context, held);
    // The log says who did what, so only a signed-in user writes to it, and always as themselves.
    const Json* user = UserForToken(signIns, document, Trim(TextMember(input, "token")));
    if (!user) {
      Json body = Json::object();
      body["ok"] = false;
      body["rbacRequired"] = true;
      body["error"] = "Please sign in with your staff account to perform this action.";
      return JsonReply(reply, body, 401);
    }
    if (event.empty()) return ReplyOk(reply);
    AddAuditEntry(document, TextMember(*user, "name", "Staff"), event);
    (void)SaveRbacConfig(context, held, document);
    ReplyOk(reply);
  });
}

void HandleRbacSave(const SuiteContext& context, SettingsFiles& files, SignInTable& signIns, SignInThrottle& throttle,
                    const SuiteRequest& request, ApiReply& reply) {
  Json input = RequestObject(request);
  files.WithFiles([&](const HeldFiles& held) { SaveStaff(context, held, signIns, throttle, input, reply); });
}

}  // namespace orvela
