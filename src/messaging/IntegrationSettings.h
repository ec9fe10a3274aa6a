// The integration settings: one JSON document ("zendri_integrations.json" in the data folder) with
// every setting that connects the program to the outside - payment keys, the bulk-SMS account,
// messaging providers, default SMS channel and printer, the GSM modem, team sync and the
// notification switch. Loaded and saved whole; secrets are sealed at rest (SecretProtection) and
// leave the program only as masks.
//
// Every load-modify-save runs while the settings files are held; callers copy what they need and
// let go before any network or device work. A key missing from the file reads as its default, so
// files written with fewer keys keep working.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::messaging {

using nlohmann::ordered_json;

// The document used when the file is missing or is not a JSON object (never written until a save).
ordered_json DefaultIntegrations(const SuiteContext& context);

// The stored document with its secrets opened (plain text in memory). A sealed secret that cannot
// be opened here reads as "".
ordered_json LoadIntegrations(const SuiteContext& context, const HeldFiles& files);

// Writes the whole document with its secrets sealed; false, with a line in the log, when a secret
// could not be sealed or the file could not be written (nothing is written in clear).
[[nodiscard]] bool SaveIntegrations(const SuiteContext& context, const HeldFiles& files, const ordered_json& settings);

// Defaults of the keys that have one ("KES", "live", "POST_JSON", "mspace", "resend", ...);
// "" for a key without one. "mspaceEndpoint" is the built-in endpoint of the SMS gateway.
std::string IntegrationDefault(const SuiteContext& context, std::string_view key);

// Secret members of the provider configuration objects ("smsProviderConfig", ...).
bool IsProviderSecretMember(std::string_view member);

// The display form of a secret: "" for "", first 5 + "..." + last 4 when longer than 8 characters,
// otherwise "********". The text is trimmed first.
std::string MaskSecret(std::string_view secret);

// The view the interface gets (member "integrations" of the info reply): every setting with its
// default, each secret only as a "...Configured" flag and (except the passkey) its mask.
ordered_json MaskedIntegrations(const SuiteContext& context, const ordered_json& settings);

// Applies a save request to the stored document, by the save endpoint's rules.
void ApplyIntegrationsRequest(const SuiteContext& context, const nlohmann::json& request, ordered_json& settings);

// POST "/api/zendri/integrations".
void HandleSaveIntegrations(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                            ApiReply& reply);

}  // namespace orvela::messaging
