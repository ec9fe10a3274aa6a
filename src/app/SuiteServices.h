// The suite's services for one installation, as the program wires them: the context, the shared
// state (each piece with its own lock) and the background work, plus the one function that
// assembles the request gateway from them. main and the test servers both build the gateway here,
// so tests drive exactly what the program runs.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "access/PermissionGate.h"
#include "access/SignInTable.h"
#include "access/SignInThrottle.h"
#include "api/ApiServer.h"
#include "api/RequestGateway.h"
#include "app/BackupScheduler.h"
#include "messaging/HardwareCache.h"
#include "suite/BusyFlag.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/UpdateInstall.h"
#include "suite/UpdateState.h"
#include "sync/CloudSync.h"

namespace orvela::app {

extern const char* const kSuiteSlug;     // "orvela-vinto"
extern const char* const kSuiteAppName;  // "OrvelaVinto — Church Giving & Harambee Suite"

// What request threads and the background work share, each piece behind a lock of its own.
struct SuiteState {
  SettingsFiles files;
  SignInTable signIns;
  SignInThrottle pinThrottle;
  messaging::HardwareCache hardware;
  suite::UpdateState update;
  suite::BusyFlag refreshBusy;
  sync::SyncTurn syncTurn;
  // Set when the program shuts down: background transfers in progress end at once.
  std::atomic<bool> stopping{false};
};

class SuiteServices {
 public:
  // Builds the context (creating the suite's folders) and starts the backup schedule.
  SuiteServices(const std::string& appDir, uint16_t port, suite::OutsideHosts hosts = suite::OutsideHosts::BuiltIn());
  // Stops the background work before the state it uses goes away.
  ~SuiteServices();
  SuiteServices(const SuiteServices&) = delete;
  SuiteServices& operator=(const SuiteServices&) = delete;

  const SuiteContext& Context() const { return context_; }
  SuiteState& State() { return state_; }
  // What a cloud sync runs with.
  sync::CloudSyncDesk CloudSync() { return {context_, state_.files, state_.syncTurn}; }

  // One background refresh soon, on the worker's one-shot thread; nothing when one is pending.
  void StartBackgroundCheck();
  // What the restart-update request calls after its reply to end the program in order. Set before
  // the server starts; empty: the request only answers.
  void SetQuitRequest(std::function<void()> quit) { quit_ = std::move(quit); }
  void RequestQuit() const;
  // Ends transfers in progress and stops and joins the background threads (a backup in progress
  // finishes first). The destructor does it too; calling it twice is harmless.
  void StopBackgroundWork();
  // The verified update waiting to be installed, taken out so it starts at most once.
  suite::PendingInstall TakePendingInstall() { return suite::TakePendingInstall(state_.update); }

 private:
  void RunRefresh();

  SuiteContext context_;
  SuiteState state_;
  std::function<void()> quit_;
  // Started last by the constructor, stopped first by the destructor.
  std::unique_ptr<BackupScheduler> scheduler_;
};

// The permission gate of the gateway, told which ledger routes change data.
PermissionGate AssemblePermissionGate(SuiteServices& services);

// The gateway the server puts in front of its ledger routes. It refers to services and to the
// server's store and lock, which must outlive it.
std::unique_ptr<RequestGateway> AssembleGateway(SuiteServices& services, ApiServer& server);

}  // namespace orvela::app
