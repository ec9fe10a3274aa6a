// The cloud relay path of team sync: this installation pushes its state document to the maker's
// relay under the church's team sync code and password, receives the actions that the mobile
// companion queued there, replays them (from the relay no sign-in token ever comes along, so
// with staff access on they need a signed-in device), and confirms with a second push that shows
// what changed. Run on demand from the page and, when switched on, by the background refresh.
//
// Only one sync runs at a time (SyncTurn): a background and a manual sync that overlapped would
// otherwise both receive the relay's queue before either had cleared it and apply it twice.
#pragma once
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::sync {

class SyncTurn {
 public:
  // Waits while another sync runs; the caller's turn lasts as long as the returned lock.
  std::unique_lock<std::mutex> Take();
  // How many syncs are waiting for their turn right now.
  int Waiting() const { return waiting_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<int> waiting_{0};
};

// What a cloud sync needs of the installation.
struct CloudSyncDesk {
  const SuiteContext& context;
  SettingsFiles& files;
  SyncTurn& turn;
  // Set when the program shuts down: a push in progress ends at once.
  const std::atomic<bool>* stop = nullptr;
};

// The reply for the page: {"ok":true,"roomCode",...} with status 200, or {"ok":false,"error"}
// with 422, 500 or 502, or the relay's own refusal passed on.
struct CloudSyncReply {
  int status = 200;
  nlohmann::ordered_json body;
};

// One cloud sync. roomCode and passkey may be empty to use the saved ones; token is the sign-in
// token of the person who asked ("" for the background refresh), used to read the state. A
// successful sync saves the room code, a passkey that was typed in, and the time.
CloudSyncReply CloudSyncNow(const CloudSyncDesk& desk, const std::string& roomCode, const std::string& passkey,
                            const std::string& token = "");

// For the background refresh: a sync with the saved codes when cloud sync is switched on and both
// codes are saved; nullopt when it is off or not set up (nothing is sent then).
std::optional<CloudSyncReply> CloudSyncIfEnabled(const CloudSyncDesk& desk);

}  // namespace orvela::sync
