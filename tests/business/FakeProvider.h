// A payment provider played on 127.0.0.1: the test sets, path by path, what the provider answers
// (a fixed reply, or a function for replies that change or connections that break), and the
// program reaches it through ORVELA_TEST_PROVIDER_BASE with the merchant keys in its settings.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "messaging/SettingsFile.h"
#include "support/FakeServer.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace orvela::test {

using ProviderHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

class FakeProvider {
 public:
  FakeProvider() {
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
      ProviderHandler handler;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = routes_.find(req.method + " " + req.path);
        if (it != routes_.end()) handler = it->second;
      }
      if (handler) return handler(req, res);
      res.status = 404;
      res.set_content(R"({"status":false,"message":"no such path"})", "application/json");
    };
    fake_.Http().Get(".*", dispatch);
    fake_.Http().Post(".*", dispatch);
    fake_.Start();
  }

  // The provider's answer to "METHOD /path".
  void On(const std::string& methodAndPath, ProviderHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[methodAndPath] = std::move(handler);
  }
  void On(const std::string& methodAndPath, int status, const std::string& body) {
    On(methodAndPath, [status, body](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    });
  }
  // Takes the request and then breaks the connection before any reply reaches the caller.
  void DropAfterReading(const std::string& methodAndPath) {
    On(methodAndPath, [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
    });
  }

  std::vector<SeenRequest> Seen() { return fake_.Seen(); }
  std::vector<SeenRequest> Seen(const std::string& path) {
    std::vector<SeenRequest> out;
    for (SeenRequest& r : fake_.Seen())
      if (r.path == path) out.push_back(r);
    return out;
  }
  std::string Base() const { return fake_.Base(); }

 private:
  FakeServer fake_;
  std::mutex mutex_;
  std::map<std::string, ProviderHandler> routes_;
};

// The real server with its providers pointed at a FakeProvider and the given merchant settings.
struct PaymentServer {
  explicit PaymentServer(const nlohmann::ordered_json& integrations) { WriteIntegrations(server, integrations); }

  FakeProvider provider;
  ScopedEnv seam{"ORVELA_TEST_PROVIDER_BASE", provider.Base()};
  TestServer server;
};

}  // namespace orvela::test
