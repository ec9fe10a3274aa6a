#include "api/SettingsJson.h"

#include "api/RequestMembers.h"

namespace orvela::api {

namespace {

struct SettingsKey {
  const char* key;
  std::string TChurchSettings::*field;
};

constexpr SettingsKey kSettingsKeys[] = {
    {"churchName", &TChurchSettings::church_name},     {"denomination", &TChurchSettings::denomination},
    {"motto", &TChurchSettings::motto},                {"addressLine", &TChurchSettings::address_line},
    {"phoneEmail", &TChurchSettings::phone_email},     {"givingNote", &TChurchSettings::giving_note},
    {"logoDataURI", &TChurchSettings::logo_data_uri},  {"brandColor", &TChurchSettings::brand_color},
    {"groupSingular", &TChurchSettings::group_singular}, {"groupPlural", &TChurchSettings::group_plural},
    {"projectTerm", &TChurchSettings::project_term},   {"fund1Label", &TChurchSettings::fund1_label},
    {"fund2Label", &TChurchSettings::fund2_label},     {"fund3Label", &TChurchSettings::fund3_label},
    {"fund4Label", &TChurchSettings::fund4_label},     {"fund5Label", &TChurchSettings::fund5_label},
    {"sign1Title", &TChurchSettings::sign1_title},     {"sign2Title", &TChurchSettings::sign2_title},
    {"sign3Title", &TChurchSettings::sign3_title},
};

}  // namespace

nlohmann::ordered_json SettingsToJson(const TChurchSettings& settings) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const SettingsKey& k : kSettingsKeys) out[k.key] = settings.*k.field;
  return out;
}

void ApplySettingsMembers(const nlohmann::json& request, TChurchSettings& settings) {
  for (const SettingsKey& k : kSettingsKeys) settings.*k.field = ReadText(request, k.key, settings.*k.field);
}

}  // namespace orvela::api
