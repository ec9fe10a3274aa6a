/*
 * Delivers queued entries in two steps around the network calls. PostPendingEntries copies the
 * pending entries out under a short hold, posts the copies one by one with the files free, and
 * returns those the service took. SettleDelivered then takes a second hold, reloads the array and
 * finds each copy in it again by equality, so it must be given the copies unaltered.
 */
#include "suite/PendingDeliveries.h"

namespace orvela::suite {

namespace {

std::vector<ordered_json> PendingEntries(SettingsFiles& files, const std::string& path,
                                         const std::function<bool(const ordered_json&)>& isPending) {
  ordered_json list = files.WithFiles([&](const HeldFiles& held) { return held.Load(path, nullptr); });
  std::vector<ordered_json> pending;
  if (!list.is_array()) return pending;
  for (const ordered_json& entry : list)
    if (entry.is_object() && isPending(entry)) pending.push_back(entry);
  return pending;
}

}  // namespace

std::vector<ordered_json> PostPendingEntries(SettingsFiles& files, const std::string& path, const std::string& url,
                                             const std::function<bool(const ordered_json&)>& isPending,
                                             AbortFlag abort) {
  std::vector<ordered_json> delivered;
  for (const ordered_json& entry : PendingEntries(files, path, isPending)) {
    // An abort ends the loop but still returns what was delivered so far, so the caller can settle
    // it.
    if (abort && abort->load()) break;
    if (IsDelivered(HttpJson("POST", url, entry.dump(), abort))) delivered.push_back(entry);
  }
  return delivered;
}

void SettleDelivered(SettingsFiles& files, const std::string& path, const std::vector<ordered_json>& delivered,
                     const std::function<bool(ordered_json& entry)>& settle) {
  if (delivered.empty()) return;
  files.WithFiles([&](const HeldFiles& held) {
    ordered_json list = held.Load(path, nullptr);
    if (!list.is_array()) return;
    std::vector<bool> settled(list.size(), false);
    std::vector<bool> removed(list.size(), false);
    for (const ordered_json& sent : delivered) {
      for (size_t i = 0; i < list.size(); ++i) {
        // Twins are paired off one to one: with two equal entries and one delivery, index 0 is
        // settled and index 1 stays as it was.
        if (settled[i] || list[i] != sent) continue;
        settled[i] = true;
        removed[i] = settle(list[i]);
        break;
      }
    }
    ordered_json kept = ordered_json::array();
    for (size_t i = 0; i < list.size(); ++i)
      if (!removed[i]) kept.push_back(list[i]);
    (void)held.Save(path, kept);
  });
}

}  // namespace orvela::suite
