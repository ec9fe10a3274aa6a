// The organisation's own details (its name, address, tax PIN...) as one JSON object of text
// members in "zendri_business.json". The file has no fixed list of keys: it keeps whatever text
// members the interface sends, and the suite information reply hands it on whole. Read at every
// request and rewritten after every change; nothing is cached.
#pragma once
#include <nlohmann/json.hpp>

#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::business {

// The stored profile; an empty object when the file is missing or holds no JSON object.
nlohmann::ordered_json LoadBusinessProfile(const SuiteContext& context, const HeldFiles& files);

// Merges the request's members into the profile: each value as trimmed text (a member that is
// not text becomes ""), replacing a member of the same key in place or appended in the body's
// order; members the body does not name stay as they were.
void MergeBusinessProfile(nlohmann::ordered_json& profile, const nlohmann::ordered_json& body);

// GET and POST "/api/zendri/business-profile". A save that cannot be written answers 500.
void HandleBusinessProfile(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                           ApiReply& reply);

}  // namespace orvela::business
