/*
 * Builds, loads and saves the staff document, and answers from it who a token belongs to and what
 * that user may do. The document is plain JSON that may lack members, so the readers here supply a
 * fallback where one is absent or of the wrong type. PINs enter it only as salted hashes, while
 * tokens go to the SignInTable passed in. A request typically loads the document, turns a token or
 * name into a user pointer, and asks for a permission or changes the document. Those pointers
 * refer into the document, so it must outlive them, and changes last only once SaveRbacConfig is
 * called.
 */
#include "access/StaffAccounts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>

#include "base/Codec.h"
#include "base/Json.h"
#include "base/Text.h"

namespace orvela {

namespace {

using Json = StaffDocument;

// Part of every PIN hash of the earlier form; changing it would invalidate those PINs.
constexpr const char* kPinSchemeLabel = "zendri-staff-pin-v1:";
// The current form: PBKDF2-SHA-256 with a salt per PIN. A 4-8 digit PIN has few values, so each
// guess must cost real time (about a twentieth of a second here) even with the file in hand.
constexpr const char* kPinHashPrefix = "pbkdf2-sha256$";
// The count is written into the stored hash, so raising it affects new PINs only and older ones
// still verify with their own count. RbacPinMatches accepts at most seven digits, so it must stay
// below 10,000,000.
constexpr int kPinHashIterations = 120'000;
// Idle minutes allowed in the staff settings: none to a day.
constexpr int kLongestAutoLockMinutes = 24 * 60;
constexpr size_t kAuditLimit = 100;

// Returns two hex digits per byte, so 16 bytes give 32 characters. Throws when no randomness is
// available, so no salt or token is made from a predictable value.
std::string RandomHex(size_t bytes) {
  std::optional<std::string> random = RandomBytes(bytes);
  if (!random) throw std::runtime_error("The system's random source failed.");
  return HexLower(*random);
}

// The flags are positional: the first goes to the first name in kRbacPermissions, and so on.
// Reordering that list would silently change what the calls in DefaultRoles grant. The cashier's
// flags, for instance, are true at positions one, two and five: canCreate, canEdit and canPrint.
Json Permissions(bool c, bool e, bool d, bool x, bool p, bool f, bool s, bool u) {
  const bool values[] = {c, e, d, x, p, f, s, u};
  Json actions = Json::object();
  for (size_t i = 0; i < std::size(values); ++i) actions[kRbacPermissions[i]] = values[i];
  return actions;
}

Json Role(const char* id, const char* name, const char* description, bool fullAccess, Json views, Json tabs,
          Json actions) {
  Json role = Json::object();
  role["id"] = id;
  role["name"] = name;
  role["description"] = description;
  role["isSystem"] = true;
  role["fullAccess"] = fullAccess;
  role["allowedViews"] = std::move(views);
  role["allowedSuiteTabs"] = std::move(tabs);
  role["actions"] = std::move(actions);
  return role;
}

Json DefaultRoles() {
  Json roles = Json::array();
  roles.push_back(Role("admin", "Owner / Administrator",
                       "Full unrestricted access to every screen, financial report, user management, backups & settings.",
                       true, {"*"}, {"*"}, Permissions(true, true, true, true, true, true, true, true)));
  roles.push_back(Role("manager", "Branch / Shift Manager",
                       "Operational oversight, daily reports, stock & staff workflows; cannot delete backups or manage "
                       "admin accounts.",
                       false, {"*"}, {"customers", "hardware", "backups", "updates", "support", "about"},
                       Permissions(true, true, false, true, true, true, false, false)));
  roles.push_back(Role("cashier", "Cashier / Front Desk",
                       "Counter operations, sales, collections, check-ins & receipts. Hides financial reports, payouts "
                       "& settings.",
                       false, {"__preset_frontdesk__"}, {"customers", "hardware"},
                       Permissions(true, true, false, false, true, false, false, false)));
  roles.push_back(Role("accountant", "Accountant / Auditor",
                       "Financial oversight, reconciliation, reports & exports. Cannot alter system settings or delete "
                       "records.",
                       false, {"__preset_finance__"}, {"customers", "backups", "about"},
                       Permissions(false, false, false, true, true, true, false, false)));
  roles.push_back(Role("viewer", "Read-Only Viewer",
                       "Inspect assigned screens only. All create, edit, delete, refund & settings actions are blocked.",
                       false, {"0"}, Json::array(), Permissions(false, false, false, false, true, false, false, false)));
  return roles;
}

Json DefaultAdminUser() {
  Json user = Json::object();
  user["id"] = "usr-admin";
  user["name"] = "Admin / Owner";
  user["username"] = "admin";
  user["roleId"] = "admin";
  user["pinHash"] = "";
  user["active"] = true;
  user["useCustomPermissions"] = false;
  user["allowedViews"] = {"*"};
  user["allowedSuiteTabs"] = {"*"};
  user["actions"] = Permissions(true, true, true, true, true, true, true, true);
  user["createdAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
  return user;
}

}  // namespace

const StaffDocument& RbacArray(const StaffDocument& object, const char* name) {
  // Static, so the reference returned for a missing or mistyped member stays valid after the call.
  // Otherwise the reference points into object and lives only as long as it does.
  static const Json empty = Json::array();
  const Json* member = FindMember(object, name);
  return member && member->is_array() ? *member : empty;
}

int RbacAutoLockMinutes(const StaffDocument& document) {
  auto it = document.find("autoLockMinutes");
  if (it == document.end() || !it->is_number()) return 0;
  // Read as a double and clamped before any conversion: 1e300 or -5 must not reach an int cast.
  double minutes = it->get<double>();
  // Written as a negated test so that NaN, which fails every comparison, also ends up as 0.
  if (!(minutes > 0)) return 0;
  // The cast drops the fraction: 90.7 gives 90, 0.5 gives 0, and 2000 is held at 1440.
  return static_cast<int>(std::min(minutes, static_cast<double>(kLongestAutoLockMinutes)));
}

StaffDocument DefaultRbacConfig() {
  Json document = Json::object();
  document["enabled"] = false;
  document["requireLoginOnStart"] = false;
  document["autoLockMinutes"] = 0;
  document["roles"] = DefaultRoles();
  document["users"] = Json::array({DefaultAdminUser()});
  document["auditLog"] = Json::array();
  return document;
}

StaffDocument LoadRbacConfig(const SuiteContext& context, const HeldFiles& files) {
  Json loaded = files.Load(context.RbacFile(), nullptr);
  // A JSON object is returned as it stands, without filling in members it lacks; defaults replace
  // the document as a whole or not at all.
  return loaded.is_object() ? loaded : DefaultRbacConfig();
}

bool SaveRbacConfig(const SuiteContext& context, const HeldFiles& files, const StaffDocument& document) {
  std::error_code ec;
  // The error_code overload keeps a failed creation from throwing; the result comes from
  // files.Save alone.
  std::filesystem::create_directories(context.DataFolder(), ec);
  return files.Save(context.RbacFile(), document);
}

std::string RbacPinHash(const std::string& pin) {
  std::string trimmedPin = Trim(pin);
  if (trimmedPin.empty()) return {};
  std::string salt = RandomHex(16);
  // The salt goes into the derivation as its hex text, not as decoded bytes, and RbacPinMatches
  // passes the stored text the same way. Decoding it on one side only would make stored PINs stop
  // matching. The 32 derived bytes become 64 hex digits.
  return std::string(kPinHashPrefix) + std::to_string(kPinHashIterations) + "$" + salt + "$" +
         HexLower(Pbkdf2Sha256(trimmedPin, salt, kPinHashIterations, 32));
}

bool RbacPinHashIsOutdated(const std::string& storedHash) {
  std::string stored = Trim(storedHash);
  // A blank value means no PIN is set, so there is nothing to replace.
  return !stored.empty() && !StartsWith(stored, kPinHashPrefix);
}

bool RbacPinMatches(const std::string& storedHash, const std::string& slug, const std::string& userId,
                    const std::string& pin) {
  // The slug and user id count only for the earlier form, where they are part of the hashed text.
  // A hash in the current form depends on the PIN, its salt and its iteration count alone.
  std::string stored = Trim(storedHash);
  std::string trimmedPin = Trim(pin);
  if (stored.empty() || trimmedPin.empty()) return false;
  if (RbacPinHashIsOutdated(stored))
    return ConstantTimeEquals(stored, Sha256Hex(std::string(kPinSchemeLabel) + slug + "|" + Trim(userId) + "|" + trimmedPin));
  // "pbkdf2-sha256$<iterations>$<salt>$<hash>"
  std::string rest = stored.substr(std::string_view(kPinHashPrefix).size());
  size_t first = rest.find('$');
  // A missing first "$" is carried over as npos, because npos + 1 wraps to 0 and would start the
  // search again from the beginning.
  size_t second = first == std::string::npos ? first : rest.find('$', first + 1);
  if (second == std::string::npos) return false;
  std::string count = rest.substr(0, first);
  // For a rest of "120000$ab12$cd34", first is 6 and second is 11, so the salt is the 4 characters
  // from position 7.
  std::string salt = rest.substr(first + 1, second - first - 1);
  // Digits only, and at most seven of them, so std::stoi can neither throw nor overflow an int.
  if (count.empty() || count.size() > 7 || DigitsOnly(count) != count) return false;
  int iterations = std::stoi(count);
  std::optional<std::string> expected = HexDecode(rest.substr(second + 1));
  // The derivation below asks for as many bytes as the stored hash holds, so the length is limited
  // to 1 to 64 bytes first.
  if (iterations < 1 || !expected || expected->empty() || expected->size() > 64) return false;
  return ConstantTimeEquals(*expected, Pbkdf2Sha256(trimmedPin, salt, iterations, expected->size()));
}

void AddAuditEntry(StaffDocument& document, const std::string& actor, const std::string& event) {
  // Indexing creates the member as null when it is absent; the next line turns that, or any other
  // non-array, into an empty log. Only the document in memory changes, so the caller must save it.
  Json& log = document["auditLog"];
  if (!log.is_array()) log = Json::array();
  Json entry = Json::object();
  entry["ts"] = NowLocal("%Y-%m-%d %H:%M:%S");
  std::string who = Trim(actor);
  entry["actor"] = who.empty() ? "System" : who;
  entry["event"] = event;
  log.insert(log.begin(), std::move(entry));
  while (log.size() > kAuditLimit) log.erase(log.end() - 1);
}

const StaffDocument* FindRbacUser(const StaffDocument& document, const std::string& key) {
  std::string wanted = Trim(key);
  // Without this, a blank key could match a user whose id or username is blank.
  if (wanted.empty()) return nullptr;
  for (const Json& user : RbacArray(document, "users")) {
    if (!user.is_object()) continue;
    // The first match in list order wins, whether by id or by username, so a username equal to a
    // later user's id hides that later user.
    if (SameTextAscii(TextMember(user, "id"), wanted) || SameTextAscii(TextMember(user, "username"), wanted))
      return &user;
  }
  return nullptr;
}

const StaffDocument* FindRbacRole(const StaffDocument& document, const std::string& roleId) {
  if (roleId.empty()) return nullptr;
  for (const Json& role : RbacArray(document, "roles"))
    if (role.is_object() && SameTextAscii(TextMember(role, "id"), roleId)) return &role;
  return nullptr;
}

const StaffDocument* UserForToken(const SignInTable& signIns, const StaffDocument& document, const std::string& token) {
  std::string key = Trim(token);
  if (key.empty()) return nullptr;
  // A setting of 0 does not mean a sign-in lasts forever: the table's own kLongestIdle applies
  // instead.
  int idleMinutes = RbacAutoLockMinutes(document);
  std::optional<std::string> userId =
      signIns.UserIdFor(key, idleMinutes > 0 ? std::chrono::minutes(idleMinutes) : SignInTable::kLongestIdle);
  if (!userId) return nullptr;
  const Json* user = FindRbacUser(document, *userId);
  // The user is looked up in the document given on each call, so suspending or removing an account
  // ends its access even while its token is still in the table.
  return user && IsRbacUserActive(*user) ? user : nullptr;
}

// The fallbacks differ on purpose of use: an account without the member counts as active, while
// staff access without its switch counts as off.
bool IsRbacUserActive(const StaffDocument& user) { return BoolMember(user, "active", true); }

bool IsRbacEnabled(const StaffDocument& document) { return BoolMember(document, "enabled", false); }

bool HasRbacPermission(const StaffDocument& document, const StaffDocument* user, const std::string& permission) {
  if (!user || !user->is_object() || !IsRbacUserActive(*user)) return false;
  std::string roleId = TextMember(*user, "roleId");
  const Json* role = FindRbacRole(document, roleId);
  // Full access is settled before custom permissions are read, so those cannot narrow such a role.
  // The "admin" role id grants the same even when the roles list no longer contains that role.
  if (role && BoolMember(*role, "fullAccess", false)) return true;
  if (SameTextAscii(roleId, "admin")) return true;
  const Json* own = FindMember(*user, "actions");
  // Custom permissions replace the role's instead of adding to them. A cashier whose own actions
  // hold only canExport may export but no longer print, although the role allows canPrint. If the
  // actions are not an object, the role decides.
  if (BoolMember(*user, "useCustomPermissions", false) && own && own->is_object())
    return BoolMember(*own, permission, false);
  if (!role) return false;
  const Json* actions = FindMember(*role, "actions");
  return actions && actions->is_object() && BoolMember(*actions, permission, false);
}

long long MillisecondsSinceStart() {
  using namespace std::chrono;
  // Two calls within one millisecond can return the same number, so callers that need a unique
  // value must add something to it, as IssueSignInToken does with random digits.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string IssueSignInToken(const SuiteContext& context, SignInTable& signIns, const StaffDocument& user) {
  // The random part comes from the system's cryptographic source, 128 bits of it, so a token
  // cannot be worked out from the machine id, the user id and the time.
  std::string userId = TextMember(user, "id");
  std::string seed = context.MachineId() + "|" + userId + "|" + std::to_string(MillisecondsSinceStart()) + "|" +
                     RandomHex(16);
  // 24 of the 64 hex digits are kept, which is 96 bits. No PIN is checked here, so the caller must
  // have established who the user is before asking for a token.
  std::string token = "ZNDSESS-" + AsciiUpper(Sha256Hex(seed).substr(0, 24));
  signIns.Add(token, userId);
  return token;
}

StaffDocument PublicUserCopy(const StaffDocument& user) {
  Json copy = user;
  bool hasPin = !Trim(TextMember(user, "pinHash")).empty();
  copy.erase("pinHash");
  copy.erase("pin");
  // Tells the interface that a PIN exists without showing its hash. SavedUsers drops this member
  // again and keeps the stored hash for a user sent back without one.
  copy["hasPin"] = hasPin;
  return copy;
}

StaffDocument RbacConfigJson(const SignInTable& signIns, const StaffDocument& document, const std::string& token) {
  Json reply = Json::object();
  reply["ok"] = true;
  reply["enabled"] = IsRbacEnabled(document);
  reply["requireLoginOnStart"] = BoolMember(document, "requireLoginOnStart", false);
  reply["autoLockMinutes"] = RbacAutoLockMinutes(document);
  reply["roles"] = RbacArray(document, "roles");
  Json users = Json::array();
  for (const Json& user : RbacArray(document, "users"))
    if (user.is_object()) users.push_back(PublicUserCopy(user));
  reply["users"] = std::move(users);
  const Json* current = UserForToken(signIns, document, token);
  // While staff access is off, a caller without a sign-in is shown as "usr-admin"; if that account
  // does not exist, currentUser is null.
  if (!current && !IsRbacEnabled(document)) current = FindRbacUser(document, "usr-admin");
  reply["currentUser"] = current ? PublicUserCopy(*current) : Json(nullptr);
  // Without a sign-in the reply serves the sign-in screen only: who may sign in, not what they did.
  bool signedIn = UserForToken(signIns, document, token) != nullptr;
  // Decided by signedIn and not by current, which may be the fallback account. While staff access
  // is off, the log is included for everyone.
  reply["auditLog"] = signedIn || !IsRbacEnabled(document) ? RbacArray(document, "auditLog") : Json::array();
  std::string trimmed = Trim(token);
  if (!trimmed.empty()) reply["token"] = trimmed;
  return reply;
}

}  // namespace orvela
