// The dashboard state document behind "/api/state": settings, headline figures, goal progress with
// its badges, every list the interface shows, the newest receipt's two documents and a ready-made
// financial summary. Rebuilt from the ledger on every request; nothing is cached.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "api/LedgerRoutes.h"
#include "ledger/OrvelaDB.h"

namespace orvela::api {

// The whole document. Throws on a database error, so no partial document is ever sent.
nlohmann::ordered_json BuildStateDocument(OrvelaDB& store);
// The same, serialised.
std::string BuildStateJson(OrvelaDB& store);

}  // namespace orvela::api
