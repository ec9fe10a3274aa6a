/*
 * Checks web addresses, opens them in the browser and turns the result into the reply for a
 * request.
 */
#include "suite/BrowserUrl.h"

#include "base/Log.h"
#include "base/Text.h"
#include "platform/Platform.h"

namespace orvela::suite {

namespace {

// Unsigned, so UTF-8 bytes from 128 up pass instead of turning negative and counting as below 32.
bool IsRefusedCharacter(unsigned char c) { return c < 32 || c == '"' || c == '$' || c == '\'' || c == '`'; }

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  std::string address = Trim(url);
  std::string scheme = AsciiLower(address.substr(0, 8));
  if (!StartsWith(scheme, "http://") && !StartsWith(scheme, "https://")) return false;
  for (unsigned char c : address)
    if (IsRefusedCharacter(c)) return false;
  return true;
}

bool OpenInBrowser(std::string_view url) {
  if (!IsOpenableUrl(url)) return false;
  if (platform::OpenUrl(Trim(url))) return true;
  log::Error("The browser could not be started for a web address.");
  return false;
}

void HandleOpenUrl(const SuiteRequest& request, ApiReply& reply) {
  auto it = request.object.find("url");
  // A missing or non-text "url" becomes empty and so gets the 422 below.
  std::string url = it != request.object.end() && it->is_string() ? it->get<std::string>() : "";
  if (!IsOpenableUrl(url)) {
    JsonReply(reply, {{"ok", false}, {"opened", false}, {"error", "Invalid or unsupported browser URL."}}, 422);
    return;
  }
  // The address has already passed the check, so false here means the browser failed to start.
  if (!OpenInBrowser(url)) {
    ErrorReply(reply, "The browser could not be started.", 500);
    return;
  }
  JsonReply(reply, {{"ok", true}, {"opened", true}});
}

}  // namespace orvela::suite
