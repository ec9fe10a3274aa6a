// Every test process keeps its secret-protection key in a temporary folder of its own, so no test
// ever creates or reads a key in the real user's config folder.
#include <filesystem>
#include <random>
#include <string>

#include "suite/SecretProtection.h"

namespace {

struct SecretKeySandbox {
  std::filesystem::path folder;
  SecretKeySandbox() {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() / ("orvela-key-" + std::to_string(rd()) + std::to_string(rd()));
    orvela::suite::SetSecretKeyPathForTests((folder / "secret.key").string());
  }
  ~SecretKeySandbox() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

const SecretKeySandbox sandbox;

}  // namespace
