/*
 * Moves the church settings between the record and JSON, with one table pairing each text key with
 * its field for both directions. Writing walks the table and then adds the amounts and the fiscal
 * month. Reading starts from a record that is already filled and overwrites only what the request
 * supplies. A caller therefore loads the stored settings, applies the request to that copy and
 * saves it only when the result is good.
 */
#include "api/SettingsJson.h"

#include "api/RequestMembers.h"

namespace orvela::api {

namespace {

struct SettingsKey {
  const char* key;
  std::string ChurchSettings::*field;
};

// Both directions loop over this table, so a new text setting needs one row here, and the row
// order is the key order of the JSON.
constexpr SettingsKey kSettingsKeys[] = {
    {"churchName", &ChurchSettings::churchName},     {"denomination", &ChurchSettings::denomination},
    {"motto", &ChurchSettings::motto},                {"addressLine", &ChurchSettings::addressLine},
    {"phoneEmail", &ChurchSettings::phoneEmail},     {"givingNote", &ChurchSettings::givingNote},
    {"logoDataURI", &ChurchSettings::logoDataUri},  {"brandColor", &ChurchSettings::brandColor},
    {"groupSingular", &ChurchSettings::groupSingular}, {"groupPlural", &ChurchSettings::groupPlural},
    {"projectTerm", &ChurchSettings::projectTerm},   {"fund1Label", &ChurchSettings::fund1Label},
    {"fund2Label", &ChurchSettings::fund2Label},     {"fund3Label", &ChurchSettings::fund3Label},
    {"fund4Label", &ChurchSettings::fund4Label},     {"fund5Label", &ChurchSettings::fund5Label},
    {"sign1Title", &ChurchSettings::sign1Title},     {"sign2Title", &ChurchSettings::sign2Title},
    {"sign3Title", &ChurchSettings::sign3Title},
};

}  // namespace

nlohmann::ordered_json SettingsToJson(const ChurchSettings& settings) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const SettingsKey& k : kSettingsKeys) out[k.key] = settings.*k.field;
  out["amountCapKES"] = settings.amountCapKes;
  out["confirmAboveKES"] = settings.confirmAboveKes;
  out["fiscalYearStartMonth"] = settings.fiscalYearStartMonth;
  return out;
}

// Text fields are replaced before the amounts are read, so a refusal leaves the record partly
// changed and the caller must drop it.
Result ApplySettingsMembers(const nlohmann::json& request, ChurchSettings& settings) {
  for (const SettingsKey& k : kSettingsKeys) settings.*k.field = ReadText(request, k.key, settings.*k.field);
  if (Result read = ReadMoney(request, {"amountCapKES"}, settings.amountCapKes, "The largest accepted amount",
                              settings.amountCapKes);
      !read)
    return read;
  settings.fiscalYearStartMonth = ReadInt(request, "fiscalYearStartMonth", settings.fiscalYearStartMonth);
  return ReadMoney(request, {"confirmAboveKES"}, settings.confirmAboveKes, "The amount that asks for confirmation",
                   settings.confirmAboveKes);
}

}  // namespace orvela::api
