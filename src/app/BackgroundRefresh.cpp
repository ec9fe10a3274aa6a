/*
 * Runs one round of background work: pending tickets, queued error reports, cloud sync when it is
 * set up, then the update check. A busy flag keeps rounds from overlapping, and the abort flag is
 * looked at between steps so that a stop need not wait for the rest.
 */
#include "app/BackgroundRefresh.h"

#include "base/Text.h"
#include "messaging/IntegrationSettings.h"
#include "messaging/Notifications.h"
#include "suite/ErrorReports.h"
#include "suite/SupportTickets.h"
#include "suite/UpdateCheck.h"

namespace orvela::app {

namespace {

// Gives the busy flag back however the refresh ends.
struct BusyRelease {
  suite::BusyFlag& busy;
  ~BusyRelease() { busy.End(); }
};

size_t TrimmedLength(const nlohmann::ordered_json& settings, const char* key) {
  auto it = settings.find(key);
  return it != settings.end() && it->is_string() ? Utf8Length(Trim(it->get<std::string>())) : 0;
}

}  // namespace

bool CloudSyncWanted(const nlohmann::ordered_json& integrations) {
  if (!integrations.is_object()) return false;
  auto enabled = integrations.find("cloudSyncEnabled");
  // Only a JSON true counts; the text "true" or the number 1 leaves sync off.
  if (enabled == integrations.end() || *enabled != true) return false;
  // Lengths are taken after trimming, so " abc " counts as 3 and is too short; a missing or
  // non-text value counts as 0.
  return TrimmedLength(integrations, "syncRoomCode") >= 4 && TrimmedLength(integrations, "syncPasskey") >= 4;
}

// False means only that another round held the flag; a round cut short by abort still returns
// true.
bool BackgroundRefresh::Run() const {
  if (!busy.TryBegin()) return false;
  // Created only after TryBegin succeeds, so a refused call never ends the round that holds the
  // flag.
  BusyRelease release{busy};
  auto stopping = [this] { return abort && abort->load(); };
  suite::SyncPendingTickets(context, files, abort);
  suite::DeliverQueuedErrorReports(context, files, abort);
  if (stopping()) return true;
  bool sync = files.WithFiles(
      [&](const HeldFiles& held) { return CloudSyncWanted(messaging::LoadIntegrations(context, held)); });
  // Called after WithFiles has returned, so the sync runs outside that callback.
  if (sync && cloudSync) cloudSync();
  if (stopping()) return true;
  suite::CheckForUpdate(context, update, abort, [this](const std::string& title, const std::string& body) {
    messaging::Notify(context, files, title, body, false, "update");
  });
  return true;
}

}  // namespace orvela::app
