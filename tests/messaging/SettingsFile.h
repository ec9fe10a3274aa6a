// Writing the integration settings file of a test server directly, as an older version with plain
// secrets would have left it, and reading the suite's JSON files back.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "support/TempDir.h"
#include "support/TestServer.h"

namespace orvela::test {

inline void WriteIntegrations(TestServer& server, const nlohmann::ordered_json& settings) {
  WriteFile(server.Dir().Path() / "data" / "zendri_integrations.json", settings.dump(2));
}

inline std::string DataFileText(TestServer& server, const std::string& name) {
  return ReadFile(server.Dir().Path() / "data" / name);
}

inline nlohmann::json DataFileJson(TestServer& server, const std::string& name) {
  return nlohmann::json::parse(DataFileText(server, name), nullptr, false);
}

}  // namespace orvela::test
