// The shell assets the gateway serves before anything else: the application icon (the file in
// ui/, or a built-in SVG badge with the suite's initial) and the shared stylesheet and script,
// found in ui/ or in the "common" folder shared by the suite's programs one level up.
#pragma once
#include "base/Reply.h"
#include "suite/SuiteContext.h"

namespace orvela::app {

// True when the request was a GET for a shell asset; reply then holds the asset.
bool ServeShellAsset(const SuiteContext& context, const ApiRequest& request, ApiReply& reply);

}  // namespace orvela::app
