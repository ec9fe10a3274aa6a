#include "app/SuiteServices.h"

#include "api/LedgerRoutes.h"
#include "app/BackgroundRefresh.h"
#include "app/OutboxDispatch.h"
#include "app/SuiteGateway.h"
#include "app/SuiteRoutes.h"
#include "backup/BackupRun.h"

namespace orvela::app {

const char* const kSuiteSlug = "orvela-vinto";
const char* const kSuiteAppName = "OrvelaVinto \u2014 Church Giving & Harambee Suite";

namespace {

// The ledger routes run whatever the method, so the gate must know which of them change data.
bool LedgerRouteChangesData(const std::string& path) {
  const api::LedgerRoute* route = api::FindLedgerRoute(path);
  return route && route->changesData;
}

}  // namespace

SuiteServices::SuiteServices(const std::string& appDir, uint16_t port, suite::OutsideHosts hosts)
    : context_(kSuiteSlug, kSuiteAppName, appDir, port, std::move(hosts)) {
  scheduler_ = std::make_unique<BackupScheduler>([this] { backup::ScheduledBackupTick(context_, state_.files); },
                                                 [this] { RunRefresh(); });
}

SuiteServices::~SuiteServices() { StopBackgroundWork(); }

void SuiteServices::RunRefresh() {
  // The refresh has already checked that cloud sync is switched on and set up; its reply is only
  // for a person who asked, so it is not kept here.
  std::function<void()> cloudSync = [this] {
    sync::CloudSyncDesk desk = CloudSync();
    desk.stop = &state_.stopping;
    (void)sync::CloudSyncNow(desk, "", "");
  };
  BackgroundRefresh{context_, state_.files, state_.update, state_.refreshBusy, &state_.stopping, cloudSync}.Run();
}

void SuiteServices::StartBackgroundCheck() {
  if (scheduler_) scheduler_->StartBackgroundCheck();
}

void SuiteServices::RequestQuit() const {
  if (quit_) quit_();
}

void SuiteServices::StopBackgroundWork() {
  state_.stopping = true;
  scheduler_.reset();
}

PermissionGate AssemblePermissionGate(SuiteServices& services) {
  SuiteState& state = services.State();
  return PermissionGate(services.Context(), state.files, state.signIns, LedgerRouteChangesData);
}

std::unique_ptr<RequestGateway> AssembleGateway(SuiteServices& services, ApiServer& server) {
  LedgerDesk ledger{server.Store(), server.ApiLock()};
  return std::make_unique<SuiteGateway>(services.Context(), AssemblePermissionGate(services),
                                        SuiteRouteTable(services, ledger));
}

}  // namespace orvela::app
