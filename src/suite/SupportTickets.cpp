/*
 * Turns support and provider requests into tickets, sends them to the service and files a local
 * copy. Both handlers end in SubmitTicket, which checks the ticket, posts it at once and then
 * stores it with "synced" telling whether it got through. SyncPendingTickets posts the stored
 * tickets still marked false and marks the delivered ones true. The posts run outside WithFiles,
 * so a slow service does not block other users of the files.
 */
#include "suite/SupportTickets.h"

#include "base/Text.h"
#include "suite/OutsideHosts.h"
#include "suite/OutsideServices.h"
#include "suite/PendingDeliveries.h"

namespace orvela::suite {

namespace {

using nlohmann::json;

// The fallback stands in for a missing or non-text member only: a "channel" of 5 gives "SMS", but
// a blank one gives "".
std::string Member(const json& object, const char* name, const std::string& fallback = "") {
  auto it = object.find(name);
  return Trim(it != object.end() && it->is_string() ? it->get<std::string>() : fallback);
}

// Refusals travel with status 200, so a caller has to look at "ok" in the reply, not at the HTTP
// status.
Result CheckTicket(const TicketRequest& ticket) {
  if (ticket.name.empty() || ticket.message.empty())
    return Result::Refused(200, "Please enter your name and describe how we can help.");
  if (ticket.email.empty() && ticket.phone.empty())
    return Result::Refused(200, "Please include your email or WhatsApp phone so we can reply.");
  return Result::Ok();
}

ordered_json TicketObject(const SuiteContext& context, const TicketRequest& ticket) {
  ordered_json object = InstallationFields(context);
  object["name"] = ticket.name;
  object["email"] = ticket.email;
  object["phone"] = ticket.phone;
  object["subject"] = ticket.subject.empty() ? context.AppName() + " In-App Support Request" : ticket.subject;
  object["message"] = ticket.message;
  return object;
}

// The reference the service gave when it accepted the ticket with "ok":true, else the local one.
std::string ServiceReference(const HttpResult& result, const std::string& localRef) {
  json reply = json::parse(result.body, nullptr, false);
  // A 2xx reply without an "ok" member still counts as delivered, but its reference is not used.
  if (!reply.is_object() || reply.value("ok", json()) != true) return localRef;
  std::string given = Member(reply, "ticket_ref", localRef);
  return given.empty() ? localRef : given;
}

// An entry without "synced" yields null here, which does not equal false, so it is not posted.
bool IsPendingTicket(const ordered_json& entry) { return entry.value("synced", json()) == false; }

}  // namespace

void SubmitTicket(const SuiteContext& context, SettingsFiles& files, const TicketRequest& ticket, ApiReply& reply) {
  if (Result check = CheckTicket(ticket); !check) {
    JsonReply(reply, {{"ok", false}, {"error", check.message}}, check.status);
    return;
  }
  ordered_json object = TicketObject(context, ticket);
  // A ticket made at 14:05:09 gets "TCK-LOCAL-140509". Only the time of day goes in, so later
  // matching relies on the whole entry, not on this.
  std::string reference = "TCK-LOCAL-" + NowLocal("%H%M%S");
  HttpResult result = HttpJson("POST", SupportTicketUrl(context.Addresses().ApiBaseUrl()), object.dump());
  bool delivered = IsDelivered(result);
  if (delivered) reference = ServiceReference(result, reference);
  ordered_json stored = object;
  stored["ticketRef"] = reference;
  stored["synced"] = delivered;
  stored["createdAt"] = NowLocal("%Y-%m-%d %H:%M");
  bool saved = files.WithFiles([&](const HeldFiles& held) {
    ordered_json list = held.Load(context.TicketsFile(), ordered_json::array());
    if (!list.is_array()) list = ordered_json::array();
    list.insert(list.begin(), stored);
    return held.Save(context.TicketsFile(), list);
  });
  // One success is enough: a saved ticket is left for SyncPendingTickets, and a delivered one has
  // reached the service even if the local copy failed.
  if (!saved && !delivered) {
    ErrorReply(reply, "The ticket could not be sent or saved. Please try again.", 500);
    return;
  }
  JsonReply(reply, {{"ok", true}, {"synced", delivered}, {"ticketRef", reference}});
}

void SyncPendingTickets(const SuiteContext& context, SettingsFiles& files, AbortFlag abort) {
  std::string url = SupportTicketUrl(context.Addresses().ApiBaseUrl());
  auto delivered = PostPendingEntries(files, context.TicketsFile(), url, IsPendingTicket, abort);
  // Returning false keeps the ticket in the file as a sent one; its ticketRef stays the local
  // reference it was stored with.
  SettleDelivered(files, context.TicketsFile(), delivered, [](ordered_json& entry) {
    entry["synced"] = true;
    return false;
  });
}

void HandleSupportTicket(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                         ApiReply& reply) {
  const json& r = request.object;
  SubmitTicket(context, files,
               {Member(r, "name"), Member(r, "email"), Member(r, "phone"), Member(r, "subject"), Member(r, "message")},
               reply);
}

void HandleProviderRequest(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                           ApiReply& reply) {
  const json& r = request.object;
  std::string channel = Member(r, "channel", "SMS");
  std::string provider = Member(r, "providerName");
  std::string country = Member(r, "country");
  std::string contact = Member(r, "contact");
  std::string notes = Member(r, "notes");
  if (provider.empty()) {
    ErrorReply(reply, "Enter the provider name you would like us to add.", 422);
    return;
  }
  TicketRequest ticket;
  ticket.name = Member(r, "businessName", context.AppName() + " User");
  ticket.phone = contact;
  // The contact goes in as the phone whatever it holds; it doubles as the email only when it has
  // an "@", otherwise the built-in address fills that field.
  ticket.email = contact.find('@') != std::string::npos ? contact : ORVELA_BUILTIN_PROVIDER_REQUEST_EMAIL;
  // Channel "SMS", provider "Demo" and country "Kenya" give "[PROVIDER REQUEST] SMS: Demo
  // (Kenya)"; without a country the round brackets are left off.
  ticket.subject = "[PROVIDER REQUEST] " + channel + ": " + provider + (country.empty() ? "" : " (" + country + ")");
  ticket.message = "Channel: " + channel + " | Provider: " + provider + " | Region: " + country +
                   " | Contact: " + contact + " | Notes: " + notes;
  SubmitTicket(context, files, ticket, reply);
}

}  // namespace orvela::suite
