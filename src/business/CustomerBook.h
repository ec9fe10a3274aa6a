// The customer book: a JSON array of customer objects in "zendri_customers.json", the most
// recently saved first, so a counter clerk can recall a customer by name, phone or NFC tag when
// taking a payment. Each customer has exactly the members id, name, phone, email, kraPin,
// address, nfcTag, notes and updatedAt, all text. Read at every request and rewritten after
// every change; nothing is cached.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::business {

// The stored array; an empty array when the file is missing or holds no JSON array.
nlohmann::ordered_json LoadCustomers(const SuiteContext& context, const HeldFiles& files);

// A customer built from a save request at the given moment: texts trimmed, the tax PIN and tag in
// capitals, the id as sent or "CUST-" and the 17-digit stamp. stamp17 is "yyyymmddhhnnsszzz" and
// savedAt "yyyy-mm-dd hh:nn:ss".
nlohmann::ordered_json NewCustomer(const nlohmann::json& request, const std::string& stamp17,
                                   const std::string& savedAt);

// The book with customer first, followed by the old entries that are objects, except one with the
// same id and one with the same name (any letter case) and exactly the same phone.
nlohmann::ordered_json WithCustomer(const nlohmann::ordered_json& book, const nlohmann::ordered_json& customer);

// The book without the entries whose id is id (and without anything that is not an object).
nlohmann::ordered_json WithoutCustomer(const nlohmann::ordered_json& book, const std::string& id);

// GET, POST and DELETE "/api/zendri/customers": a POST whose "action" is "delete" deletes too,
// by the query's "id" or else the body's. A change that cannot be written answers 500.
void HandleCustomers(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                     ApiReply& reply);

}  // namespace orvela::business
