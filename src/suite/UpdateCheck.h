// The update check of the background refresh: asks the maker's service for its manifest, downloads
// a newer version into the updates folder, verifies its SHA-256 and, when it matches, prepares the
// install script and marks the update ready for the next restart. Only what came over https (or
// plain http to this machine, which tests use) is installed, and a version text that is not a
// version never names a file. Network calls run without any lock; the state changes under its own.
#pragma once
#include <functional>
#include <string>

#include "suite/HttpRunner.h"
#include "suite/SuiteContext.h"
#include "suite/UpdateState.h"

namespace orvela::suite {

// SHA-256 of the file's bytes as 64 lower-case hex digits; "" when it cannot be read.
std::string FileSha256Hex(const std::string& path);


// Told when a verified update is ready: title and body of the notification.
using UpdateReadyNotice = std::function<void(const std::string& title, const std::string& body)>;

// One check, by the rules above. abort ends a manifest request or a download in progress.
void CheckForUpdate(const SuiteContext& context, UpdateState& state, AbortFlag abort,
                    const UpdateReadyNotice& notice);

}  // namespace orvela::suite
