// The church's identity and vocabulary, and its money limits: one record, stored as the single
// settings row.
// A plain value so it can be copied into documents and replies without touching the store.
#pragma once
#include <array>
#include <string>

#include "ledger/FundAmounts.h"

namespace orvela {

struct ChurchSettings {
  std::string churchName;
  std::string denomination;
  std::string motto;
  std::string addressLine;
  std::string phoneEmail;
  std::string givingNote;
  std::string logoDataUri;
  std::string brandColor;
  std::string groupSingular;
  std::string groupPlural;
  std::string projectTerm;
  std::string fund1Label;
  std::string fund2Label;
  std::string fund3Label;
  std::string fund4Label;
  std::string fund5Label;
  std::string sign1Title;
  std::string sign2Title;
  std::string sign3Title;

  // Money limits. No single amount above the cap is accepted anywhere in the ledger (a typo of
  // extra zeros, or a number no church could receive); the page asks for confirmation of a gift
  // above the confirmation threshold before sending it.
  static constexpr double kDefaultAmountCap = 100000000;
  static constexpr double kDefaultConfirmAbove = 100000;
  double amountCapKes = kDefaultAmountCap;
  double confirmAboveKes = kDefaultConfirmAbove;

  // The month (1-12) the church's fiscal year starts in; 1 makes it the calendar year.
  int fiscalYearStartMonth = 1;

  // The five fund labels in fund order, slot for slot with FundAmounts.
  std::array<const std::string*, FundAmounts::kCount> FundLabels() const {
    return {&fund1Label, &fund2Label, &fund3Label, &fund4Label, &fund5Label};
  }
};

}  // namespace orvela
