#include "base/Text.h"
#include "messaging/JsonList.h"
#include "messaging/SmsDispatch.h"
#include "suite/ZendriManager.h"

namespace orvela::messaging {

namespace {
constexpr size_t kSmsLogCap = 50;
}

void AppendSmsLog(TZendriManager& manager, const std::string& channel, const std::string& status,
                  const std::string& summary, int recipients) {
  nlohmann::ordered_json entry;
  entry["createdAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
  entry["channel"] = channel;
  entry["recipients"] = recipients;
  entry["status"] = status;
  entry["summary"] = summary;
  std::lock_guard<std::mutex> hold(manager.Lock());
  PrependToJsonList(manager.SmsLogFile(), std::move(entry), kSmsLogCap);
}

nlohmann::ordered_json LoadSmsLog(const TZendriManager& manager) { return LoadJsonList(manager.SmsLogFile()); }

}  // namespace orvela::messaging
