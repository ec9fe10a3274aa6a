/*
 * Checks amounts and limits before they are stored, returning Ok or a refusal worded for the user.
 * CheckFunds passes each fund line and then their sum through CheckAmount, while CheckMoneyLimits
 * tests the cap those checks rely on.
 */
#include "ledger/MoneyRules.h"

#include <cmath>

#include "base/MoneyText.h"
#include "ledger/LedgerResult.h"

namespace orvela {

Result CheckAmount(double amount, double cap, const std::string& what) {
  // This must come first: NaN compares false with everything, so it would pass both tests below.
  if (!std::isfinite(amount)) return Refusal(what + " is not a number the ledger can keep; please type the amount again.");
  if (amount < 0) return Refusal(what + " may not be negative (" + FormatKes(amount) + ").");
  if (amount > cap) {
    // Past any cap a church can set the figure itself is noise (1e308 prints 309 digits).
    std::string shown = amount > kHighestAmountCap ? " is far" : " of " + FormatKes(amount) + " is";
    return Refusal(what + shown + " above the largest amount this church accepts (" + FormatKes(cap) +
                   "). Please check the figure, or raise the limit in Church Settings.");
  }
  return Result::Ok();
}

Result CheckFunds(const FundAmounts& funds, const ChurchSettings& settings) {
  auto labels = settings.FundLabels();
  for (int i = 0; i < FundAmounts::kCount; ++i) {
    Result line = CheckAmount(funds[i], settings.amountCapKes, "The " + *labels[i] + " line");
    if (!line) return line;
  }
  // Lines within the cap can still add up to more: with a cap of 100000, five lines of 30000 pass
  // singly, but their total of 150000 is refused.
  return CheckAmount(funds.Total(), settings.amountCapKes, "The receipt total");
}

Result CheckMoneyLimits(const ChurchSettings& settings) {
  double cap = settings.amountCapKes;
  if (!std::isfinite(cap) || cap <= 0 || cap > kHighestAmountCap)
    return Refusal("The largest accepted amount must be above KES 0 and at most " + FormatKes(kHighestAmountCap) + ".");
  double confirm = settings.confirmAboveKes;
  if (!std::isfinite(confirm) || confirm < 0)
    return Refusal("The amount that asks for confirmation must be KES 0 or more.");
  return Result::Ok();
}

}  // namespace orvela
