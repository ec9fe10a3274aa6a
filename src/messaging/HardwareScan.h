// The hardware scan behind the "Scan Connected Hardware Now" button: the installed printers from the
// printing system and the GSM modems answering on the USB serial ports. The last scan is kept in
// the manager's hardware cache for the info reply.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/Reply.h"
#include "suite/SuiteRoute.h"

namespace orvela {
class TZendriManager;
}

namespace orvela::messaging {

// Probes each serial port and lists it as a modem entry {model, port, imei, status "Ready"}.
nlohmann::ordered_json ScanModems(const std::vector<std::string>& ports);

// {"ok":true,"scannedAt":...,"printers":[...],"modems":[...]}; also stored as the hardware cache.
nlohmann::ordered_json ScanHardware(TZendriManager& manager);

// GET or POST "/api/zendri/hardware/scan".
void HandleHardwareScan(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela::messaging
