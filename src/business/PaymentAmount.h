// A payment amount as the providers take it: whole units of the currency's smallest unit
// (cents), rounded to the nearest with a tie going to the even number. Amounts that would reach
// a provider as nothing (below one cent after rounding) or that no counter payment can be (beyond
// the cap, infinity) are caught here, before any provider is called, and the conversion can
// never overflow.
#pragma once
#include <cstdint>

namespace orvela::business {

// The largest amount, in the currency's main unit, that a payment may ask for.
inline constexpr double kMaxPaymentAmount = 100'000'000.0;

enum class AmountCheck { Ok, NotAboveZero, BelowOneCent, AboveCap };

struct MinorUnits {
  AmountCheck check = AmountCheck::NotAboveZero;
  int64_t units = 0;  // set when check is Ok
};

MinorUnits ToMinorUnits(double amount);

}  // namespace orvela::business
