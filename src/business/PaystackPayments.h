// Taking a customer's payment through the organisation's own Paystack account: an M-Pesa prompt
// to the customer's phone, or else a hosted checkout link, and the verify request the interface
// polls until the payment is complete. Nothing is stored here: the provider holds the state, and
// the interface records a verified payment as a gift through the ledger's own route.
//
// The keys come from the integration settings, read while the settings files are held; every call
// to the provider runs after they are let go.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::business {

// "MERCH_", the local time as "yyyymmddhhnnss", "_" and a number from 100 to 998.
std::string NewMerchantReference();

// POST "/api/zendri/customer-paystack/charge". Every 502 carries the reference, so that after a
// prompt whose answer was lost the interface can verify before offering to try again.
void HandlePaystackCharge(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                          ApiReply& reply);

// GET "/api/zendri/customer-paystack/verify?reference=...". Transport or parse failures read as
// a pending payment, so the interface simply keeps polling.
void HandlePaystackVerify(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                          ApiReply& reply);

}  // namespace orvela::business
