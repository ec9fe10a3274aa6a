// A USB GSM modem on a serial device, spoken to with AT commands at 115200 baud, 8N1: sending one
// text message, and asking a port for its model and IMEI during the hardware scan.
#pragma once
#include <string>

namespace orvela::messaging {

// True when the port names a serial terminal device under /dev/ (USB, ACM, on-board, Bluetooth or
// pseudo-terminal) without climbing out of it; nothing else is ever opened.
bool IsAcceptedModemPort(const std::string& port);

// Text mode, AT+CMGS with the number, the message and Ctrl-Z, with the pauses modems need; true
// when the port opened, took every command, and the modem's answers hold no ERROR.
bool SendModemSms(const std::string& port, const std::string& number, const std::string& message);

struct ModemProbe {
  bool opened = false;
  std::string model;  // "" when the port gave no usable answer to AT+GMM
  std::string imei;   // the first run of 15 digits in the answer to AT+CGSN, or ""
};
ModemProbe ProbeModem(const std::string& port);

}  // namespace orvela::messaging
