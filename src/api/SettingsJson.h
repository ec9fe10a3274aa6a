// The church settings as the API exchanges them: 19 text members, always in the record's field
// order, "churchName" first and "sign3Title" last, then the two money limits as numbers
// ("amountCapKES", "confirmAboveKES").
#pragma once
#include <nlohmann/json.hpp>

#include "base/Reply.h"
#include "ledger/ChurchSettings.h"

namespace orvela::api {

nlohmann::ordered_json SettingsToJson(const ChurchSettings& settings);

// Every settings key present in the request as a JSON string replaces its field; others keep
// theirs. A money limit that is not an amount is refused (the save checks its range).
[[nodiscard]] Result ApplySettingsMembers(const nlohmann::json& request, ChurchSettings& settings);

}  // namespace orvela::api
