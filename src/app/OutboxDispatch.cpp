/*
 * Sends the queued messages in three phases: copy the queue under the ledger lock, send without
 * it, then take the lock again to mark what was accepted. Handle wraps this in a busy flag and
 * turns exceptions into a 500 reply, so the flag is released after a failure too. Messages queued
 * after the copy wait for the next call.
 */
#include "app/OutboxDispatch.h"

#include <fmt/format.h>

#include "base/Json.h"
#include "base/Log.h"
#include "messaging/MessagingSettings.h"
#include "messaging/SmsDispatch.h"

namespace orvela::app {

namespace {

using nlohmann::ordered_json;

ordered_json Refusal(const std::string& error) {
  ordered_json body;
  body["ok"] = false;
  body["dispatched"] = 0;
  body["error"] = error;
  return body;
}

// The channel's reason for refusing, as its reply states it.
std::string ReasonFrom(const ApiReply& sent) {
  // Takes the reply's "error", then its "message", and falls back to the HTTP status when both are
  // empty.
  ordered_json answer = ParseOrderedObject(sent.body);
  std::string reason = TextMember(answer, "error", TextMember(answer, "message"));
  return reason.empty() ? fmt::format("The SMS channel answered with HTTP {}.", sent.status) : reason;
}

// Status 200 alone isn't enough: a body without a true "ok" counts as refused, and that message
// stays queued.
bool Accepted(const ApiReply& sent) { return sent.status == 200 && BoolMember(ParseOrderedObject(sent.body), "ok", false); }

}  // namespace

OutboxDispatch::OutboxDispatch(const SuiteContext& context, SettingsFiles& files, LedgerDesk desk)
    : context_(context), files_(files), desk_(desk) {}

void OutboxDispatch::Handle(ApiReply& reply) {
  // This return must not call End, because the flag belongs to the send already running.
  if (!sending_.TryBegin())
    return JsonReply(reply, Refusal("The queued messages are being sent right now. Wait until that send ends."));
  try {
    Deliver(reply);
  } catch (const std::exception& e) {
    log::Error(std::string("Sending the SMS outbox failed: ") + e.what());
    ErrorReply(reply, std::string("Request error: ") + e.what(), 500);
  }
  sending_.End();
}

void OutboxDispatch::Deliver(ApiReply& reply) {
  std::vector<QueuedSms> queued;
  {
    std::lock_guard<std::mutex> hold(desk_.lock);
    queued = desk_.store.QueuedSmsMessages();
  }
  ordered_json body;
  body["ok"] = true;
  body["dispatched"] = 0;
  // An empty queue is a success with 0 dispatched, even when no channel is set up, since the
  // settings are read only afterwards.
  if (queued.empty()) return JsonReply(reply, body);

  ordered_json settings = messaging::ReadIntegrationSettings(context_, files_);
  if (std::string missing = messaging::SmsChannelMissing(settings); !missing.empty())
    return JsonReply(reply, Refusal(missing));

  Delivery delivery = SendEach(queued, settings);
  int64_t marked = 0;
  {
    std::lock_guard<std::mutex> hold(desk_.lock);
    // The reply reports the number the store returns here, not the number of accepted sends.
    marked = desk_.store.MarkSmsSent(delivery.accepted);
  }
  body["dispatched"] = marked;
  if (!delivery.notSent.empty()) body["notSent"] = delivery.notSent;
  // A partial send stays "ok": with 3 queued and 2 marked, the reply has dispatched 2 and one
  // "notSent" entry. Only when nothing was marked does it turn into an error, quoting the first
  // refusal.
  if (marked == 0 && !delivery.notSent.empty()) {
    body["ok"] = false;
    body["error"] = fmt::format("None of the {} queued messages was sent: {}", queued.size(),
                                TextMember(delivery.notSent[0], "reason"));
  }
  JsonReply(reply, body);
}

OutboxDispatch::Delivery OutboxDispatch::SendEach(const std::vector<QueuedSms>& queued,
                                                  const ordered_json& settings) {
  Delivery delivery;
  for (const QueuedSms& sms : queued) {
    // A refusal doesn't end the loop; the messages after it are still tried.
    ApiReply sent = messaging::SendSms(context_, files_, nlohmann::json::object(), settings, sms.phone, sms.message);
    if (Accepted(sent))
      delivery.accepted.push_back(sms.id);
    else
      delivery.notSent.push_back({{"phone", sms.phone}, {"reason", ReasonFrom(sent)}});
  }
  return delivery;
}

}  // namespace orvela::app
