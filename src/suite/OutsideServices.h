// The contracts with the world outside the program, in one place, so callers use these rather than
// spelling paths, hosts and time-outs again:
//  - the maker's online service (update manifest, support tickets, error reports, team-sync relay,
//    backup vault): its base address and the path of each operation;
//  - the bulk-SMS gateway's built-in send URL;
//  - the desktop facilities reached through local programs (folder dialog, notifications, modem,
//    printers, hardware scan, LAN address) and the time-out each call is given.
// The addresses themselves, with their build settings and overrides, are in OutsideAddresses.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "suite/OutsideAddresses.h"
#include "suite/SuiteContext.h"

namespace orvela::suite {

// --- Maker's online service: full URLs from a base address (ApiBaseUrl, or the vault base) -------
// Every call is JSON (content type and accept "application/json" where a body is sent).
// GET; reply relied on: an object with "latest_version", "release_notes", "binary_update_url",
// "binary_sha256".
std::string UpdateManifestUrl(const std::string& base, const std::string& slug);
// What every ticket and error report opens with: app_slug, app_name, app_version, os, machine_id.
nlohmann::ordered_json InstallationFields(const SuiteContext& context);
// POST the ticket object; relied on: success of the call, "ok" and "ticket_ref" when present.
std::string SupportTicketUrl(const std::string& base);
// POST the error report object; relied on: success of the call only.
std::string ErrorReportUrl(const std::string& base);
// POST the push document; relied on: an object with "ok" and optionally "queued_actions".
std::string CloudSyncPushUrl(const std::string& base, const std::string& slug);
// Backup vault (base = the built-in maker address, never ZENDRI_API_BASE). Every call is a POST.
// upload: relied on 200-299 with "ok" true, else "error"; status/delete: passed on unchanged;
// download: an object with "backup_base64". encodedId is already percent-encoded.
std::string VaultUploadUrl(const std::string& base, const std::string& slug);
std::string VaultStatusUrl(const std::string& base, const std::string& slug);
std::string VaultDownloadUrl(const std::string& base, const std::string& slug, const std::string& encodedId);
std::string VaultDeleteUrl(const std::string& base, const std::string& slug, const std::string& encodedId);

// --- Desktop facilities: time-out of each call (milliseconds) -------------------------------------
constexpr int kLanAddressTimeoutMs = 3500;
constexpr int kModemSendTimeoutMs = 9000;  // per number
constexpr int kHardwareScanTimeoutMs = 8000;
constexpr int kPrintTimeoutMs = 8000;

}  // namespace orvela::suite
