// The suite's JSON files in the data folder: read whole, written whole (indented by two spaces,
// CR LF line ends, UTF-8), replaced atomically so a crash never leaves half a file.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace orvela::suite {

// The parsed file, or fallback when it is missing or does not parse.
nlohmann::ordered_json LoadJsonFile(const std::string& path, const nlohmann::ordered_json& fallback);
// Writes the document; false when the file could not be written.
bool SaveJsonFile(const std::string& path, const nlohmann::ordered_json& document);

}  // namespace orvela::suite
