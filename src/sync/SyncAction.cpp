/*
 * Checks one action from outside and turns it into a method, path, query and body that may be
 * replayed. ReadAction runs ReadMethod, ReadPath and ReadBody in that order and stops at the first
 * refusal. Routes are judged in decoded form, while the path keeps the encoding it came with for
 * sending. Sign-in tokens in the query or at the top level of a JSON object body are removed, so
 * the action cannot choose whose rights it runs with.
 */
#include "sync/SyncAction.h"

#include <optional>

#include "base/Json.h"
#include "base/Text.h"

namespace orvela::sync {

namespace {

constexpr size_t kMaxMethodLength = 16;

// Suite routes where a phone enters church data; everything else under "/api/zendri/" stays on
// the office computer.
constexpr const char* kReplayableSuitePaths[] = {"/api/zendri/customers", "/api/zendri/sms/send",
                                                 "/api/zendri/messaging/send", "/api/zendri/notify"};

// Names under which a request carries a sign-in token (query members; the body's is "_zndToken").
constexpr const char* kTokenQueryNames[] = {"_znd_tok", "token"};

Result Refuse(const std::string& why) { return Result::Refused(422, why); }

bool HasControlCharacter(std::string_view text) {
  // The bytes are read as unsigned: as signed values, UTF-8 bytes from 0x80 up would be negative
  // and count as control characters.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// Printable ASCII without blanks: what a path and query look like on the request line.
bool IsRequestLineText(std::string_view text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c >= 0x7f || c == '#') return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsPlainMethod(const std::string& method) {
  if (method.empty() || method.size() > kMaxMethodLength) return false;
  for (char c : method)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// "." and ".." segments would be folded away on the way to the server, and a doubled or
// backward slash makes a path that routes unlike it reads.
bool IsPlainRoute(const std::string& decoded) {
  if (HasControlCharacter(decoded) || decoded.find('\\') != std::string::npos) return false;
  if (decoded.find("//") != std::string::npos) return false;
  size_t start = 0;
  // The comparison includes the end so that the piece after the last slash is examined too:
  // "/api/.." splits into "", "api" and "..", and the last one refuses it.
  while (start <= decoded.size()) {
    size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    std::string_view segment(decoded.data() + start, end - start);
    if (segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsTokenName(const std::string& rawName) {
  // The name is compared both as written and decoded, because the server may decode it: "%74oken"
  // is "token" there.
  std::optional<std::string> name = DecodedPath(rawName);
  for (const char* tokenName : kTokenQueryNames)
    if (SameTextAscii(rawName, tokenName) || (name && SameTextAscii(*name, tokenName))) return true;
  return false;
}

std::string QueryWithoutTokens(const std::string& query) {
  std::string kept;
  size_t start = 0;
  while (start < query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(start, end - start);
    // Empty pairs are dropped as well, so "a=1&token=x&&b=2" becomes "a=1&b=2". A pair without '='
    // is taken as a name as a whole.
    if (!pair.empty() && !IsTokenName(pair.substr(0, pair.find('=')))) kept += (kept.empty() ? "" : "&") + pair;
    start = end + 1;
  }
  return kept;
}

Result ReadMethod(const nlohmann::json& element, SyncAction& action) {
  const nlohmann::json* method = FindMember(element, "method");
  if (method && !method->is_string()) return Refuse("The action's method is not a word like POST or GET.");
  // A missing method means POST. Trimming and upper-casing come before the check, so " post "
  // passes as "POST".
  action.method = method ? AsciiUpper(Trim(method->get<std::string>())) : "POST";
  if (!IsPlainMethod(action.method)) return Refuse("The action's method is not a word like POST or GET.");
  return Result::Ok();
}

// The route part of the path (decoded) decides what may be replayed; the query goes along as given.
Result CheckRoute(const std::string& decoded) {
  if (!StartsWith(decoded, "/api/")) return Refuse("Only the program's own routes (/api/...) can be replayed.");
  // MayReplayTo would refuse these routes too; this check comes first to give the clearer reason.
  if (StartsWith(AsciiLower(decoded), "/api/zendri/sync/")) return Refuse("A sync cannot start another sync.");
  if (!MayReplayTo(decoded))
    return Refuse(
        "Team sync may not do this: staff accounts, settings, backups, updates, the cash drawer and web links are "
        "changed only on the office computer.");
  return Result::Ok();
}

Result ReadPath(const nlohmann::json& element, SyncAction& action) {
  std::string path = Trim(TextMember(element, "path"));
  if (path.empty()) return Refuse("The action names no route.");
  if (!IsRequestLineText(path))
    return Refuse("The action's route holds characters a route cannot hold (blanks, control characters or #).");
  size_t mark = path.find('?');
  action.path = path.substr(0, mark);
  std::string query = mark == std::string::npos ? std::string() : path.substr(mark + 1);
  // Decoding comes before the checks so that "%2e%2e" is seen as ".." and "%0a" as a control
  // character. A broken escape in either part refuses the action.
  std::optional<std::string> decoded = DecodedPath(action.path);
  std::optional<std::string> decodedQuery = DecodedPath(query);
  if (!decoded || !decodedQuery || !IsPlainRoute(*decoded) || HasControlCharacter(*decodedQuery))
    return Refuse("The action's route is not a plain route of this program.");
  action.query = QueryWithoutTokens(query);
  return CheckRoute(*decoded);
}

// An object is sent as JSON, a text unchanged, nothing as "{}"; a sign-in token inside is dropped.
Result ReadBody(const nlohmann::json& element, SyncAction& action) {
  const nlohmann::json* body = FindMember(element, "body");
  if (!body || body->is_null()) {
    action.body = "{}";
    return Result::Ok();
  }
  if (!body->is_object() && !body->is_string()) return Refuse("The action's body is neither a JSON object nor text.");
  nlohmann::json object = body->is_object() ? *body : ParseObject(body->get<std::string>());
  // The erase must stand first in the condition, so that it also runs for object bodies. Text is
  // rewritten only if a token was removed from it; otherwise it goes out exactly as it came.
  if (object.erase("_zndToken") > 0 || body->is_object())
    action.body = DumpJson(object);
  else
    action.body = body->get<std::string>();
  return Result::Ok();
}

}  // namespace

std::optional<std::string> DecodedPath(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      out += path[i];
      continue;
    }
    // Two characters must follow the '%': "%41" gives 4 * 16 + 1 = 65, the letter A, while "%4" at
    // the end gives nullopt. A '+' stays a plus sign.
    int high = i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
    int low = high >= 0 ? HexValue(path[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

bool MayReplayTo(const std::string& decodedPath) {
  if (!StartsWith(decodedPath, "/api/")) return false;
  // The prefix is compared in lower case but the list exactly, so "/api/Zendri/customers" is
  // refused rather than passing as a route outside the suite. Other routes under "/api/" are
  // allowed.
  if (!StartsWith(AsciiLower(decodedPath), "/api/zendri")) return true;
  for (const char* allowed : kReplayableSuitePaths)
    if (decodedPath == allowed) return true;
  return false;
}

Result ReadAction(const nlohmann::json& element, SyncAction& action) {
  action = SyncAction{};
  for (auto read : {ReadMethod, ReadPath, ReadBody}) {
    Result step = read(element, action);
    if (!step) {
      // A later step can fail after earlier ones have filled fields, so the action is emptied
      // again and a refused one carries nothing that could be sent.
      action = SyncAction{};
      return step;
    }
  }
  return Result::Ok();
}

}  // namespace orvela::sync
