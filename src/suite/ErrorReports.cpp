/*
 * Turns an interface error into a JSON report, posts it at once and falls back to a queue file
 * when the post does not count as delivered. ReportObject builds the one object both paths use, so
 * a queued entry has the same fields as a direct one. The later background pass posts from that
 * file first, then settles it with what was delivered.
 */
#include "suite/ErrorReports.h"

#include <nlohmann/json.hpp>

#include "base/Text.h"
#include "suite/OutsideServices.h"
#include "suite/PendingDeliveries.h"

namespace orvela::suite {

namespace {

using nlohmann::json;

// A missing key, a value that is not a string and a blank string all give the fallback: "section":
// 7 and "section": "  " both become "workspace".
std::string Member(const json& object, const char* name, const char* fallback) {
  auto it = object.find(name);
  std::string value = Trim(it != object.end() && it->is_string() ? it->get<std::string>() : "");
  return value.empty() ? fallback : value;
}

ordered_json ReportObject(const SuiteContext& context, const json& request) {
  ordered_json report = InstallationFields(context);
  report["section"] = Member(request, "section", "workspace");
  report["error_message"] = Member(request, "error_message", "Unexpected display issue");
  report["error_stack"] = Member(request, "error_stack", "");
  report["url"] = Member(request, "url", "");
  report["user_agent"] = Member(request, "user_agent", "");
  // Taken when the report is built, so an entry that waits in the queue keeps its original time.
  report["createdAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
  return report;
}

// Appends the report to the queue, dropping the oldest beyond the cap; false when it could not be written.
bool QueueReport(const SuiteContext& context, SettingsFiles& files, const ordered_json& report) {
  return files.WithFiles([&](const HeldFiles& held) {
    ordered_json queue = held.Load(context.ErrorReportsFile(), ordered_json::array());
    // Valid JSON of another shape gets past Load's fallback, and push_back on an object would
    // throw.
    if (!queue.is_array()) queue = ordered_json::array();
    // With 20 entries stored this makes 21, and the loop then drops the first; a longer file is
    // cut back to 20 as well.
    queue.push_back(report);
    while (queue.size() > kErrorReportQueueCap) queue.erase(queue.begin());
    return held.Save(context.ErrorReportsFile(), queue);
  });
}

}  // namespace

// All three branches answer "ok" true, so a caller has to read "sent" and "saved" to learn what
// happened to the report.
void HandleErrorReport(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                       ApiReply& reply) {
  ordered_json report = ReportObject(context, request.object);
  const std::string& contact = context.Addresses().Hosts().makerContactEmail;
  if (IsDelivered(HttpJson("POST", ErrorReportUrl(context.Addresses().ApiBaseUrl()), report.dump()))) {
    JsonReply(reply, {{"ok", true}, {"sent", true}, {"message", "Our team at " + contact + " has been notified."}});
  } else if (QueueReport(context, files, report)) {
    JsonReply(reply, {{"ok", true},
                      {"sent", false},
                      {"saved", true},
                      {"message", "Error saved locally; will notify " + contact + " when back online."}});
  } else {
    JsonReply(reply, {{"ok", true},
                      {"sent", false},
                      {"saved", false},
                      {"message", "The error could not be sent to " + contact + " and was not saved."}});
  }
}

void DeliverQueuedErrorReports(const SuiteContext& context, SettingsFiles& files, AbortFlag abort) {
  std::string url = ErrorReportUrl(context.Addresses().ApiBaseUrl());
  auto delivered = PostPendingEntries(
      files, context.ErrorReportsFile(), url, [](const ordered_json&) { return true; }, abort);
  SettleDelivered(files, context.ErrorReportsFile(), delivered, [](ordered_json&) { return true; });
}

}  // namespace orvela::suite
