// Sending text messages to phones: through the MSpace bulk-SMS gateway (one request for all
// recipients) or through a USB GSM modem (one message per number), chosen per request by the
// "/api/zendri/sms/send" endpoint. Attempts that reach an answer are kept in a 50-entry SMS log.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"
#include "suite/SuiteRoute.h"

namespace orvela {
class TZendriManager;
}

namespace orvela::messaging {

// A finished JSON reply text with its HTTP status.
struct SendReply {
  int status = 200;
  std::string body;
};

// request: the request object, whose mspaceApiKey/mspaceUsername/mspaceSenderId/mspaceMethod
// strings override the stored settings for this one send.
SendReply SendViaMspace(TZendriManager& manager, const nlohmann::json& request, const nlohmann::ordered_json& settings,
                        const std::string& recipient, const std::string& message);
// port: the request's port, or "" for the stored "modemPort". recipient: comma-separated numbers.
SendReply SendViaModem(TZendriManager& manager, const nlohmann::ordered_json& settings, const std::string& port,
                       const std::string& recipient, const std::string& message);

// Adds one entry at the front of "zendri_sms_log.json" (at most 50 kept). Takes the manager's lock.
void AppendSmsLog(TZendriManager& manager, const std::string& channel, const std::string& status,
                  const std::string& summary, int recipients);
// The SMS log as stored (an empty array when missing or damaged). Caller holds the manager's lock.
nlohmann::ordered_json LoadSmsLog(const TZendriManager& manager);

// POST "/api/zendri/sms/send".
void HandleSmsSend(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela::messaging
