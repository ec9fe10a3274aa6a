// How the messaging and hardware services read the integration settings: one copy taken under the
// manager's lock, then read member by member with each reader's own default, so no network or
// device work ever runs while the lock is held.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace orvela {
class TZendriManager;
}

namespace orvela::messaging {

// A copy of the stored integration settings (secrets opened), taken under the manager's lock.
nlohmann::ordered_json ReadIntegrationSettings(TZendriManager& manager);

// A string member, trimmed; fallback when it is missing or not a string.
std::string SettingText(const nlohmann::ordered_json& settings, const char* key, const std::string& fallback = "");
// A boolean member; fallback when it is missing or not a boolean.
bool SettingFlag(const nlohmann::ordered_json& settings, const char* key, bool fallback);

// The member of a request object when it is present as a string, untrimmed.
bool RequestText(const nlohmann::json& request, const char* key, std::string& value);

}  // namespace orvela::messaging
