#include "ledger/ReceiptSnapshot.h"

#include <nlohmann/json.hpp>

#include <iterator>
#include <optional>
#include <vector>

#include "base/LastResult.h"
#include "base/Log.h"

namespace orvela {

namespace {

struct SnapshotField {
  const char* key;
  std::string ChurchSettings::*field;
};

// Keys are the settings row's column names, so a snapshot reads like the row it was taken from.
constexpr SnapshotField kFields[] = {
    {"church_name", &ChurchSettings::churchName},     {"denomination", &ChurchSettings::denomination},
    {"motto", &ChurchSettings::motto},                {"address_line", &ChurchSettings::addressLine},
    {"phone_email", &ChurchSettings::phoneEmail},     {"giving_note", &ChurchSettings::givingNote},
    {"brand_color", &ChurchSettings::brandColor},     {"group_singular", &ChurchSettings::groupSingular},
    {"group_plural", &ChurchSettings::groupPlural},   {"project_term", &ChurchSettings::projectTerm},
    {"fund1_label", &ChurchSettings::fund1Label},     {"fund2_label", &ChurchSettings::fund2Label},
    {"fund3_label", &ChurchSettings::fund3Label},     {"fund4_label", &ChurchSettings::fund4Label},
    {"fund5_label", &ChurchSettings::fund5Label},     {"sign1_title", &ChurchSettings::sign1Title},
    {"sign2_title", &ChurchSettings::sign2Title},     {"sign3_title", &ChurchSettings::sign3Title},
};

std::vector<std::string> SnapshotValues(const ChurchSettings& settings) {
  std::vector<std::string> values;
  values.reserve(std::size(kFields));
  for (const SnapshotField& f : kFields) values.push_back(settings.*f.field);
  return values;
}

std::string SnapshotText(const std::vector<std::string>& values) {
  nlohmann::json snapshot = nlohmann::json::object();
  for (size_t i = 0; i < std::size(kFields); ++i) snapshot[kFields[i].key] = values[i];
  return snapshot.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Each field as the snapshot text holds it (nullopt where it holds none); nullopt when the text is
// not a JSON object.
using RecordedFields = std::optional<std::vector<std::optional<std::string>>>;

RecordedFields ReadSnapshot(const std::string& snapshot) {
  nlohmann::json parsed = nlohmann::json::parse(snapshot, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  std::vector<std::optional<std::string>> fields;
  fields.reserve(std::size(kFields));
  for (const SnapshotField& f : kFields) {
    auto it = parsed.find(f.key);
    fields.push_back(it != parsed.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt);
  }
  return fields;
}

}  // namespace

std::string SettingsSnapshot(const ChurchSettings& settings) {
  // The receipts of an import or a batch share one set of settings, so one text serves them all.
  static LastResult<std::vector<std::string>, std::string> last;
  return last.Get(SnapshotValues(settings), SnapshotText);
}

ChurchSettings SettingsAsRecorded(const ChurchSettings& current, const std::string& snapshot) {
  ChurchSettings shown = current;
  if (snapshot.empty()) return shown;
  // Receipts recorded under the same settings share one snapshot text, so it is read once.
  static LastResult<std::string, RecordedFields> last;
  RecordedFields fields = last.Get(snapshot, ReadSnapshot);
  if (!fields) {
    log::Error("A receipt's stored church details could not be read; today's settings are shown instead.");
    return shown;
  }
  for (size_t i = 0; i < std::size(kFields); ++i)
    if ((*fields)[i]) shown.*kFields[i].field = *(*fields)[i];
  return shown;
}

}  // namespace orvela
