// Any request body sent to the staff-access and integration routes (and a few ledger routes),
// through the server's whole routing as the program wires it: size, nesting and length limits,
// the request gateway, the permission gate and the routes. Nothing may crash or overflow the
// stack, and every answer is a JSON reply the interface can read; a 500 never names a file.
#include <iterator>

#include "FuzzInput.h"
#include "FuzzLedger.h"
#include "api/ApiServer.h"
#include "app/SuiteServices.h"
#include "base/Json.h"

namespace {

constexpr const char* kPaths[] = {"/api/zendri/rbac/save",   "/api/zendri/rbac/login", "/api/zendri/rbac/audit",
                                  "/api/zendri/rbac/logout", "/api/zendri/integrations", "/api/receipt",
                                  "/api/welfare",            "/api/settings",          "/api/member"};

// The server and the suite's services over the fuzz ledger, never listening: requests go straight
// to its routing. Every outside address points at a closed local port.
struct SuiteFixture {
  orvela::fuzz::FuzzLedger ledger{"suite"};
  orvela::app::SuiteServices services{ledger.AppDir(), 0,
                                      orvela::suite::OutsideHosts::AllAt("http://127.0.0.1:9")};
  orvela::ApiServer server{ledger.Store(), ledger.AppDir(), 0};
  SuiteFixture() { server.SetGateway(orvela::app::AssembleGateway(services, server)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SuiteFixture fixture;
  orvela::fuzz::FuzzInput in(data, size);
  orvela::ApiRequest request;
  request.method = "POST";
  request.path = kPaths[in.Byte() % std::size(kPaths)];
  request.headers = {{"host", "127.0.0.1"}, {"content-type", "application/json"}};
  request.remoteAddress = "127.0.0.1";
  request.body = in.Rest();

  orvela::ApiReply reply;
  fixture.server.HandleRequest(request, reply);
  std::string where = request.path + " -> " + std::to_string(reply.status);
  nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
  orvela::fuzz::Require(body.is_object() && body.contains("ok"), "the reply is the JSON envelope", where);
  if (reply.status == 500)
    orvela::fuzz::Require(reply.body.find(fixture.ledger.AppDir()) == std::string::npos, "a 500 names no file",
                          where + " " + reply.body);
  return 0;
}
