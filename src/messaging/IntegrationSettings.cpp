/*
 * Loads, changes, masks and saves the integration settings, a JSON object whose secrets are sealed
 * in the file and plain in memory. A save request loads the stored object, lays the request's
 * members over it, drops keys whose provider has moved, then seals and writes the result.
 * MaskedIntegrations gives the view that shows secrets only as masks. The secret name lists at the
 * top steer sealing, merging, dropping and masking, so a new secret starts there.
 */
#include "messaging/IntegrationSettings.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "suite/SecretProtection.h"

namespace orvela::messaging {

namespace {

using nlohmann::json;

// Sealing and unsealing go by this list: a top-level secret missing from it would be written to
// the file as plain text. The request and the masked view name their secrets separately, so a new
// one must be added there too.
const char* const kTopSecrets[] = {"paystackSecretKey", "paypalClientSecret", "mspaceApiKey", "syncPasskey"};
const char* const kProviderConfigs[] = {"smsProviderConfig", "emailProviderConfig", "waProviderConfig"};
// Shared by all three provider configurations. A member not named here is stored as sent and
// appears unmasked in the masked view.
const char* const kProviderSecrets[] = {"apiKey", "apiSecret", "authToken", "accessToken"};

// Applies fn to every secret string of the document: the four top-level ones and the secret
// members of the provider configuration objects. fn returns false to stop.
template <class Fn>
bool ForEachSecret(ordered_json& settings, Fn&& fn) {
  for (const char* key : kTopSecrets) {
    auto it = settings.find(key);
    // A missing or non-string member is passed over. fn gets the value itself and may replace it;
    // once it returns false, the secrets after it are left untouched.
    if (it != settings.end() && it->is_string() && !fn(*it)) return false;
  }
  for (const char* config : kProviderConfigs) {
    auto it = settings.find(config);
    if (it == settings.end() || !it->is_object()) continue;
    for (const char* member : kProviderSecrets) {
      auto m = it->find(member);
      if (m != it->end() && m->is_string() && !fn(*m)) return false;
    }
  }
  return true;
}

bool Has(const json& request, const char* key) { return request.contains(key); }

// A provider configuration object from the request replaces the stored one; a secret member sent
// empty, or sent back as the mask the interface was shown, keeps the stored secret.
ordered_json MergeProviderConfig(const json& incoming, const ordered_json* stored) {
  ordered_json merged = ordered_json::object();
  // The request is json and the settings are ordered_json, so each value crosses over as text. The
  // result starts empty: a stored member that the request's object leaves out is gone, secrets
  // included.
  for (auto it = incoming.begin(); it != incoming.end(); ++it) merged[it.key()] = ordered_json::parse(it->dump());
  for (const char* member : kProviderSecrets) {
    auto in = merged.find(member);
    if (in == merged.end() || !in->is_string() || !stored || !stored->is_object()) continue;
    auto old = stored->find(member);
    if (old == stored->end() || !old->is_string()) continue;
    const std::string sent = in->get<std::string>();
    // With "abcdefghijkl" stored, an incoming "abcde...ijkl" is its mask and the stored key stays;
    // without this the mask itself would be saved as the key.
    if (Trim(sent).empty() || sent == MaskSecret(old->get<std::string>())) *in = *old;
  }
  return merged;
}

// Each kind of provider: the member naming the provider and its configuration object.
struct ProviderKind {
  const char* provider;
  const char* config;
};
constexpr ProviderKind kProviderKinds[] = {
    {"smsProvider", "smsProviderConfig"}, {"emailProvider", "emailProviderConfig"}, {"waProvider", "waProviderConfig"}};

// Returns a reference, so the empty object is static to outlive the call. The other result points
// into settings and lasts only while that member stays in place.
const ordered_json& ObjectMember(const ordered_json& settings, const char* key) {
  static const ordered_json empty = ordered_json::object();
  auto it = settings.find(key);
  return it != settings.end() && it->is_object() ? *it : empty;
}

// True when the request gives the secret anew: a value that is neither blank nor the mask the
// interface was shown for the stored one.
bool GivesSecretAgain(const json& sent, const char* member, const ordered_json& stored) {
  std::string value = Trim(TextMember(sent, member));
  // With nothing stored the mask is empty too, so any value that is not blank counts as given.
  return !value.empty() && value != MaskSecret(TextMember(stored, member));
}

// A key goes only where it was given for: when a request moves a provider to another address (or
// to another provider) and does not give the key again, the stored key is dropped rather than
// sent to whoever the new address belongs to.
void DropKeysOfMovedProviders(const SuiteContext& context, const json& request, const ordered_json& before,
                              ordered_json& settings) {
  // The default stands in for a missing address, so going from no address to the default one spelt
  // out is not a move.
  auto endpoint = [&](const ordered_json& s) {
    return Trim(TextMember(s, "mspaceEndpoint", IntegrationDefault(context, "mspaceEndpoint")));
  };
  // The mask does not count as giving the key again, so a changed address sent with the mask also
  // empties the key.
  if (endpoint(settings) != endpoint(before) && !GivesSecretAgain(request, "mspaceApiKey", before))
    settings["mspaceApiKey"] = "";
  for (const ProviderKind& kind : kProviderKinds) {
    auto provider = [&](const ordered_json& s) { return TextMember(s, kind.provider, IntegrationDefault(context, kind.provider)); };
    const ordered_json& oldConfig = ObjectMember(before, kind.config);
    auto now = settings.find(kind.config);
    if (now == settings.end() || !now->is_object()) continue;
    // Either change is enough: another provider name, or another instanceUrl in the configuration,
    // blanks at both ends aside.
    bool moved = provider(settings) != provider(before) ||
                 Trim(TextMember(*now, "instanceUrl")) != Trim(TextMember(oldConfig, "instanceUrl"));
    if (!moved) continue;
    const json* sent = FindMember(request, kind.config);
    for (const char* member : kProviderSecrets) {
      if (!now->contains(member)) continue;
      // MergeProviderConfig may just have put the stored key back in place of a mask or an empty
      // value; after a move this empties it. If the request changes smsProvider but sends no
      // smsProviderConfig, sent is null and every secret member present is emptied.
      if (!sent || !GivesSecretAgain(*sent, member, oldConfig)) (*now)[member] = "";
    }
  }
}

ordered_json MaskedProviderConfig(const ordered_json& settings, const char* key) {
  auto it = settings.find(key);
  if (it == settings.end() || !it->is_object()) return ordered_json::object();
  // The masks go into a copy, so the settings keep their real secrets. A secret that is not a
  // string is masked from its JSON text: the number 12345 becomes eight asterisks.
  ordered_json copy = *it;
  for (const char* member : kProviderSecrets) {
    auto m = copy.find(member);
    if (m == copy.end()) continue;
    *m = MaskSecret(m->is_string() ? m->get<std::string>() : m->dump());
  }
  return copy;
}

}  // namespace

// The fallback for settings that lack a member; a key with no default gives an empty string. The
// endpoint is handled apart because it comes from the context and not from a constant.
std::string IntegrationDefault(const SuiteContext& context, std::string_view key) {
  static const std::pair<const char*, const char*> defaults[] = {
      {"paystackCurrency", "KES"},  {"paypalMode", "live"},     {"mspaceMethod", "POST_JSON"},
      {"defaultSmsChannel", "mspace"}, {"smsProvider", "mspace"}, {"emailProvider", "resend"},
      {"waProvider", "direct_wa"},
  };
  if (key == "mspaceEndpoint") return context.Addresses().Hosts().smsGatewayEndpoint;
  for (const auto& [name, value] : defaults)
    if (key == name) return value;
  return {};
}

// The starting settings when the file holds no JSON object. The values repeated in
// IntegrationDefault must stay equal to these, or a missing member would read differently from a
// fresh one. The three provider names are not set here and come from IntegrationDefault when read.
ordered_json DefaultIntegrations(const SuiteContext& context) {
  ordered_json d = ordered_json::object();
  d["paystackPublicKey"] = "";
  d["paystackSecretKey"] = "";
  d["paystackCurrency"] = "KES";
  d["paypalClientId"] = "";
  d["paypalClientSecret"] = "";
  d["paypalMode"] = "live";
  d["mspaceEndpoint"] = context.Addresses().Hosts().smsGatewayEndpoint;
  d["mspaceApiKey"] = "";
  d["mspaceUsername"] = "";
  d["mspaceSenderId"] = "";
  d["mspaceMethod"] = "POST_JSON";
  d["defaultSmsChannel"] = "mspace";
  d["defaultPrinter"] = "";
  d["modemPort"] = "";
  d["modemImei"] = "";
  d["modemModel"] = "";
  d["simNetwork"] = "";
  d["syncRoomCode"] = "";
  d["syncPasskey"] = "";
  d["cloudSyncEnabled"] = false;
  d["lastCloudSyncAt"] = "";
  d["notificationsEnabled"] = true;
  return d;
}

ordered_json LoadIntegrations(const SuiteContext& context, const HeldFiles& files) {
  ordered_json settings = files.Load(context.IntegrationsFile(), nullptr);
  // Only a result that is no object is replaced by the defaults. An object lacking some members is
  // returned as it is, which is why readers pass IntegrationDefault as the fallback.
  if (!settings.is_object()) return DefaultIntegrations(context);
  ForEachSecret(settings, [](ordered_json& value) {
    value = suite::UnprotectSecret(value.get<std::string>());
    return true;
  });
  return settings;
}

bool SaveIntegrations(const SuiteContext& context, const HeldFiles& files, const ordered_json& settings) {
  // Sealing works on a copy, so the caller's settings stay plain.
  ordered_json sealed = settings;
  bool allSealed = ForEachSecret(sealed, [](ordered_json& value) {
    auto protectedText = suite::ProtectSecret(value.get<std::string>());
    // One secret that cannot be sealed stops the whole save before anything is written, so no
    // plain secret reaches the file in its place.
    if (!protectedText) return false;
    value = *protectedText;
    return true;
  });
  if (!allSealed) {
    log::Error("The integration settings were not saved: a secret could not be sealed.");
    return false;
  }
  return files.Save(context.IntegrationsFile(), sealed);
}

bool IsProviderSecretMember(std::string_view member) {
  // The match is exact, letter case included: "apiKey" is a secret member, "apikey" is not.
  for (const char* name : kProviderSecrets)
    if (member == name) return true;
  return false;
}

// Twelve characters "abcdefghijkl" show as "abcde...ijkl"; one to eight characters show as eight
// asterisks, which hides their number. MergeProviderConfig and GivesSecretAgain compute the mask
// again to recognise one sent back, so the same secret must always give the same mask.
std::string MaskSecret(std::string_view secret) {
  std::string s = Trim(secret);
  if (s.empty()) return {};
  if (s.size() > 8) return s.substr(0, 5) + "..." + s.substr(s.size() - 4);
  return "********";
}

// Members the request leaves out keep their stored value. The settings are changed in memory only;
// the caller saves them.
void ApplyIntegrationsRequest(const SuiteContext& context, const json& request, ordered_json& settings) {
  if (!request.is_object()) return;
  // Taken before any change, because the check for moved providers at the end compares old with
  // new.
  const ordered_json before = settings;
  auto plain = [&](const char* key) {
    if (Has(request, key)) settings[key] = Trim(TextMember(request, key));
  };
  auto secret = [&](const char* key) {
    if (!Has(request, key)) return;
    std::string value = Trim(TextMember(request, key));
    if (!value.empty()) settings[key] = value;  // an empty value keeps the stored secret
  };
  auto clearFlag = [&](const char* flag, const char* key) {
    // An empty value keeps the stored secret, so a request that wants it removed sets this flag.
    if (BoolMember(request, flag, false)) settings[key] = "";
  };
  auto upper = [&](const char* key, const std::string& def) {
    if (Has(request, key)) settings[key] = AsciiUpper(Trim(TextMember(request, key, def)));
  };
  auto lower = [&](const char* key, const std::string& def) {
    if (Has(request, key)) settings[key] = AsciiLower(Trim(TextMember(request, key, def)));
  };
  auto flag = [&](const char* key, bool def) {
    if (Has(request, key)) settings[key] = BoolMember(request, key, def);
  };
  auto providerConfig = [&](const char* key) {
    auto it = request.find(key);
    if (it == request.end() || !it->is_object()) return;
    auto stored = settings.find(key);
    // The merge reads the stored object and returns a new one before the assignment replaces it.
    settings[key] = MergeProviderConfig(*it, stored == settings.end() ? nullptr : &*stored);
  };

  plain("paystackPublicKey");
  secret("paystackSecretKey");
  // Runs after the secret is taken, so the flag wins when a request sends both a new value and the
  // flag.
  clearFlag("clearPaystackSecret", "paystackSecretKey");
  upper("paystackCurrency", "KES");
  plain("paypalClientId");
  secret("paypalClientSecret");
  clearFlag("clearPaypalSecret", "paypalClientSecret");
  lower("paypalMode", "live");
  if (Has(request, "mspaceEndpoint")) {
    std::string endpoint = Trim(TextMember(request, "mspaceEndpoint"));
    // An empty address goes back to the default gateway, so clearing the field restores it.
    settings["mspaceEndpoint"] = endpoint.empty() ? context.Addresses().Hosts().smsGatewayEndpoint : endpoint;
  }
  secret("mspaceApiKey");
  clearFlag("clearMspaceApiKey", "mspaceApiKey");
  plain("mspaceUsername");
  plain("mspaceSenderId");
  upper("mspaceMethod", "POST_JSON");
  lower("smsProvider", "mspace");
  providerConfig("smsProviderConfig");
  lower("emailProvider", "resend");
  providerConfig("emailProviderConfig");
  lower("waProvider", "direct_wa");
  providerConfig("waProviderConfig");
  lower("defaultSmsChannel", "mspace");
  plain("defaultPrinter");
  plain("modemPort");
  if (Has(request, "modemImei")) settings["modemImei"] = DigitsOnly(TextMember(request, "modemImei"));
  plain("modemModel");
  plain("simNetwork");
  upper("syncRoomCode", "");
  secret("syncPasskey");
  // lastCloudSyncAt is not taken from the request, so a save leaves the stored time alone.
  flag("cloudSyncEnabled", false);
  flag("notificationsEnabled", true);
  // Must come last: it needs the final providers, addresses and merged keys, and an earlier call
  // would miss changes made after it.
  DropKeysOfMovedProviders(context, request, before, settings);
}

ordered_json MaskedIntegrations(const SuiteContext& context, const ordered_json& s) {
  // Text members are read through this, so a setting missing from the file shows its default. It
  // returns secrets in plain, so for those its result must pass through configured or MaskSecret.
  auto text = [&](const char* key) { return TextMember(s, key, IntegrationDefault(context, key)); };
  auto configured = [&](const char* key) { return !Trim(text(key)).empty(); };
  ordered_json v = ordered_json::object();
  v["paystackPublicKey"] = text("paystackPublicKey");
  v["paystackSecretConfigured"] = configured("paystackSecretKey");
  v["paystackSecretMask"] = MaskSecret(text("paystackSecretKey"));
  v["paystackCurrency"] = text("paystackCurrency");
  v["paypalClientId"] = text("paypalClientId");
  v["paypalSecretConfigured"] = configured("paypalClientSecret");
  v["paypalSecretMask"] = MaskSecret(text("paypalClientSecret"));
  v["paypalMode"] = text("paypalMode");
  v["mspaceEndpoint"] = text("mspaceEndpoint");
  v["mspaceApiKeyConfigured"] = configured("mspaceApiKey");
  v["mspaceApiKeyMask"] = MaskSecret(text("mspaceApiKey"));
  v["mspaceUsername"] = text("mspaceUsername");
  v["mspaceSenderId"] = text("mspaceSenderId");
  v["mspaceMethod"] = text("mspaceMethod");
  v["smsProvider"] = text("smsProvider");
  v["smsProviderConfig"] = MaskedProviderConfig(s, "smsProviderConfig");
  v["emailProvider"] = text("emailProvider");
  v["emailProviderConfig"] = MaskedProviderConfig(s, "emailProviderConfig");
  v["waProvider"] = text("waProvider");
  v["waProviderConfig"] = MaskedProviderConfig(s, "waProviderConfig");
  // These are copied out unmasked, so a secret must not join this list.
  for (const char* key : {"defaultSmsChannel", "defaultPrinter", "modemPort", "modemImei", "modemModel", "simNetwork",
                          "syncRoomCode"})
    v[key] = text(key);
  v["syncPasskeyConfigured"] = configured("syncPasskey");
  v["cloudSyncEnabled"] = BoolMember(s, "cloudSyncEnabled", false);
  v["lastCloudSyncAt"] = text("lastCloudSyncAt");
  v["notificationsEnabled"] = BoolMember(s, "notificationsEnabled", true);
  return v;
}

void HandleSaveIntegrations(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                            ApiReply& reply) {
  // Loading, changing and saving share one WithFiles call and the same held files, so the request
  // is applied to the settings just read. The result is false when a secret could not be sealed or
  // the file could not be saved.
  bool saved = files.WithFiles([&](const HeldFiles& held) {
    ordered_json settings = LoadIntegrations(context, held);
    ApplyIntegrationsRequest(context, request.object, settings);
    return SaveIntegrations(context, held, settings);
  });
  if (!saved) {
    ErrorReply(reply, "The integration settings could not be saved.", 500);
    return;
  }
  ordered_json body;
  body["ok"] = true;
  body["message"] = "Saved Paystack, MSpace Bulk SMS & Hardware preferences.";
  JsonReply(reply, body);
}

}  // namespace orvela::messaging
