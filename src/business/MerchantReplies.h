// Replies both payment providers' handlers share: the refusal of an amount that cannot be sent,
// and the answer of a verify request that learned nothing (the interface keeps polling).
#pragma once
#include <string>

#include "base/Reply.h"
#include "business/PaymentAmount.h"

namespace orvela::business {

// The sentence for each refused amount, in the provider's own words.
struct AmountMessages {
  const char* notAboveZero;
  const char* belowOneCent;
  const char* aboveCap;
};

// True, with the 422 refusal in reply, when the amount cannot be sent.
bool RefuseAmount(const MinorUnits& amount, const AmountMessages& messages, ApiReply& reply);

// {"ok":true,"paid":false,"status":"pending"}
void PendingPaymentReply(ApiReply& reply);

// {"ok":false,"paid":false,"error":error} with the status: a verify request that cannot be asked.
void UnpaidRefusal(ApiReply& reply, const std::string& error, int status);

}  // namespace orvela::business
