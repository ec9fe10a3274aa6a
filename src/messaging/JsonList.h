// The suite's capped history files (SMS log, notifications): a JSON array, newest first, never
// longer than its cap. Read and written while the settings files are held.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "suite/SettingsFiles.h"

namespace orvela::messaging {

// The array in the file; an empty array when the file is missing or holds anything else.
nlohmann::ordered_json LoadJsonList(const HeldFiles& files, const std::string& path);
// Puts entry first, drops the oldest entries beyond cap and writes the file whole (a failed
// write is logged).
void PrependToJsonList(const HeldFiles& files, const std::string& path, nlohmann::ordered_json entry, size_t cap);

}  // namespace orvela::messaging
