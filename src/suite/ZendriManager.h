// TZendriManager: host of the shared services layer. It holds the installation's identity, the
// folder layout and names of the suite's JSON files, the lock that guards those files and the
// in-memory sign-in table, and the request gateway that every HTTP request passes before the
// ledger routes: the origin check, shell assets, the permission gate, and dispatch of
// "/api/zendri/" paths.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "access/SignInThrottle.h"
#include "api/RequestGateway.h"
#include "base/Reply.h"
#include "suite/OutsideServices.h"

namespace orvela {

class BackupScheduler;

class TZendriManager : public RequestGateway {
 public:
  // hosts: the outside services' addresses; tests pass fakes on 127.0.0.1.
  TZendriManager(const std::string& slug, const std::string& appName, const std::string& appDir, uint16_t port,
                 suite::OutsideHosts hosts = suite::OutsideHosts::BuiltIn());
  ~TZendriManager() override;
  TZendriManager(const TZendriManager&) = delete;
  TZendriManager& operator=(const TZendriManager&) = delete;

  bool HandleRequest(const ApiRequest& request, ApiReply& reply) override;

  static constexpr const char* kVersion = "1.2.0";

  const std::string& Slug() const { return slug_; }
  const std::string& AppName() const { return appName_; }
  const std::string& AppDir() const { return appDir_; }  // ends in "/"
  uint16_t Port() const { return port_; }
  // "ZNM-" and 12 upper-case hex digits; changes with the program folder, host name or user.
  const std::string& MachineId() const { return machineId_; }
  // This machine's LAN address for phones, or "127.0.0.1".
  const std::string& LanAddress() const { return lanAddress_; }
  const suite::OutsideHosts& Hosts() const { return hosts_; }

  // The maker's online service: ZENDRI_API_BASE (trimmed, one trailing slash removed) when set,
  // otherwise the built-in address.
  std::string ApiBaseUrl() const;
  // The backup vault's address: always the built-in maker address (no environment override).
  std::string VaultBaseUrl() const { return hosts_.makerServiceBase; }
  // The SMS gateway's send URL: ZENDRI_MSPACE_URL, else the settings' "mspaceEndpoint" (when
  // settings is given), else the built-in endpoint; the first two trimmed with one trailing slash removed.
  std::string MspaceEndpointUrl(const nlohmann::ordered_json* settings) const;

  // Guards the suite's files and the sign-in table; held only for short reads and writes, never
  // across a network call or a child process, and never nested with the API lock.
  std::mutex& Lock() { return lock_; }

  // Paths of the suite's files and folders.
  std::string DataFolder() const { return appDir_ + "data/"; }
  std::string UpdatesFolder() const { return appDir_ + "updates/"; }
  std::string BackupsFolder() const { return appDir_ + "backups/"; }
  std::string UiFolder() const { return appDir_ + "ui/"; }
  std::string TicketsFile() const { return DataFolder() + "zendri_tickets.json"; }
  std::string IntegrationsFile() const { return DataFolder() + "zendri_integrations.json"; }
  std::string SmsLogFile() const { return DataFolder() + "zendri_sms_log.json"; }
  std::string BackupConfigFile() const { return DataFolder() + "zendri_backup_config.json"; }
  std::string NotificationsFile() const { return DataFolder() + "zendri_notifications.json"; }
  std::string BusinessFile() const { return DataFolder() + "zendri_business.json"; }
  std::string CustomersFile() const { return DataFolder() + "zendri_customers.json"; }
  std::string RbacFile() const { return DataFolder() + "zendri_rbac.json"; }
  // The ledger database file (the backup snapshot and restore open their own connections to it).
  std::string LedgerDbPath() const { return DataFolder() + "orvela_vinto.sqlite3"; }

  // The sign-in table: token -> user id, in memory only. Callers hold Lock().
  std::map<std::string, std::string>& SignIns() { return signIns_; }
  // Wrong-PIN counts per staff account, in memory only. Callers hold Lock().
  SignInThrottle& PinThrottle() { return pinThrottle_; }

  // The hardware cache (JSON text) kept after a scan. Callers hold Lock().
  std::string& HardwareCache() { return hardwareCache_; }

  // Update state shown by the info reply and kept by the update check. Callers hold Lock().
  struct UpdateState {
    std::string status = "up_to_date";  // up_to_date, checking, downloading, ready_to_restart, offline
    std::string latestVersion = "1.2.0";
    std::string releaseNotes;
    std::string pendingUpdate;  // path of a prepared update script
  };
  UpdateState& Update() { return update_; }
  // Set while a background refresh runs. Callers hold Lock().
  bool& RefreshBusy() { return refreshBusy_; }

 private:
  bool ServeShellAsset(const ApiRequest& request, ApiReply& reply) const;
  std::string FindSharedAsset(const std::string& name) const;

  std::string slug_;
  std::string appName_;
  std::string appDir_;
  uint16_t port_;
  suite::OutsideHosts hosts_;
  std::mutex lock_;
  std::string machineId_;
  std::string lanAddress_ = "127.0.0.1";
  UpdateState update_;
  std::string hardwareCache_ = R"({"printers":[],"modems":[]})";
  bool refreshBusy_ = false;
  std::map<std::string, std::string> signIns_;
  SignInThrottle pinThrottle_;
  // Started last by the constructor, stopped first by the destructor.
  std::unique_ptr<BackupScheduler> backupScheduler_;
};

}  // namespace orvela
