// Printing on the office printers: a text (or, when none is given, a printer test page) as a
// plain-text job, and the receipt printer's cash-drawer kick as a raw job whose bytes reach the
// printer unchanged. Both reply as "/api/zendri/hardware/print" does.
#pragma once
#include <optional>
#include <string>

#include "base/Reply.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "suite/SuiteRequest.h"

namespace orvela::messaging {

// ESC p 0 25 250: pulse drawer pin 0 on for 50 ms and off for 500 ms.
inline const std::string kDrawerKick{"\x1bp\x00\x19\xfa", 5};

// printerName: the request's member when present (even ""), else nullopt for the stored
// "defaultPrinter"; "" prints on the system default printer. title and content are trimmed.
ApiReply PrintText(const SuiteContext& context, SettingsFiles& files, const std::optional<std::string>& printerName,
                   const std::optional<std::string>& title, const std::string& content);
// Sends the drawer kick unchanged, as a raw job, to printerName ("" = the system default printer).
ApiReply KickCashDrawer(const SuiteContext& context, const std::string& printerName);

// POST "/api/zendri/hardware/print" and "/api/zendri/hardware/cash-drawer".
void HandleHardwarePrint(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                         ApiReply& reply);
void HandleCashDrawer(const SuiteContext& context, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela::messaging
