/*
 * Passes loads and saves of held files on to the JSON store; a failed save is logged here with its
 * path and still reported as false.
 */
#include "suite/SettingsFiles.h"

#include "base/Log.h"
#include "suite/JsonStore.h"

namespace orvela {

nlohmann::ordered_json HeldFiles::Load(const std::string& path, const nlohmann::ordered_json& fallback) const {
  return suite::LoadJsonFile(path, fallback);
}

bool HeldFiles::Save(const std::string& path, const nlohmann::ordered_json& document) const {
  if (suite::SaveJsonFile(path, document)) return true;
  log::Error("Could not write the settings file " + path);
  return false;
}

}  // namespace orvela
