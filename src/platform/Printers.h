// The printing system (CUPS here): the installed printers and sending one document to a queue,
// either as plain text or as raw bytes that reach the device unchanged (receipt-printer commands).
#pragma once
#include <string>
#include <vector>

namespace orvela::platform {

struct PrinterInfo {
  std::string name;
  std::string deviceUri;  // "" when the printing system does not say
  bool isDefault = false;
  bool offline = false;  // stopped, or reported offline
};

std::vector<PrinterInfo> ListPrinters();

enum class PrintFormat { Text, Raw };

struct PrintOutcome {
  bool ok = false;
  std::string message;  // the printing system's own words on failure; may be ""
};

// Queues one document on the named printer, or on the default printer when printer is "".
PrintOutcome PrintDocument(const std::string& printer, const std::string& title, const std::string& bytes,
                           PrintFormat format);

}  // namespace orvela::platform
