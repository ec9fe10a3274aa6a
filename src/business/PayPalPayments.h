// Taking a card payment in US dollars through the organisation's own PayPal account: an order is
// created and its approval link handed to the interface (or opened in the browser), and the verify
// request the interface polls captures the order once the customer has approved it. Nothing is
// stored here: the provider holds the state.
//
// The keys come from the integration settings, read while the settings files are held; every call
// to the provider runs after they are let go.
#pragma once
#include <string>

#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::business {

struct PayPalAccess {
  bool ok = false;
  std::string baseUrl;  // the sandbox's when the mode is "sandbox", the live one otherwise
  std::string token;
  std::string error;  // a sentence for the user when not ok
};

// Asks the provider for an access token with the client credentials.
PayPalAccess PayPalAccessToken(const SuiteContext& context, const std::string& clientId,
                               const std::string& clientSecret, const std::string& mode);

// POST "/api/zendri/customer-paypal/create". An approval link is handed out, or opened, only when
// it passes the same check as any address the program opens in the browser.
void HandlePayPalCreate(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                        ApiReply& reply);

// GET "/api/zendri/customer-paypal/verify?orderId=...": captures an approved order. Transport or
// parse failures read as a pending payment, so the interface simply keeps polling.
void HandlePayPalVerify(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                        ApiReply& reply);

}  // namespace orvela::business
