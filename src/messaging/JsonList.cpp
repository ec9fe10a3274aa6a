#include "messaging/JsonList.h"

namespace orvela::messaging {

nlohmann::ordered_json LoadJsonList(const HeldFiles& files, const std::string& path) {
  auto list = files.Load(path, nlohmann::ordered_json::array());
  return list.is_array() ? list : nlohmann::ordered_json::array();
}

void PrependToJsonList(const HeldFiles& files, const std::string& path, nlohmann::ordered_json entry, size_t cap) {
  auto list = LoadJsonList(files, path);
  list.insert(list.begin(), std::move(entry));
  while (list.size() > cap) list.erase(list.size() - 1);
  (void)files.Save(path, list);  // a failed write is logged; the history is never worth failing a send
}

}  // namespace orvela::messaging
