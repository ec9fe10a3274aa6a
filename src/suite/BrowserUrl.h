// Web addresses the program hands to the desktop's browser. Any address opened on the user's
// behalf (typed into the interface, or returned by an outside service such as a payment
// provider's checkout link) passes the same check first, so no caller can open a local file, a
// script address or text that a command interpreter would read differently.
#pragma once
#include <string>
#include <string_view>

#include "base/Reply.h"
#include "suite/SuiteRequest.h"

namespace orvela::suite {

// True for a trimmed address that begins with "http://" or "https://" (any letter case) and holds
// no control character, double quote, "$", apostrophe or back-tick.
bool IsOpenableUrl(std::string_view url);

// Opens the trimmed address in the default browser without waiting; false when it fails the
// check (nothing is started) or the browser could not be started.
bool OpenInBrowser(std::string_view url);

// POST "/api/zendri/open-url": {"ok":true,"opened":true}, or 422 for an address that fails the check.
void HandleOpenUrl(const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela::suite
