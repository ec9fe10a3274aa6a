// The Windows spooler: the installed printers and one document per job, as text through the
// printer's driver or as raw bytes that reach the device unchanged (the cash-drawer kick).
#include <windows.h>
#include <winspool.h>

#include <vector>

#include "platform/Printers.h"
#include "platform/windows/WideText.h"

namespace orvela::platform {

namespace {

using windows::Narrow;
using windows::Wide;

std::wstring DefaultPrinterName() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  // The size counts the closing null: "Office" reports 7 and is cut to 6, otherwise the comparison
  // in ListPrinters would never match.
  name.resize(size > 0 ? size - 1 : 0);
  return name;
}

// Call it straight after the failing call, since a later system call may replace the thread's
// error code.
std::string LastError() { return windows::SystemMessage(GetLastError()); }

struct PrinterCloser {
  void operator()(HANDLE printer) const { ClosePrinter(printer); }
};
using PrinterHandle = std::unique_ptr<void, PrinterCloser>;

bool IsOffline(const PRINTER_INFO_2W& info) {
  // A paused printer or one in error counts as offline too. "Use printer offline" is an attribute
  // rather than a status bit, hence the second test.
  return (info.Status & (PRINTER_STATUS_OFFLINE | PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR)) != 0 ||
         (info.Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0;
}

}  // namespace

std::vector<PrinterInfo> ListPrinters() {
  std::vector<PrinterInfo> printers;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  // This call has no buffer and only learns the size; zero bytes means there is nothing to list.
  EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return printers;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) return printers;
  const std::wstring defaultName = DefaultPrinterName();
  // The records' strings lie in the same buffer, so it must outlive the loop that converts them.
  const auto* list = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    PrinterInfo info;
    info.name = Narrow(list[i].pPrinterName);
    info.deviceUri = Narrow(list[i].pPortName);
    info.isDefault = list[i].pPrinterName && defaultName == list[i].pPrinterName;
    info.offline = IsOffline(list[i]);
    printers.push_back(std::move(info));
  }
  return printers;
}

PrintOutcome PrintDocument(const std::string& printer, const std::string& title, const std::string& bytes,
                           PrintFormat format) {
  PrintOutcome outcome;
  std::wstring name = printer.empty() ? DefaultPrinterName() : Wide(printer);
  if (name.empty()) {
    outcome.message = "No default printer is set.";
    return outcome;
  }
  HANDLE raw = nullptr;
  if (!OpenPrinterW(name.data(), &raw, nullptr)) {
    outcome.message = LastError();
    return outcome;
  }
  // From here each return closes the printer; raw stays usable for the calls below but must not be
  // closed by hand.
  PrinterHandle handle(raw);
  std::wstring docName = Wide(title);
  // Kept in a named string because DOC_INFO_1W takes writable pointers, which must stay valid
  // during StartDocPrinterW.
  std::wstring dataType = format == PrintFormat::Raw ? L"RAW" : L"TEXT";
  DOC_INFO_1W doc{docName.data(), nullptr, dataType.data()};
  if (StartDocPrinterW(raw, 1, reinterpret_cast<BYTE*>(&doc)) == 0) {
    outcome.message = LastError();
    return outcome;
  }
  DWORD written = 0;
  // A short write is a failure as well: 80 of 100 bytes accepted gives false.
  bool ok = StartPagePrinter(raw) && WritePrinter(raw, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written) &&
            written == bytes.size();
  // Read before the page and document are ended, as those calls could overwrite the error.
  if (!ok) outcome.message = LastError();
  EndPagePrinter(raw);
  // EndDocPrinter stands on the left so that it runs even after a failed write; the other way
  // round, the document would stay open.
  ok = EndDocPrinter(raw) && ok;
  outcome.ok = ok;
  return outcome;
}

}  // namespace orvela::platform
