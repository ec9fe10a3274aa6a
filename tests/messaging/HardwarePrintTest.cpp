/*
 * Drives the hardware endpoints from the HTTP request to the bytes that come out of a private CUPS
 * queue, whose device is a file the tests can read back. The fixture brings CUPS up first and the
 * application server second, and takes them down the other way round. The modem scan needs
 * neither: it is called directly on a pseudo-terminal with a FakeModem behind it.
 */
#include <gtest/gtest.h>

#include "messaging/HardwareScan.h"
#include "messaging/CupsServer.h"
#include "messaging/FakeModem.h"
#include "messaging/SettingsFile.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using test::CupsServer;

class HardwarePrint : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    cups_ = CupsServer::Start(reason);
    // GTEST_SKIP returns from SetUp, so server_ stays null and the test body does not run.
    // TearDown still does, and resetting null pointers is harmless.
    if (!cups_) GTEST_SKIP() << "Printing tests need a private CUPS server and none could start: " << reason;
    server_ = std::make_unique<test::TestServer>();
  }
  void TearDown() override {
    // The server goes first, because destroying CupsServer changes the environment, which must not
    // happen while server threads may be reading it.
    server_.reset();
    cups_.reset();
  }

  std::unique_ptr<CupsServer> cups_;
  std::unique_ptr<test::TestServer> server_;
};

TEST_F(HardwarePrint, TextJobReachesTheQueueAsTrimmedCrLfLines) {
  auto res = server_->Post("/api/zendri/hardware/print",
                           {{"printerName", " OrvelaTest "}, {"title", "Receipt"}, {"content", "  Offering KES 500.00\nAsante sana \n"}});
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, R"({"ok":true,"message":"Sent print job cleanly to OrvelaTest."})");
  // The outer blanks and the blank before the last line feed are gone, each LF has become CR LF,
  // and the last line is ended as well.
  EXPECT_EQ(cups_->WaitForOutput(), "Offering KES 500.00\r\nAsante sana\r\n");
}

TEST_F(HardwarePrint, BlankContentPrintsTheTestPageOnTheStoredDefaultPrinter) {
  // The request below names no printer, so the stored default has to supply it.
  test::WriteIntegrations(*server_, {{"defaultPrinter", "OrvelaTest"}});
  auto res = server_->Post("/api/zendri/hardware/print", {{"content", "   "}});
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, R"({"ok":true,"message":"Sent print job cleanly to OrvelaTest."})");
  std::string page = cups_->WaitForOutput();
  const std::string rule(40, '=');
  // rfind with position 0 tests for a prefix. It stops after the workstation label, since the
  // value depends on the machine.
  EXPECT_EQ(page.rfind(rule + "\r\n  ORVELAVINTO \u2014 CHURCH GIVING & HARAMBEE SUITE\r\n"
                              "  OrvelaVinto \u2014 Church Giving & Harambee Suite \u2014 Hardware Printer Test\r\n" +
                          rule + "\r\nWorkstation : ",
                      0),
            0u)
      << page;
  EXPECT_NE(page.find("\r\nPrinter     : OrvelaTest\r\n" + std::string(40, '-') +
                      "\r\nHardware printer communication verified!\r\nPowered by "),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("\r\nTimestamp   : 20"), std::string::npos) << page;
}

TEST_F(HardwarePrint, CashDrawerKickArrivesByteForByteOnTheSystemDefault) {
  // The stored printer is not used for the drawer: without a name it goes to the system default.
  test::WriteIntegrations(*server_, {{"defaultPrinter", "Some Other Printer"}});
  auto res = server_->Post("/api/zendri/hardware/cash-drawer", nlohmann::json::object());
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, R"({"ok":true,"message":"Sent print job cleanly to System Default Printer."})");
  // The length is given because the third byte is zero: without it the string would end after two
  // bytes. WaitForOutput gets the same count so that it does not return on a partial job.
  EXPECT_EQ(cups_->WaitForOutput(5), std::string("\x1b\x70\x00\x19\xfa", 5));
}

TEST_F(HardwarePrint, UnknownPrinterIsASpoolerErrorWithItsOwnWords) {
  auto res = server_->Post("/api/zendri/hardware/print", {{"printerName", "NoSuchQueue"}, {"content", "x"}});
  EXPECT_EQ(res.status, 422);
  auto body = res.Json();
  EXPECT_EQ(body["ok"], false);
  std::string error = body["error"];
  // Only the start and the end of the error are fixed; the text between them comes from the
  // spooler.
  EXPECT_EQ(error.rfind("Printer spooler could not dispatch job (", 0), 0u) << error;
  EXPECT_NE(error.find(". Check that a printer is connected and online."), std::string::npos);
  EXPECT_EQ(error.find("(No active printer queue)"), std::string::npos) << "the spooler's message is passed on";
}

TEST_F(HardwarePrint, ScanListsTheQueueWithItsDeviceAndDefaultFlag) {
  auto res = server_->Get("/api/zendri/hardware/scan");
  EXPECT_EQ(res.status, 200);
  auto scan = res.Json();
  EXPECT_EQ(scan["ok"], true);
  // The time differs on each run, so only its length is checked.
  EXPECT_EQ(std::string(scan["scannedAt"]).size(), 19u);
  ASSERT_EQ(scan["printers"].size(), 1u) << res.body;
  EXPECT_EQ(scan["printers"][0]["name"], "OrvelaTest");
  EXPECT_EQ(scan["printers"][0]["port"], "file://" + cups_->OutFile());
  EXPECT_EQ(scan["printers"][0]["isDefault"], true);
  EXPECT_EQ(scan["printers"][0]["status"], "Ready");
  EXPECT_TRUE(scan["modems"].is_array());
  EXPECT_EQ(res.body.find(R"({"ok":true,"scannedAt":)"), 0u);
  // Key order is checked on the raw text, as lookups in the parsed body can't show it.
  EXPECT_LT(res.body.find("\"printers\""), res.body.find("\"modems\""));
}

TEST(HardwareScan, ModemOnAPortReportsItsModelAndImei) {
  test::FakeModem modem;
  // Results come back in the order of the ports given, one for each, whether or not a modem
  // answers.
  auto modems = messaging::ScanModems({modem.Path(), "/dev/null"});
  ASSERT_EQ(modems.size(), 2u);
  EXPECT_EQ(modems[0].dump(),
            R"({"model":"SIM800 R14.18","port":")" + modem.Path() + R"(","imei":"867856030123456","status":"Ready"})");
  // The scan sent these two queries, once each, and nothing else.
  EXPECT_EQ(modem.Transcript(), "AT+GMM\r\nAT+CGSN\r\n");
  // A device that is no modem still shows, as a port with no modem listed on it would.
  EXPECT_EQ(modems[1].dump(),
            R"x({"model":"Serial / USB GSM Modem (/dev/null)","port":"/dev/null","imei":"","status":"Ready"})x");
}

}  // namespace
}  // namespace orvela
