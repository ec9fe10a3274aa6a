// One recorded API call ("action") that another device of the church (a phone on the office
// network, the mobile companion through the cloud relay) asks this installation to replay against
// its own server. An action comes from outside, so it is read strictly before anything is sent:
// the method must be a plain upper-case word, nothing may carry control characters, the path is
// judged after percent-decoding (the server decodes it before routing, so "%73ync" is "sync"), a
// sync can never start another sync, and only the routes where a phone enters church data may
// be replayed - never staff accounts, settings, backups, restore, updates, the cash drawer or
// opening web pages. A sign-in token inside an action is dropped: the replay carries the rights
// of whoever asked for it, never rights borrowed from the action itself.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"

namespace orvela::sync {

struct SyncAction {
  std::string method;  // upper-case letters only
  std::string path;    // as given (still percent-encoded), without the query
  std::string query;   // as given, without the "?" and without any sign-in token
  std::string body;    // the text to send
};

// Reads an element of an action list that is a JSON object (other elements are not actions).
// A refusal (status 422) says in a sentence why the action is not replayed; action is then unset.
Result ReadAction(const nlohmann::json& element, SyncAction& action);

// The path of an action as the server will route it: percent-decoded; nullopt when it holds a
// broken escape.
std::optional<std::string> DecodedPath(const std::string& path);

// True when a replay may reach this decoded path: the ledger routes, the customer book, SMS and
// messaging sends and desktop notices.
bool MayReplayTo(const std::string& decodedPath);

}  // namespace orvela::sync
