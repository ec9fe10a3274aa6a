// Secrets at rest: sealed with this user's key, plain values from older files still read, and a
// value sealed elsewhere (or damaged) reads as empty.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "suite/SecretProtection.h"
#include "support/TempDir.h"

namespace orvela::suite {
namespace {

class SecretProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = SecretKeyPath();
    SetSecretKeyPathForTests(dir_.Dir() + "keys/secret.key");
  }
  void TearDown() override { SetSecretKeyPathForTests(saved_); }
  std::string saved_;
  test::TempDir dir_;
};

TEST_F(SecretProtectionTest, SealedValueOpensAgainAndHidesThePlainText) {
  auto sealed = ProtectSecret("sk_live_4f9a2b7c1d");
  ASSERT_TRUE(sealed.has_value());
  EXPECT_TRUE(IsProtectedSecret(*sealed));
  EXPECT_EQ(sealed->rfind("zndsec:v1:", 0), 0u);
  EXPECT_EQ(sealed->find("sk_live"), std::string::npos);
  EXPECT_EQ(UnprotectSecret(*sealed), "sk_live_4f9a2b7c1d");
  // A fresh nonce each time: the same secret never seals to the same text.
  EXPECT_NE(*ProtectSecret("sk_live_4f9a2b7c1d"), *sealed);
}

TEST_F(SecretProtectionTest, KeyIsCreatedOnceReadableByTheOwnerOnly) {
  const std::string keyPath = dir_.Dir() + "keys/secret.key";
  EXPECT_FALSE(std::filesystem::exists(keyPath));
  ASSERT_TRUE(ProtectSecret("x").has_value());
  struct stat st {};
  ASSERT_EQ(stat(keyPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_EQ(st.st_size, 32);
  const std::string key = test::ReadFile(keyPath);
  ASSERT_TRUE(ProtectSecret("y").has_value());
  EXPECT_EQ(test::ReadFile(keyPath), key);
}

TEST_F(SecretProtectionTest, PlainAndEmptyValuesPassThrough) {
  EXPECT_EQ(UnprotectSecret("plain-old-key"), "plain-old-key");
  EXPECT_EQ(UnprotectSecret(""), "");
  EXPECT_EQ(*ProtectSecret(""), "");
  EXPECT_FALSE(IsProtectedSecret("plain-old-key"));
}

TEST_F(SecretProtectionTest, ValueSealedUnderAnotherKeyOrDamagedReadsEmpty) {
  const std::string sealed = *ProtectSecret("mspace-api-key-123");
  std::string damaged = sealed;
  // A character in the middle: every bit of it counts (the last one may carry only padding bits).
  char& c = damaged[damaged.size() / 2 + 5];
  c = c == 'A' ? 'g' : 'A';
  for (const std::string& bad : {damaged, std::string("zndsec:v1:"), std::string("zndsec:v1:!!notbase64"),
                                 sealed.substr(0, sealed.size() - 8)})
    EXPECT_EQ(UnprotectSecret(bad), "") << bad;

  // Another user or computer: a different key file.
  SetSecretKeyPathForTests(dir_.Dir() + "other/secret.key");
  EXPECT_EQ(UnprotectSecret(sealed), "");
  SetSecretKeyPathForTests(dir_.Dir() + "keys/secret.key");
  EXPECT_EQ(UnprotectSecret(sealed), "mspace-api-key-123");
}

TEST_F(SecretProtectionTest, DefaultKeyLivesInTheUserConfigFolder) {
  test::TempDir config;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string previous = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.Dir().c_str(), 1);
  SetSecretKeyPathForTests("");
  EXPECT_EQ(SecretKeyPath(), config.Dir() + "/orvela-vinto/secret.key");
  bool sealed = ProtectSecret("abc").has_value();
  if (old) {
    setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_TRUE(sealed);
  EXPECT_TRUE(std::filesystem::exists(config.Path() / "orvela-vinto" / "secret.key"));
}

}  // namespace
}  // namespace orvela::suite
