// "/api/zendri/messaging/send": one message to one recipient by SMS, e-mail or WhatsApp through the
// provider chosen in the integration settings (or named in the request). MSpace SMS goes through
// the SMS dispatcher; every other provider gets its own HTTP call here. Nothing is logged.
#pragma once
#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::messaging {

void HandleMessagingSend(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                         ApiReply& reply);

}  // namespace orvela::messaging
