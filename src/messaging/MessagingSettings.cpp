#include "messaging/MessagingSettings.h"

#include "base/Text.h"
#include "messaging/IntegrationSettings.h"
#include "suite/ZendriManager.h"

namespace orvela::messaging {

nlohmann::ordered_json ReadIntegrationSettings(TZendriManager& manager) {
  std::lock_guard<std::mutex> hold(manager.Lock());
  return LoadIntegrations(manager);
}

std::string SettingText(const nlohmann::ordered_json& settings, const char* key, const std::string& fallback) {
  auto it = settings.find(key);
  if (it == settings.end() || !it->is_string()) return fallback;
  return Trim(it->get<std::string>());
}

bool SettingFlag(const nlohmann::ordered_json& settings, const char* key, bool fallback) {
  auto it = settings.find(key);
  if (it == settings.end() || !it->is_boolean()) return fallback;
  return it->get<bool>();
}

bool RequestText(const nlohmann::json& request, const char* key, std::string& value) {
  auto it = request.find(key);
  if (it == request.end() || !it->is_string()) return false;
  value = it->get<std::string>();
  return true;
}

}  // namespace orvela::messaging
