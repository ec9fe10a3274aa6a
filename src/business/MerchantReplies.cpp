/*
 * Fills in replies for the payment handlers: an amount check becomes a sentence and a 422, while
 * the two verify answers carry "paid" as false.
 */
#include "business/MerchantReplies.h"

namespace orvela::business {

bool RefuseAmount(const MinorUnits& amount, const AmountMessages& messages, ApiReply& reply) {
  const char* message = nullptr;
  switch (amount.check) {
    // An accepted amount leaves the reply untouched, so the handler can go on to fill it.
    case AmountCheck::Ok: return false;
    case AmountCheck::NotAboveZero: message = messages.notAboveZero; break;
    case AmountCheck::BelowOneCent: message = messages.belowOneCent; break;
    case AmountCheck::AboveCap: message = messages.aboveCap; break;
  }
  ErrorReply(reply, message, 422);
  return true;
}

void PendingPaymentReply(ApiReply& reply) {
  reply.status = 200;
  reply.body = R"({"ok":true,"paid":false,"status":"pending"})";
}

void UnpaidRefusal(ApiReply& reply, const std::string& error, int status) {
  JsonReply(reply, {{"ok", false}, {"paid", false}, {"error", error}}, status);
}

}  // namespace orvela::business
