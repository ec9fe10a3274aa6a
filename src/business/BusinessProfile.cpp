/*
 * Serves one free-form JSON object of texts. A read loads it and replies. A save parses the body,
 * then loads, merges and writes within a single WithFiles call, so the merge works on what is
 * stored at that moment, and the reply carries the merged object.
 */
#include "business/BusinessProfile.h"

#include "base/Json.h"
#include "base/Text.h"

namespace orvela::business {

namespace {

using nlohmann::ordered_json;

ordered_json ProfileReply(const ordered_json& profile) {
  ordered_json body;
  body["ok"] = true;
  body["profile"] = profile;
  return body;
}

// Loads, merges and writes the profile while the files are held; the saved profile, or a refusal.
Result SaveMergedProfile(const SuiteContext& context, const HeldFiles& held, const ordered_json& request,
                         ordered_json& profile) {
  // The profile is filled before the write is tried, so after a refusal it holds unsaved changes
  // and must not be shown.
  profile = LoadBusinessProfile(context, held);
  MergeBusinessProfile(profile, request);
  if (held.Save(context.BusinessFile(), profile)) return Result::Ok();
  return Result::Refused(500, "The business details could not be saved: the program's data folder could not be "
                              "written to. Nothing was changed.");
}

}  // namespace

ordered_json LoadBusinessProfile(const SuiteContext& context, const HeldFiles& files) {
  ordered_json profile = files.Load(context.BusinessFile(), ordered_json::object());
  // Valid JSON of another kind, such as an array, is replaced too, because the merge sets members
  // by key.
  return profile.is_object() ? profile : ordered_json::object();
}

void MergeBusinessProfile(ordered_json& profile, const ordered_json& body) {
  // Given {"name":" Acme ","year":2024}, this stores name "Acme" and year "". Sending an empty
  // text blanks a member, but nothing here removes one.
  for (auto it = body.begin(); it != body.end(); ++it)
    profile[it.key()] = it.value().is_string() ? Trim(it.value().get<std::string>()) : std::string();
}

void HandleBusinessProfile(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                           ApiReply& reply) {
  // Every method other than POST is answered as a read.
  if (request.http.method != "POST") {
    ordered_json profile = files.WithFiles([&](const HeldFiles& held) { return LoadBusinessProfile(context, held); });
    JsonReply(reply, ProfileReply(profile));
    return;
  }
  // The body again, as sent: new keys are appended in the order the interface wrote them.
  ordered_json body = ParseOrderedObject(request.http.body);
  ordered_json profile;
  Result saved =
      files.WithFiles([&](const HeldFiles& held) { return SaveMergedProfile(context, held, body, profile); });
  if (!saved) {
    ErrorReply(reply, saved);
    return;
  }
  ordered_json answer = ProfileReply(profile);
  answer["message"] = "Business details & Tax PIN saved.";
  JsonReply(reply, answer);
}

}  // namespace orvela::business
