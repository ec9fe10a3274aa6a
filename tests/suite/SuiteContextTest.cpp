// The suite context: identity, folders and the outside addresses with their overrides; and how a
// suite request reads its query.
#include <gtest/gtest.h>

#include <regex>

#include "base/Codec.h"
#include "base/Text.h"
#include "platform/Platform.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

using test::ScopedEnv;
// Checks how OutsideAddresses picks a service address from environment variables, stored settings
// and the OutsideHosts it was built with, what SuiteContext derives from its slug and folder, and
// how SuiteRequest reads a raw query. Addresses are compared as text, so no test here sends a
// request. The ScopedEnv guards come before the lookups they affect, because a variable left set
// in the shell would otherwise change the expected address.
const char* const kAppName = "OrvelaVinto \u2014 Church Giving & Harambee Suite";

// Loopback addresses that are only compared as text. The SMS endpoint has a full path of its own,
// so a test can tell this built-in value from one taken from settings or the environment.
suite::OutsideHosts FakeHosts() {
  return {"http://127.0.0.1:9", "http://127.0.0.1:9/smsapi/v2/sendtext", "help@example.org", {}, "payer@example.org"};
}

TEST(OutsideAddresses, BuiltInVaultIsTheMakersServiceAndTheApiOverrideNeverReachesIt) {
  ScopedEnv seam("ORVELA_TEST_PROVIDER_BASE", nullptr);
  // The trailing slash is deliberate: ApiBaseUrl must return this without it, so that a path can
  // be appended without doubling the slash.
  ScopedEnv api("ZENDRI_API_BASE", "http://127.0.0.1:7000/");
  const suite::OutsideHosts builtIn = suite::OutsideHosts::BuiltIn();
  suite::OutsideAddresses addresses(builtIn);
  EXPECT_FALSE(builtIn.makerServiceBase.empty());
  EXPECT_EQ(addresses.VaultBaseUrl(), builtIn.makerServiceBase);
  EXPECT_EQ(addresses.ApiBaseUrl(), "http://127.0.0.1:7000");
  for (const char* tag : {"twilio", "africastalking", "resend", "meta", suite::kPaystack, suite::kPayPal})
    EXPECT_TRUE(StartsWith(addresses.ProviderBaseUrl(tag), "https://")) << tag;
  // An unknown tag gives an empty string, not a default host, so callers have to handle an empty
  // base.
  EXPECT_EQ(addresses.ProviderBaseUrl("no-such-provider"), "");
}

TEST(OutsideAddresses, TestSeamMovesTheVaultAndEveryProviderUnderOneLocalAddress) {
  ScopedEnv api("ZENDRI_API_BASE", nullptr);
  ScopedEnv seam("ORVELA_TEST_PROVIDER_BASE", " http://127.0.0.1:6000/ ");
  const suite::OutsideHosts builtIn = suite::OutsideHosts::BuiltIn();
  suite::OutsideAddresses addresses(builtIn);
  EXPECT_EQ(addresses.VaultBaseUrl(), "http://127.0.0.1:6000/vault");
  struct Case {
    const char* tag;
    const char* base;
  };
  for (const Case& c : {Case{"twilio", "http://127.0.0.1:6000/twilio"},
                        Case{"africastalking-sandbox", "http://127.0.0.1:6000/africastalking-sandbox"},
                        Case{suite::kPaystack, "http://127.0.0.1:6000/paystack"},
                        Case{suite::kPayPal, "http://127.0.0.1:6000/paypal"}})
    EXPECT_EQ(addresses.ProviderBaseUrl(c.tag), c.base);
  // The maker's service keeps its own override and is not moved by the seam.
  EXPECT_EQ(addresses.ApiBaseUrl(), builtIn.makerServiceBase);
}

TEST(OutsideAddresses, AllAtPutsEveryServiceUnderOneBase) {
  ScopedEnv seam("ORVELA_TEST_PROVIDER_BASE", nullptr);
  ScopedEnv api("ZENDRI_API_BASE", nullptr);
  ScopedEnv sms("ZENDRI_MSPACE_URL", nullptr);
  suite::OutsideHosts hosts = suite::OutsideHosts::AllAt("http://127.0.0.1:9/");
  // Guards the loop below, which would pass without checking anything if the map were empty.
  ASSERT_EQ(hosts.providerBases.size(), suite::OutsideHosts::BuiltIn().providerBases.size());
  for (const auto& [tag, base] : hosts.providerBases) EXPECT_EQ(base, "http://127.0.0.1:9/" + tag);
  suite::OutsideAddresses addresses(hosts);
  EXPECT_EQ(addresses.ApiBaseUrl(), "http://127.0.0.1:9");
  // AllAt gives the vault the bare base, while the test seam above adds /vault to it.
  EXPECT_EQ(addresses.VaultBaseUrl(), "http://127.0.0.1:9");
  EXPECT_EQ(addresses.MspaceEndpointUrl(nullptr), "http://127.0.0.1:9/smsapi/v2/sendtext");
}

TEST(SuiteContextTest, SmsEndpointPrefersEnvironmentThenSettingsThenBuiltIn) {
  test::TempDir dir;
  // The slug is given with capitals and a trailing space to show that it is trimmed and put in
  // lower case.
  SuiteContext context("Orvela-Vinto ", kAppName, dir.Dir(), 18945, FakeHosts());
  EXPECT_EQ(context.Slug(), "orvela-vinto");
  const suite::OutsideAddresses& addresses = context.Addresses();
  nlohmann::ordered_json settings = {{"mspaceEndpoint", " https://sms.example.org/send/ "}};
  // A setting of spaces alone counts as not set and falls through to the built-in endpoint.
  nlohmann::ordered_json blank = {{"mspaceEndpoint", "  "}};
  {
    ScopedEnv env("ZENDRI_MSPACE_URL", nullptr);
    EXPECT_EQ(addresses.MspaceEndpointUrl(&settings), "https://sms.example.org/send");
    EXPECT_EQ(addresses.MspaceEndpointUrl(&blank), "http://127.0.0.1:9/smsapi/v2/sendtext");
    EXPECT_EQ(addresses.MspaceEndpointUrl(nullptr), "http://127.0.0.1:9/smsapi/v2/sendtext");
  }
  // The same addresses object now gives another answer, so the variable is read at each call and
  // not kept from construction. A trailing backslash is stripped just like a slash.
  ScopedEnv env("ZENDRI_MSPACE_URL", "http://127.0.0.1:5000/smsapi/v2/sendtext\\");
  EXPECT_EQ(addresses.MspaceEndpointUrl(&settings), "http://127.0.0.1:5000/smsapi/v2/sendtext");
}

TEST(SuiteContextTest, MachineIdFollowsTheProgramFolder) {
  test::TempDir one;
  test::TempDir two;
  SuiteContext a("orvela-vinto", kAppName, one.Dir(), 18945);
  // Only the port differs from the first context, so equal ids show that the port plays no part in
  // them.
  SuiteContext again("orvela-vinto", kAppName, one.Dir(), 18946);
  SuiteContext b("orvela-vinto", kAppName, two.Dir(), 18945);
  EXPECT_EQ(a.MachineId(), again.MachineId());
  EXPECT_NE(a.MachineId(), b.MachineId());
  EXPECT_EQ(a.MachineId().size(), 16u);
  // The folders the suite writes into exist from the start.
  for (const char* folder : {"data", "updates", "backups"}) EXPECT_TRUE(std::filesystem::is_directory(one.Path() / folder));
}

TEST(SuiteContextTest, LanAddressIsAPrivateAddressOrLoopback) {
  test::TempDir dir;
  SuiteContext context("orvela-vinto", kAppName, dir.Dir(), 18945);
  // The expected value comes from the same platform call, so the test holds on a machine with or
  // without a network.
  const std::string found = platform::FirstLanIPv4();
  EXPECT_EQ(context.LanAddress(), found.empty() ? "127.0.0.1" : found);
  EXPECT_TRUE(std::regex_match(context.LanAddress(), std::regex(R"((192\.168\.|10\.|172\.|127\.0\.0\.1).*)")));
}

TEST(SuiteContextTest, TextUtilities) {
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The two expected literals join into 352099012: separators, spaces and the letter are dropped
  // and the digits keep their order.
  EXPECT_EQ(DigitsOnly("35-209 90x1 2"), "35209901" "2");
  EXPECT_EQ(DigitsOnly("none"), "");
}

TEST(SuiteRequestTest, QueryMembersAreRawFirstMatchesWithoutCase) {
  ApiRequest http;
  // Reference and reference differ only in case, so the first one wins. Its %20 must come back
  // undecoded, which leaves decoding to the caller.
  http.query = "a=1&Reference=T%2041&reference=second&empty=&flag";
  SuiteRequest request{http};
  EXPECT_EQ(request.QueryValue("reference"), "T%2041");
  EXPECT_EQ(request.QueryValue("A"), "1");
  EXPECT_EQ(request.QueryValue("empty"), "");
  // A name without an equals sign reads the same as an empty or a missing one, so a caller cannot
  // tell the three apart.
  EXPECT_EQ(request.QueryValue("flag"), "");
  EXPECT_EQ(request.QueryValue("missing"), "");
}

}  // namespace
}  // namespace orvela
