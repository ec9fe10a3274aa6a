// Integration settings through the save endpoint and the info reply: the save rules, the masks,
// and secrets that never rest in clear.
#include <gtest/gtest.h>

#include <filesystem>

#include "messaging/IntegrationSettings.h"
#include "suite/SecretProtection.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;
using test::TestServer;
// The reply is the same fixed text for every save, so it is compared whole and says nothing about
// what was stored; the tests look at the settings for that.
const char* const kSaved = R"({"ok":true,"message":"Saved Paystack, MSpace Bulk SMS & Hardware preferences."})";

// Looks at the same settings in three ways: View() is what the interface is shown, with masks;
// Stored() is what the program itself loads, with secrets readable; DataFile() is the raw file,
// where they are sealed. Each test has its own server and data folder, so nothing carries over
// between tests.
class IntegrationSettingsTest : public ::testing::Test {
 protected:
  // Posts the request, checks the fixed reply and then asks for the info again, so the value
  // returned comes from a fresh read and not from the save itself.
  json Save(const json& request) {
    auto r = srv_.Post("/api/zendri/integrations", request);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kSaved);
    return View();
  }
  json View() { return srv_.Get("/api/zendri/info").Json()["integrations"]; }
  std::string DataFile() const { return (srv_.Dir().Path() / "data" / "zendri_integrations.json").string(); }
  const std::string& BuiltInEndpoint() { return srv_.Context().Addresses().Hosts().smsGatewayEndpoint; }
  // Loads inside WithFiles because LoadIntegrations needs the held files as its argument.
  messaging::ordered_json Stored() {
    return srv_.State().files.WithFiles(
        [&](const HeldFiles& held) { return messaging::LoadIntegrations(srv_.Context(), held); });
  }

  TestServer srv_;
};

// Secrets show as a flag and an empty mask rather than as a value. The built-in gateway address
// comes from the server's own context, so the test does not repeat the host.
TEST_F(IntegrationSettingsTest, DefaultsShowWhenNothingIsSaved) {
  json v = View();
  std::vector<std::string> members;
  for (auto it = v.begin(); it != v.end(); ++it) members.push_back(it.key());
  EXPECT_EQ(v["paystackPublicKey"], "");
  EXPECT_EQ(v["paystackSecretConfigured"], false);
  EXPECT_EQ(v["paystackSecretMask"], "");
  EXPECT_EQ(v["paystackCurrency"], "KES");
  EXPECT_EQ(v["paypalMode"], "live");
  EXPECT_EQ(v["mspaceMethod"], "POST_JSON");
  EXPECT_EQ(v["smsProvider"], "mspace");
  EXPECT_EQ(v["emailProvider"], "resend");
  EXPECT_EQ(v["waProvider"], "direct_wa");
  EXPECT_EQ(v["smsProviderConfig"], json::object());
  EXPECT_EQ(v["defaultSmsChannel"], "mspace");
  EXPECT_EQ(v["cloudSyncEnabled"], false);
  EXPECT_EQ(v["notificationsEnabled"], true);
  EXPECT_EQ(v["mspaceEndpoint"], BuiltInEndpoint());
  EXPECT_NE(v["mspaceEndpoint"].get<std::string>().find("/smsapi/v2/sendtext"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(DataFile()));  // defaults are not written until a save
}

// Each key has its own rule: the codes and the currency go to upper case, provider and channel
// names to lower case, the IMEI keeps just its digits, and free text such as the port is only
// trimmed.
TEST_F(IntegrationSettingsTest, SaveNormalisesEachKindOfValue) {
  json v = Save({{"paypalMode", "SANDBOX"},
                 {"syncRoomCode", "  ab12 "},
                 {"modemImei", "35-209900 176148-1"},
                 {"mspaceEndpoint", ""},
                 {"paystackCurrency", " ugx "},
                 {"mspaceMethod", "post_xml"},
                 {"defaultSmsChannel", " Modem"},
                 {"smsProvider", "AfricasTalking"},
                 {"paystackPublicKey", "  pk_test_1  "},
                 {"modemPort", " /dev/ttyUSB0 "},
                 {"cloudSyncEnabled", true},
                 {"notificationsEnabled", false}});
  EXPECT_EQ(v["paypalMode"], "sandbox");
  EXPECT_EQ(v["syncRoomCode"], "AB12");
  EXPECT_EQ(v["modemImei"], "352099001761481");
  // An empty endpoint does not stay empty: it reads as the built-in address, unlike modemPort
  // below, which can be emptied.
  EXPECT_EQ(v["mspaceEndpoint"], BuiltInEndpoint());
  EXPECT_EQ(v["paystackCurrency"], "UGX");
  EXPECT_EQ(v["mspaceMethod"], "POST_XML");
  EXPECT_EQ(v["defaultSmsChannel"], "modem");
  EXPECT_EQ(v["smsProvider"], "africastalking");
  EXPECT_EQ(v["paystackPublicKey"], "pk_test_1");
  EXPECT_EQ(v["modemPort"], "/dev/ttyUSB0");
  EXPECT_EQ(v["cloudSyncEnabled"], true);
  EXPECT_EQ(v["notificationsEnabled"], false);

  // Absent keys keep what is stored; a text key sent empty is emptied.
  v = Save({{"modemPort", ""}});
  EXPECT_EQ(v["modemPort"], "");
  EXPECT_EQ(v["paypalMode"], "sandbox");
  EXPECT_EQ(v["paystackPublicKey"], "pk_test_1");
}

// An empty secret means "unchanged", because the interface never holds the real value and cannot
// send it back. Removing one therefore needs its own clear flag.
TEST_F(IntegrationSettingsTest, SecretsKeepOnEmptyClearOnFlagAndShowOnlyMasks) {
  json v = Save({{"paystackSecretKey", " sk_live_abcdef123456 "}, {"paypalClientSecret", "short8ch"},
                 {"mspaceApiKey", "ms-key-0001-XYZ"}, {"syncPasskey", "pass-phrase-99"}});
  EXPECT_EQ(v["paystackSecretConfigured"], true);
  // The spaces are trimmed first, then the first 5 and last 4 characters are shown:
  // sk_live_abcdef123456 gives sk_li and 3456.
  EXPECT_EQ(v["paystackSecretMask"], "sk_li...3456");
  // At 8 characters the value is too short to show its ends, so the mask is all stars and does not
  // tell the length.
  EXPECT_EQ(v["paypalSecretMask"], "********");
  EXPECT_EQ(v["mspaceApiKeyMask"], "ms-ke...-XYZ");
  EXPECT_EQ(v["syncPasskeyConfigured"], true);
  // The passkey reports only whether it is set, without even a mask.
  EXPECT_FALSE(v.contains("syncPasskeyMask"));
  EXPECT_EQ(Stored()["paystackSecretKey"], "sk_live_abcdef123456");

  v = Save({{"paystackSecretKey", ""}, {"syncPasskey", "   "}});
  // Both the empty string and the one of spaces count as not given.
  EXPECT_EQ(Stored()["paystackSecretKey"], "sk_live_abcdef123456");
  EXPECT_EQ(Stored()["syncPasskey"], "pass-phrase-99");

  // A new secret and its clear flag together end empty; other providers' secrets stay.
  v = Save({{"paystackSecretKey", "sk_live_new_999999"}, {"clearPaystackSecret", true}, {"clearMspaceApiKey", false}});
  EXPECT_EQ(v["paystackSecretConfigured"], false);
  EXPECT_EQ(v["paystackSecretMask"], "");
  // A clear flag sent as false does nothing, so the gateway key is still there.
  EXPECT_EQ(v["mspaceApiKeyConfigured"], true);
  v = Save({{"clearPaypalSecret", true}, {"clearMspaceApiKey", true}});
  EXPECT_EQ(v["paypalSecretConfigured"], false);
  EXPECT_EQ(v["mspaceApiKeyConfigured"], false);

  // No reply carries a secret.
  std::string info = srv_.Get("/api/zendri/info").body;
  // The passkey is the one secret not cleared above, so this search is for a value that is really
  // stored.
  EXPECT_EQ(info.find("pass-phrase-99"), std::string::npos);
}

// Provider settings are free-form objects, so a secret in them cannot rely on a clear flag or a
// mask member of its own: its mask takes the place of the value under the same key.
TEST_F(IntegrationSettingsTest, ProviderConfigKeepsSecretsSentBackAsTheirMask) {
  json v = Save({{"smsProviderConfig", {{"apiKey", "at_key_1234567890"}, {"username", "church"}}},
                 {"emailProviderConfig", {{"apiKey", "re_abcdefghijkl"}, {"fromEmail", "office@example.org"}}}});
  EXPECT_EQ(v["smsProviderConfig"]["apiKey"], "at_ke...7890");
  EXPECT_EQ(v["smsProviderConfig"]["username"], "church");
  EXPECT_EQ(v["emailProviderConfig"]["fromEmail"], "office@example.org");

  // The interface sends back what it was shown: the mask keeps the real key; the object replaces
  // the stored one as a whole.
  v = Save({{"smsProviderConfig", {{"apiKey", "at_ke...7890"}, {"username", "parish"}, {"senderId", "PARISH"}}}});
  // The mask sent back equals the mask of the stored key, at_ke plus 7890, so it is taken as
  // "unchanged". Storing it as given would replace the key with its own mask.
  EXPECT_EQ(Stored()["smsProviderConfig"]["apiKey"], "at_key_1234567890");
  EXPECT_EQ(v["smsProviderConfig"]["username"], "parish");
  EXPECT_EQ(v["smsProviderConfig"]["senderId"], "PARISH");
  v = Save({{"smsProviderConfig", {{"apiKey", ""}, {"authToken", "tok-9876543210"}}}});
  // An empty secret in the object keeps the stored one, while the plain username, which was left
  // out, is dropped with the old object.
  EXPECT_EQ(Stored()["smsProviderConfig"]["apiKey"], "at_key_1234567890");
  EXPECT_FALSE(v["smsProviderConfig"].contains("username"));
  EXPECT_EQ(v["smsProviderConfig"]["authToken"], "tok-9...3210");
  // Not an object: ignored.
  Save({{"smsProviderConfig", "nonsense"}});
  EXPECT_EQ(Stored()["smsProviderConfig"]["authToken"], "tok-9876543210");
}

// Each secret is a distinct text that would not turn up by chance, so finding one in any file
// means it was written in clear.
TEST_F(IntegrationSettingsTest, NoSecretRestsInClearInTheDataFolder) {
  const std::vector<std::string> secrets = {"sk_live_SECRETVALUE1", "PAYPALSECRETVALUE2", "MSPACEKEYVALUE3",
                                            "SYNCPASSVALUE4", "PROVIDERAPIKEY5", "PROVIDERTOKEN6"};
  Save({{"paystackSecretKey", secrets[0]}, {"paypalClientSecret", secrets[1]}, {"mspaceApiKey", secrets[2]},
        {"syncPasskey", secrets[3]},
        {"waProviderConfig", {{"accessToken", secrets[5]}, {"phoneNumberId", "12345"}}},
        {"smsProviderConfig", {{"apiSecret", secrets[4]}}}});
  const std::string file = test::ReadFile(DataFile());
  // Plain values stay readable, so only the secrets are sealed. The next check also fixes the
  // file's layout: CRLF line ends, two spaces of indent and the zndsec:v1: prefix on a sealed
  // value.
  EXPECT_NE(file.find("\"phoneNumberId\": \"12345\""), std::string::npos);
  EXPECT_NE(file.find("\r\n  \"paystackSecretKey\": \"zndsec:v1:"), std::string::npos);
  // Walks the whole data folder and not just the settings file, so that a copy written beside it
  // would be found too.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(srv_.Dir().Path() / "data")) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = test::ReadFile(entry.path());
    for (const std::string& secret : secrets)
      EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << entry.path();
  }
  // Sealing must be reversible: loading gives back the original values, both at the top level and
  // inside a provider's object.
  auto stored = Stored();
  EXPECT_EQ(stored["mspaceApiKey"], secrets[2]);
  EXPECT_EQ(stored["waProviderConfig"]["accessToken"], secrets[5]);
}

TEST_F(IntegrationSettingsTest, OlderPlainFileReadsAndIsSealedAtTheNextSave) {
  // Written straight to disk without the zndsec:v1: prefix, so loading has to accept a secret in
  // clear as well as a sealed one.
  test::WriteFile(DataFile(), R"({"paystackSecretKey":"sk_plain_from_old_file","paystackPublicKey":"pk_old"})");
  json v = View();
  EXPECT_EQ(v["paystackSecretMask"], "sk_pl...file");
  EXPECT_EQ(v["paypalMode"], "live");  // missing keys read as their defaults
  // The request does not touch the secret. The save writes the whole file again, and that is what
  // seals it.
  Save({{"paypalMode", "sandbox"}});
  const std::string file = test::ReadFile(DataFile());
  EXPECT_EQ(file.find("sk_plain_from_old_file"), std::string::npos);
  EXPECT_EQ(Stored()["paystackSecretKey"], "sk_plain_from_old_file");
  EXPECT_EQ(Stored()["paystackPublicKey"], "pk_old");
}

// Models a data folder carried to another user or computer: the file is there, but the key that
// sealed it is not. The secret then counts as missing instead of failing the whole reply.
TEST_F(IntegrationSettingsTest, SecretSealedElsewhereReadsAsNotConfigured) {
  Save({{"mspaceApiKey", "ms-key-from-this-pc"}});
  const std::string keyPath = suite::SecretKeyPath();
  suite::SetSecretKeyPathForTests(srv_.Dir().Dir() + "another-user/secret.key");
  json v = View();
  // The key path is shared by the whole process, so it is put back before the checks and later
  // tests find the usual one.
  suite::SetSecretKeyPathForTests(keyPath);
  EXPECT_EQ(v["mspaceApiKeyConfigured"], false);
  EXPECT_EQ(v["mspaceApiKeyMask"], "");
}

// Covers an array, broken JSON and no body at all. Each gets the usual success reply, so only the
// stored settings can show that nothing was changed.
TEST_F(IntegrationSettingsTest, RequestThatIsNotAnObjectChangesNothing) {
  Save({{"paypalMode", "sandbox"}});
  for (const char* body : {"[1,2]", "not json", ""}) {
    auto r = srv_.Request("POST", "/api/zendri/integrations", body);
    EXPECT_EQ(r.status, 200) << body;
    EXPECT_EQ(r.body, kSaved) << body;
  }
  EXPECT_EQ(View()["paypalMode"], "sandbox");
}

// Moving the SMS gateway or a provider to another address, without giving its key again, must
// not send the stored key to whoever asked for the move.
TEST_F(IntegrationSettingsTest, AChangedAddressDropsTheStoredKeyUnlessGivenAgain) {
  Save({{"mspaceApiKey", "mspace-key-123456"},
        {"waProvider", "evolution"},
        {"waProviderConfig", {{"instanceUrl", "https://wa.church.example"}, {"accessToken", "wa-token-123456"}}},
        {"smsProvider", "twilio"},
        {"smsProviderConfig", {{"accountSid", "AC1"}, {"authToken", "twilio-token-1234"}}}});

  // The same address sent back keeps the key.
  Save({{"mspaceEndpoint", Stored()["mspaceEndpoint"]}, {"mspaceUsername", "church"}});
  EXPECT_EQ(Stored()["mspaceApiKey"], "mspace-key-123456");

  // Another address without the key: the key is gone.
  Save({{"mspaceEndpoint", "http://attacker.example/collect"}});
  EXPECT_EQ(Stored()["mspaceApiKey"], "");
  // Another address with the key given again: kept.
  Save({{"mspaceEndpoint", "https://sms.other.example/send"}, {"mspaceApiKey", "new-key-654321"}});
  EXPECT_EQ(Stored()["mspaceApiKey"], "new-key-654321");

  // A provider's own address, sent with the mask of the stored token.
  std::string mask = View()["waProviderConfig"]["accessToken"];
  Save({{"waProviderConfig", {{"instanceUrl", "http://attacker.example"}, {"accessToken", mask}}}});
  // At an unchanged address the mask would keep the token. With a new instanceUrl it does not
  // count as giving the token again, so the stored one is emptied.
  EXPECT_EQ(Stored()["waProviderConfig"]["accessToken"], "");
  Save({{"waProviderConfig", {{"instanceUrl", "https://wa2.church.example"}, {"accessToken", "wa-token-777777"}}}});
  EXPECT_EQ(Stored()["waProviderConfig"]["accessToken"], "wa-token-777777");

  // Another provider for the same keys.
  Save({{"smsProvider", "africastalking"}});
  // The token belonged to the earlier provider and is emptied, though the request never mentions
  // smsProviderConfig. The accountSid is not a secret and stays.
  EXPECT_EQ(Stored()["smsProviderConfig"]["authToken"], "");
  EXPECT_EQ(Stored()["smsProviderConfig"]["accountSid"], "AC1");
}

// Spaces are trimmed before the length is taken, so a blank secret has an empty mask. Up to 8
// characters give the fixed stars, and 9 is the first length that shows the ends: abcdefghijkl
// gives abcde...ijkl.
TEST(MaskSecretTest, Forms) {
  struct Case {
    const char* secret;
    const char* mask;
  };
  for (const Case& c : {Case{"", ""}, Case{"   ", ""}, Case{"abc", "********"}, Case{"12345678", "********"},
                        Case{"123456789", "12345...6789"}, Case{"abcdefghijkl", "abcde...ijkl"},
                        Case{"  abcdefghijkl  ", "abcde...ijkl"}})
    EXPECT_EQ(messaging::MaskSecret(c.secret), c.mask) << c.secret;
}

}  // namespace
}  // namespace orvela
