#include "access/StaffAccounts.h"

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

// Part of every PIN hash; changing it would invalidate every stored PIN.
constexpr const char* kPinSchemeLabel = "zendri-staff-pin-v1:";
constexpr size_t kAuditLimit = 100;

std::string RandomHex(size_t bytes) {
  std::optional<std::string> random = RandomBytes(bytes);
  if (!random) throw std::runtime_error("The system's random source failed.");
  return HexLower(*random);
}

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
  static const Json empty = Json::array();
  const Json* member = FindMember(object, name);
  return member && member->is_array() ? *member : empty;
}

int RbacAutoLockMinutes(const StaffDocument& document) {
  auto it = document.find("autoLockMinutes");
  if (it == document.end() || !it->is_number()) return 0;
  return it->is_number_float() ? static_cast<int>(it->get<double>()) : it->get<int>();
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
  return loaded.is_object() ? loaded : DefaultRbacConfig();
}

bool SaveRbacConfig(const SuiteContext& context, const HeldFiles& files, const StaffDocument& document) {
  std::error_code ec;
  std::filesystem::create_directories(context.DataFolder(), ec);
  return files.Save(context.RbacFile(), document);
}

std::string RbacPinHash(const std::string& slug, const std::string& userId, const std::string& pin) {
  std::string trimmedPin = Trim(pin);
  if (trimmedPin.empty()) return {};
  return Sha256Hex(std::string(kPinSchemeLabel) + slug + "|" + Trim(userId) + "|" + trimmedPin);
}

void AddAuditEntry(StaffDocument& document, const std::string& actor, const std::string& event) {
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
  if (wanted.empty()) return nullptr;
  for (const Json& user : RbacArray(document, "users")) {
    if (!user.is_object()) continue;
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
  std::optional<std::string> userId = signIns.UserIdFor(key);
  if (!userId) return nullptr;
  const Json* user = FindRbacUser(document, *userId);
  return user && IsRbacUserActive(*user) ? user : nullptr;
}

bool IsRbacUserActive(const StaffDocument& user) { return BoolMember(user, "active", true); }

bool IsRbacEnabled(const StaffDocument& document) { return BoolMember(document, "enabled", false); }

bool HasRbacPermission(const StaffDocument& document, const StaffDocument* user, const std::string& permission) {
  if (!user || !user->is_object() || !IsRbacUserActive(*user)) return false;
  std::string roleId = TextMember(*user, "roleId");
  const Json* role = FindRbacRole(document, roleId);
  if (role && BoolMember(*role, "fullAccess", false)) return true;
  if (SameTextAscii(roleId, "admin")) return true;
  const Json* own = FindMember(*user, "actions");
  if (BoolMember(*user, "useCustomPermissions", false) && own && own->is_object())
    return BoolMember(*own, permission, false);
  if (!role) return false;
  const Json* actions = FindMember(*role, "actions");
  return actions && actions->is_object() && BoolMember(*actions, permission, false);
}

long long MillisecondsSinceStart() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string IssueSignInToken(const SuiteContext& context, SignInTable& signIns, const StaffDocument& user) {
  // The random part comes from the system's cryptographic source, 128 bits of it, so a token
  // cannot be worked out from the machine id, the user id and the time.
  std::string userId = TextMember(user, "id");
  std::string seed = context.MachineId() + "|" + userId + "|" + std::to_string(MillisecondsSinceStart()) + "|" +
                     RandomHex(16);
  std::string token = "ZNDSESS-" + AsciiUpper(Sha256Hex(seed).substr(0, 24));
  signIns.Add(token, userId);
  return token;
}

StaffDocument PublicUserCopy(const StaffDocument& user) {
  Json copy = user;
  bool hasPin = !Trim(TextMember(user, "pinHash")).empty();
  copy.erase("pinHash");
  copy.erase("pin");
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
  if (!current && !IsRbacEnabled(document)) current = FindRbacUser(document, "usr-admin");
  reply["currentUser"] = current ? PublicUserCopy(*current) : Json(nullptr);
  reply["auditLog"] = RbacArray(document, "auditLog");
  std::string trimmed = Trim(token);
  if (!trimmed.empty()) reply["token"] = trimmed;
  return reply;
}

}  // namespace orvela
