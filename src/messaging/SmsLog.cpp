/*
 * Keeps the SMS log as a capped JSON list, newest entry first. AppendSmsLog takes hold of the
 * files itself, while LoadSmsLog works with files its caller already holds.
 */
#include "base/Text.h"
#include "messaging/JsonList.h"
#include "messaging/SmsDispatch.h"

namespace orvela::messaging {

namespace {
constexpr size_t kSmsLogCap = 50;
}

void AppendSmsLog(const SuiteContext& context, SettingsFiles& files, const std::string& channel,
                  const std::string& status, const std::string& summary, int recipients) {
  nlohmann::ordered_json entry;
  entry["createdAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
  entry["channel"] = channel;
  entry["recipients"] = recipients;
  entry["status"] = status;
  entry["summary"] = summary;
  // The entry is moved from here, so it must not be used after this call.
  files.WithFiles([&](const HeldFiles& held) {
    PrependToJsonList(held, context.SmsLogFile(), std::move(entry), kSmsLogCap);
  });
}

nlohmann::ordered_json LoadSmsLog(const SuiteContext& context, const HeldFiles& files) {
  return LoadJsonList(files, context.SmsLogFile());
}

}  // namespace orvela::messaging
