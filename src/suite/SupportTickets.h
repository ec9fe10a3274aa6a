// Support tickets: written in the program, sent to the maker's service, and kept in the ticket
// store ("zendri_tickets.json", newest first) whether or not they arrived; those not delivered go
// again with the background refresh until they do. A delivery is a 2xx reply that is not
// "ok":false, so a proxy's error page never marks a ticket as sent. Requests to add a messaging
// provider become tickets too.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"
#include "suite/HttpRunner.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::suite {

// What the person wrote; each member trimmed.
struct TicketRequest {
  std::string name;
  std::string email;
  std::string phone;
  std::string subject;
  std::string message;
};

// Sends the ticket and stores it; the reply {"ok":true,"synced":...,"ticketRef":...}, or a
// refusal (status 200) when the name, the message or both ways to reply are missing.
void SubmitTicket(const SuiteContext& context, SettingsFiles& files, const TicketRequest& ticket, ApiReply& reply);

// Sends every stored ticket not yet delivered, whole, and marks those delivered as synced.
void SyncPendingTickets(const SuiteContext& context, SettingsFiles& files, AbortFlag abort);

// POST "/api/zendri/support-ticket".
void HandleSupportTicket(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                         ApiReply& reply);
// POST "/api/zendri/provider-request".
void HandleProviderRequest(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                           ApiReply& reply);

}  // namespace orvela::suite
