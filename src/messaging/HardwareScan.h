// The hardware scan behind the "Scan Connected Hardware Now" button: the installed printers from the
// printing system and the GSM modems answering on the USB serial ports. The last scan is kept in
// the hardware cache for the info reply.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/Reply.h"
#include "messaging/HardwareCache.h"
#include "suite/SuiteRequest.h"

namespace orvela::messaging {

// Probes each serial port and lists it as a modem entry {model, port, imei, status "Ready"}.
nlohmann::ordered_json ScanModems(const std::vector<std::string>& ports);

// {"ok":true,"scannedAt":...,"printers":[...],"modems":[...]}; also stored as the hardware cache.
nlohmann::ordered_json ScanHardware(HardwareCache& cache);

// GET or POST "/api/zendri/hardware/scan".
void HandleHardwareScan(HardwareCache& cache, const SuiteRequest& request, ApiReply& reply);

}  // namespace orvela::messaging
