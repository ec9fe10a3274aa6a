#include "messaging/JsonList.h"

#include "suite/JsonStore.h"

namespace orvela::messaging {

nlohmann::ordered_json LoadJsonList(const std::string& path) {
  auto list = suite::LoadJsonFile(path, nlohmann::ordered_json::array());
  return list.is_array() ? list : nlohmann::ordered_json::array();
}

void PrependToJsonList(const std::string& path, nlohmann::ordered_json entry, size_t cap) {
  auto list = LoadJsonList(path);
  list.insert(list.begin(), std::move(entry));
  while (list.size() > cap) list.erase(list.size() - 1);
  suite::SaveJsonFile(path, list);
}

}  // namespace orvela::messaging
