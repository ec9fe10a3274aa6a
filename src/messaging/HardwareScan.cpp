/*
 * Builds one JSON document of the installed printers and the probed serial ports, for the scan
 * request. ScanHardware gathers both lists, stores the text in the cache and returns the same
 * document, which the handler sends as its reply. The cache is replaced only after both lists are
 * complete, so its readers get the previous scan until then.
 */
#include "messaging/HardwareScan.h"

#include "base/Json.h"
#include "base/Text.h"
#include "messaging/GsmModem.h"
#include "platform/Printers.h"
#include "platform/SerialPort.h"

namespace orvela::messaging {

namespace {
nlohmann::ordered_json ScanPrinters() {
  nlohmann::ordered_json printers = nlohmann::ordered_json::array();
  for (const platform::PrinterInfo& info : platform::ListPrinters()) {
    nlohmann::ordered_json entry;
    // An empty name or address gets a fixed text, so the entry has something to show in both
    // members.
    entry["name"] = info.name.empty() ? std::string("Windows Printer") : info.name;
    entry["port"] = info.deviceUri.empty() ? std::string("USB/Spooler") : info.deviceUri;
    entry["isDefault"] = info.isDefault;
    entry["status"] = info.offline ? "Offline" : "Ready";
    printers.push_back(std::move(entry));
  }
  return printers;
}
}  // namespace

nlohmann::ordered_json ScanModems(const std::vector<std::string>& ports) {
  // No list of system modems exists here, so every serial port that is present counts, as a port
  // with no system modem on it would.
  nlohmann::ordered_json modems = nlohmann::ordered_json::array();
  for (const std::string& port : ports) {
    // The ports are probed one after another, so the scan takes longer with each port. One that
    // does not open is still listed, with the general model name and an empty imei.
    ModemProbe probe = ProbeModem(port);
    nlohmann::ordered_json entry;
    entry["model"] = probe.model.empty() ? "Serial / USB GSM Modem (" + port + ")" : probe.model;
    entry["port"] = port;
    entry["imei"] = probe.imei;
    entry["status"] = "Ready";
    modems.push_back(std::move(entry));
  }
  return modems;
}

nlohmann::ordered_json ScanHardware(HardwareCache& cache) {
  nlohmann::ordered_json scan;
  scan["ok"] = true;
  scan["scannedAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
  scan["printers"] = ScanPrinters();
  scan["modems"] = ScanModems(platform::ListModemDevices());
  cache.Store(DumpJson(scan));
  return scan;
}

void HandleHardwareScan(HardwareCache& cache, const SuiteRequest&, ApiReply& reply) {
  JsonReply(reply, ScanHardware(cache));
}

}  // namespace orvela::messaging
