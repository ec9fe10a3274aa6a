// Entries kept in a JSON array file until the maker's service has them (support tickets, error
// reports): each pending entry is posted whole, outside the files' hold, and afterwards the
// delivered ones are settled in the file as it is then, matched by their whole entry, so an entry
// added meanwhile or a twin made in the same second is never settled by mistake.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "suite/HttpRunner.h"
#include "suite/SettingsFiles.h"

namespace orvela::suite {

using nlohmann::ordered_json;

// Posts every entry of the array in path for which isPending holds to url; the entries delivered
// (a 2xx reply that is not "ok":false), as they were sent. Stops early when abort is set. A file
// that is missing or not an array is left alone.
std::vector<ordered_json> PostPendingEntries(SettingsFiles& files, const std::string& path, const std::string& url,
                                             const std::function<bool(const ordered_json&)>& isPending,
                                             AbortFlag abort);

// Reloads the array in path and, for each delivered entry, hands the first equal entry not yet
// settled to settle (which changes it, or marks it for removal by returning true); then writes it.
void SettleDelivered(SettingsFiles& files, const std::string& path, const std::vector<ordered_json>& delivered,
                     const std::function<bool(ordered_json& entry)>& settle);

}  // namespace orvela::suite
