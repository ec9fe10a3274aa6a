/*
 * Passes each request through a fixed chain in which the first stage to answer ends the handling:
 * origin, shell assets, permissions, route table. True means the reply is complete, also when it
 * is a refusal; false hands the request on to the server's own routes.
 */
#include "app/SuiteGateway.h"

#include "app/ShellAssets.h"
#include "base/Json.h"
#include "base/Text.h"
#include "suite/OriginCheck.h"

namespace orvela::app {

namespace {

bool MethodMatches(const SuiteRoute& route, const std::string& method) {
  if (std::string(route.method) == "*") return true;
  // The bars on both sides force whole-word matches: "GET|POST" becomes "|GET|POST|", which
  // contains "|GET|" but not "|GE|".
  std::string methods = std::string("|") + route.method + "|";
  return methods.find("|" + method + "|") != std::string::npos;
}

}  // namespace

SuiteGateway::SuiteGateway(const SuiteContext& context, PermissionGate gate, std::vector<SuiteRoute> routes)
    : context_(context), gate_(std::move(gate)), routes_(std::move(routes)) {}

bool SuiteGateway::HandleRequest(const ApiRequest& request, ApiReply& reply) {
  reply = ApiReply{};
  // Pages of other sites (and names that resolve here by DNS rebinding) get nothing at all.
  if (!suite::OriginAllowed(request, reply)) return true;
  // Comes before the permission gate, so the icon, stylesheet and script load without any
  // permission.
  if (ServeShellAsset(context_, request, reply)) return true;
  if (!gate_.Allows(request, reply)) return true;
  return Dispatch(request, reply);
}

bool SuiteGateway::Dispatch(const ApiRequest& request, ApiReply& reply) const {
  for (const SuiteRoute& route : routes_) {
    if (request.path != route.path || !MethodMatches(route, request.method)) continue;
    // A route without a handler counts as unavailable: a suite path gets the 404 below, another
    // path goes to the server.
    if (!route.handler) break;
    SuiteRequest suiteRequest{request};
    if (route.input == SuiteInput::Object) suiteRequest.object = ParseObject(request.body);
    route.handler(suiteRequest, reply);
    return true;
  }
  if (!StartsWith(request.path, "/api/zendri/")) return false;
  ErrorReply(reply, "Requested action is not available.", 404);
  return true;
}

}  // namespace orvela::app
