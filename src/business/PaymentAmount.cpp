#include "business/PaymentAmount.h"

#include <cmath>

namespace orvela::business {

MinorUnits ToMinorUnits(double amount) {
  if (!(amount > 0)) return {AmountCheck::NotAboveZero, 0};
  // Checked before multiplying, so the cast below always fits.
  if (!(amount <= kMaxPaymentAmount)) return {AmountCheck::AboveCap, 0};
  double cents = std::nearbyint(amount * 100.0);  // the default rounding mode: a tie goes to even
  if (cents < 1) return {AmountCheck::BelowOneCent, 0};
  return {AmountCheck::Ok, static_cast<int64_t>(cents)};
}

}  // namespace orvela::business
