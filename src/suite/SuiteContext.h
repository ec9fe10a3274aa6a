// The suite's context: who this installation is (slug, application name, version, machine id,
// LAN address, port), where its folders and JSON files are, and where the outside services are
// reached. Everything is fixed at construction, so any thread may read it without a lock; the
// files themselves are read and written through SettingsFiles.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "base/Version.h"
#include "suite/OutsideAddresses.h"

namespace orvela {

class SuiteContext {
 public:
  // Creates the data, updates and backups folders when missing. hosts: the outside services'
  // addresses; tests pass fakes on 127.0.0.1.
  SuiteContext(const std::string& slug, const std::string& appName, const std::string& appDir, uint16_t port,
               suite::OutsideHosts hosts = suite::OutsideHosts::BuiltIn());

  const std::string& Slug() const { return slug_; }  // trimmed, lower case
  const std::string& AppName() const { return appName_; }
  const char* Version() const { return kProgramVersion; }
  const std::string& AppDir() const { return appDir_; }  // ends in "/"
  uint16_t Port() const { return port_; }
  // "ZNM-" and 12 upper-case hex digits; changes with the program folder, host name or user.
  const std::string& MachineId() const;
  // This machine's LAN address for phones, or "127.0.0.1".
  const std::string& LanAddress() const { return lanAddress_; }
  const suite::OutsideAddresses& Addresses() const { return addresses_; }

  // Paths of the suite's folders and files.
  std::string DataFolder() const { return appDir_ + "data/"; }
  std::string UpdatesFolder() const { return appDir_ + "updates/"; }
  std::string BackupsFolder() const { return appDir_ + "backups/"; }
  std::string UiFolder() const { return appDir_ + "ui/"; }
  std::string TicketsFile() const { return DataFolder() + "zendri_tickets.json"; }
  // Interface error reports not yet delivered to the maker (a short queue).
  std::string ErrorReportsFile() const { return DataFolder() + "zendri_error_reports.json"; }
  std::string IntegrationsFile() const { return DataFolder() + "zendri_integrations.json"; }
  std::string SmsLogFile() const { return DataFolder() + "zendri_sms_log.json"; }
  std::string BackupConfigFile() const { return DataFolder() + "zendri_backup_config.json"; }
  std::string NotificationsFile() const { return DataFolder() + "zendri_notifications.json"; }
  std::string BusinessFile() const { return DataFolder() + "zendri_business.json"; }
  std::string CustomersFile() const { return DataFolder() + "zendri_customers.json"; }
  std::string RbacFile() const { return DataFolder() + "zendri_rbac.json"; }
  // The ledger database file (the backup snapshot and restore open their own connections to it).
  std::string LedgerDbPath() const { return DataFolder() + "orvela_vinto.sqlite3"; }

 private:
  std::string slug_;
  std::string appName_;
  std::string appDir_;
  uint16_t port_;
  std::string machineIdentity_;  // what the machine id is hashed from, read at construction
  // Hashed on first use: the first hash sets up the crypto library (about a millisecond), which
  // start-up need not wait for.
  mutable std::once_flag machineIdOnce_;
  mutable std::string machineId_;
  std::string lanAddress_ = "127.0.0.1";
  suite::OutsideAddresses addresses_;
};

}  // namespace orvela
