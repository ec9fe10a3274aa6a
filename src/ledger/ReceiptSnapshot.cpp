#include "ledger/ReceiptSnapshot.h"

#include <nlohmann/json.hpp>

#include <iterator>
#include <mutex>
#include <vector>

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

}  // namespace

std::string SettingsSnapshot(const ChurchSettings& settings) {
  // The receipts of an import or a batch share one set of settings: the last text is kept and
  // made again only when a field it holds has changed. (Shared under a lock rather than kept per
  // thread: the Windows runtime mishandles destroying thread-local strings as a thread ends.)
  static std::mutex lock;
  static std::vector<std::string> lastFields;
  static std::string lastText;
  std::lock_guard<std::mutex> hold(lock);
  bool same = !lastFields.empty();
  for (size_t i = 0; same && i < std::size(kFields); ++i) same = lastFields[i] == settings.*kFields[i].field;
  if (same) return lastText;

  nlohmann::json snapshot = nlohmann::json::object();
  lastFields.clear();
  for (const SnapshotField& f : kFields) {
    snapshot[f.key] = settings.*f.field;
    lastFields.push_back(settings.*f.field);
  }
  lastText = snapshot.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return lastText;
}

ChurchSettings SettingsAsRecorded(const ChurchSettings& current, const std::string& snapshot) {
  ChurchSettings shown = current;
  if (snapshot.empty()) return shown;
  nlohmann::json parsed = nlohmann::json::parse(snapshot, nullptr, false);
  if (!parsed.is_object()) {
    log::Error("A receipt's stored church details could not be read; today's settings are shown instead.");
    return shown;
  }
  for (const SnapshotField& f : kFields) {
    auto it = parsed.find(f.key);
    if (it != parsed.end() && it->is_string()) shown.*f.field = it->get<std::string>();
  }
  return shown;
}

}  // namespace orvela
