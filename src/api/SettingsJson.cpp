#include "api/SettingsJson.h"

#include "api/RequestMembers.h"

namespace orvela::api {

namespace {

struct SettingsKey {
  const char* key;
  std::string ChurchSettings::*field;
};

constexpr SettingsKey kSettingsKeys[] = {
    {"churchName", &ChurchSettings::church_name},     {"denomination", &ChurchSettings::denomination},
    {"motto", &ChurchSettings::motto},                {"addressLine", &ChurchSettings::address_line},
    {"phoneEmail", &ChurchSettings::phone_email},     {"givingNote", &ChurchSettings::giving_note},
    {"logoDataURI", &ChurchSettings::logo_data_uri},  {"brandColor", &ChurchSettings::brand_color},
    {"groupSingular", &ChurchSettings::group_singular}, {"groupPlural", &ChurchSettings::group_plural},
    {"projectTerm", &ChurchSettings::project_term},   {"fund1Label", &ChurchSettings::fund1_label},
    {"fund2Label", &ChurchSettings::fund2_label},     {"fund3Label", &ChurchSettings::fund3_label},
    {"fund4Label", &ChurchSettings::fund4_label},     {"fund5Label", &ChurchSettings::fund5_label},
    {"sign1Title", &ChurchSettings::sign1_title},     {"sign2Title", &ChurchSettings::sign2_title},
    {"sign3Title", &ChurchSettings::sign3_title},
};

}  // namespace

nlohmann::ordered_json SettingsToJson(const ChurchSettings& settings) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const SettingsKey& k : kSettingsKeys) out[k.key] = settings.*k.field;
  return out;
}

void ApplySettingsMembers(const nlohmann::json& request, ChurchSettings& settings) {
  for (const SettingsKey& k : kSettingsKeys) settings.*k.field = ReadText(request, k.key, settings.*k.field);
}

}  // namespace orvela::api
