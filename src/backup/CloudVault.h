// The maker's cloud vault for backup archives: upload after a run, and the list, restore and
// delete requests of the backup screen. The vault never sees the backup password: every request
// that needs it carries a proof (a SHA-256 over a fixed label, the slug, the account and the
// password) instead. The vault's address comes from the context (OutsideAddresses::VaultBaseUrl).
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "backup/BackupReply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::backup {

extern const char* const kVaultProofLabel;  // 19 ASCII characters ending in "|"

// Lower-case hexadecimal SHA-256 of label + slug + "|" + identity + "|" + trimmed password, where
// the identity is the trimmed, lower-cased e-mail or the machine id when the e-mail is empty.
std::string VaultProof(const SuiteContext& context, const std::string& cloudEmail, const std::string& passphrase);

// Ok when the vault took the archive; otherwise the sentence saying why not.
[[nodiscard]] Result CloudUpload(const SuiteContext& context, const std::string& fileName,
                                 const std::string& cloudEmail, const std::string& passphrase,
                                 const std::string& archive);

BackupReply CloudStatus(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request);
BackupReply CloudRestore(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request);
BackupReply CloudDelete(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request);

}  // namespace orvela::backup
