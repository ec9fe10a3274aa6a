// Sending text messages to phones: through the MSpace bulk-SMS gateway (one request for all
// recipients) or through a USB GSM modem (one message per number), chosen per request by the
// "/api/zendri/sms/send" endpoint. Attempts that reach an answer are kept in a 50-entry SMS log.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::messaging {

// request: the request object, whose mspaceApiKey/mspaceUsername/mspaceSenderId/mspaceMethod
// strings override the stored settings for this one send.
ApiReply SendViaMspace(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request,
                       const nlohmann::ordered_json& settings, const std::string& recipient,
                       const std::string& message);
// port: the request's port, or "" for the stored "modemPort". recipient: comma-separated numbers.
ApiReply SendViaModem(const SuiteContext& context, SettingsFiles& files, const nlohmann::ordered_json& settings,
                      const std::string& port, const std::string& recipient, const std::string& message);

// Adds one entry at the front of "zendri_sms_log.json" (at most 50 kept). Holds the settings files;
// the caller must not hold them.
void AppendSmsLog(const SuiteContext& context, SettingsFiles& files, const std::string& channel,
                  const std::string& status, const std::string& summary, int recipients);
// The SMS log as stored (an empty array when missing or damaged).
nlohmann::ordered_json LoadSmsLog(const SuiteContext& context, const HeldFiles& files);

// Why no SMS can go out with these settings (the chosen channel lacks its account details or its
// modem port), or "" when it has what it needs.
std::string SmsChannelMissing(const nlohmann::ordered_json& settings);
// Sends through the request's "channel", else the stored "defaultSmsChannel": "modem" uses the
// modem, anything else the gateway.
ApiReply SendSms(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request,
                 const nlohmann::ordered_json& settings, const std::string& recipient, const std::string& message);

// POST "/api/zendri/sms/send".
void HandleSmsSend(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela::messaging
