/*
 * Reads and writes whole JSON documents, turning read failures into the caller's fallback.
 */
#include "suite/JsonStore.h"

#include <fstream>
#include <sstream>

#include "platform/Platform.h"

namespace orvela::suite {

nlohmann::ordered_json LoadJsonFile(const std::string& path, const nlohmann::ordered_json& fallback) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fallback;
  std::ostringstream text;
  text << in.rdbuf();
  auto parsed = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  // Only unparsable text gives the fallback; valid JSON of an unexpected type is returned, so
  // callers check the shape.
  return parsed.is_discarded() ? fallback : parsed;
}

bool SaveJsonFile(const std::string& path, const nlohmann::ordered_json& document) {
  // Invalid UTF-8 is replaced instead of making dump throw.
  std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  crlf += "\r\n";
  return platform::WriteFileAtomic(path, crlf);
}

}  // namespace orvela::suite
