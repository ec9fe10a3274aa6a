// The maker's cloud vault for backup archives: upload after a run, and the list, restore and
// delete requests of the backup screen. The vault never sees the backup password: every request
// that needs it carries a proof (a SHA-256 over a fixed label, the slug, the account and the
// password) instead. The vault's address is a build setting with a seam for tests.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "backup/BackupReply.h"

namespace orvela {
class TZendriManager;
}

namespace orvela::backup {

extern const char* const kVaultProofLabel;  // 19 ASCII characters ending in "|"

// The base address of the maker's service that hosts the vault (no trailing slash).
std::string VaultBaseUrl();
// Tests point the vault at a fake server; "" restores the built-in address.
void SetVaultBaseUrlForTests(const std::string& url);

// Lower-case hexadecimal SHA-256 of label + slug + "|" + identity + "|" + trimmed password, where
// the identity is the trimmed, lower-cased e-mail or the machine id when the e-mail is empty.
std::string VaultProof(TZendriManager& manager, const std::string& cloudEmail, const std::string& passphrase);

struct UploadResult {
  bool ok = false;
  std::string error;
};
UploadResult CloudUpload(TZendriManager& manager, const std::string& fileName, const std::string& cloudEmail,
                         const std::string& passphrase, const std::string& archive);

BackupReply CloudStatus(TZendriManager& manager, const nlohmann::json& request);
BackupReply CloudRestore(TZendriManager& manager, const nlohmann::json& request);
BackupReply CloudDelete(TZendriManager& manager, const nlohmann::json& request);

}  // namespace orvela::backup
