// What the ledger accepts as money, in one place for every amount it stores (fund lines, pledges,
// welfare payouts, campaign targets, statement lines): a finite number, never negative, never
// above the church's cap. Stored totals can then never turn into infinity or disagree with their
// lines, and a typo of extra zeros is caught at the door rather than in the annual report.
#pragma once
#include <string>

#include "base/Reply.h"
#include "ledger/ChurchSettings.h"
#include "ledger/FundAmounts.h"

namespace orvela {

// The largest cap a church may set: still whole cents in a double, far beyond any real gift.
inline constexpr double kHighestAmountCap = 1e12;

// Refuses a non-finite, negative or over-cap amount; what names it for the message ("The pledge").
[[nodiscard]] Result CheckAmount(double amount, double cap, const std::string& what);

// Each of the five lines (named by the settings' labels) and their total.
[[nodiscard]] Result CheckFunds(const FundAmounts& funds, const ChurchSettings& settings);

// The settings' own limits: a cap above 0 and at most kHighestAmountCap, a threshold not negative.
[[nodiscard]] Result CheckMoneyLimits(const ChurchSettings& settings);

}  // namespace orvela
