/*
 * Drives SendViaModem against a FakeModem and checks three things: the reply, what the modem
 * received, and the SMS log left on disk. The fixture's context points at a temporary folder, so
 * the log read back is the one the call itself wrote. Two further tests deal with which port paths
 * are accepted, one through IsAcceptedModemPort and one through the reply to a refused path.
 */
#include <gtest/gtest.h>

#include "messaging/FakeModem.h"
#include "messaging/GsmModem.h"
#include "messaging/SmsDispatch.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "support/TempDir.h"

namespace orvela::messaging {
namespace {

class ModemSend : public ::testing::Test {
 protected:
  // Must stay above context_: members are built in declaration order, and context_ takes its path
  // from this folder.
  test::TempDir dir_;
  SuiteContext context_{"orvela-vinto", "OrvelaVinto", dir_.Dir(), 18945};
  SettingsFiles files_;
  nlohmann::json Log() {
    // The false argument makes a missing or malformed log parse to a discarded value instead of
    // throwing here.
    return nlohmann::json::parse(test::ReadFile(dir_.Path() / "data" / "zendri_sms_log.json"), nullptr, false);
  }
  bool LogExists() { return std::filesystem::exists(dir_.Path() / "data" / "zendri_sms_log.json"); }
};

TEST_F(ModemSend, WritesTheAtSequenceWithTheNormalisedNumberAndTheMessageIntact) {
  test::FakeModem modem;
  const std::string text = "Asante! Sunday's harambee raised KES 12,500.";
  ApiReply reply = SendViaModem(context_, files_, nlohmann::ordered_json::object(), modem.Path(), "0712 345 678", text);
  EXPECT_EQ(reply.status, 200);
  // The raw string ends at the first )" so its text stops after "GSM Modem (", and the closing
  // bracket comes from the last literal.
  EXPECT_EQ(reply.body, R"({"ok":true,"channel":"modem","sentCount":1,"totalCount":1,"message":"Sent 1/1 SMS via GSM Modem ()" +
                            modem.Path() + ").\"}");
  // The leading 0 becomes +254 and the spaces go, so 0712 345 678 is dialled as +254712345678. The
  // \x1A (Ctrl-Z) ends the message text.
  EXPECT_EQ(modem.Transcript(), "AT+CMGF=1\rAT+CMGS=\"+254712345678\"\r" + text + "\x1A");
  auto messages = modem.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].number, "+254712345678");
  EXPECT_EQ(messages[0].text, text);

  auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["channel"], "GSM Modem (" + modem.Path() + ")");
  EXPECT_EQ(log[0]["status"], "Sent");
  EXPECT_EQ(log[0]["recipients"], 1);
  EXPECT_EQ(std::string(log[0]["summary"]).rfind("Dispatched 1/1 SMS", 0), 0u);
}

TEST_F(ModemSend, ThreeSpellingsOfOneNumberAreSentThreeTimes) {
  test::FakeModem modem;
  // The port argument is empty here, so the port has to come from modemPort in the settings
  // object. Duplicates are not merged even though all three entries normalise to the same number.
  ApiReply reply = SendViaModem(context_, files_, {{"modemPort", modem.Path()}}, "",
                                 "0712 345 678, 712 345 678,+254 712 345 678", "Service at 9");
  EXPECT_EQ(reply.status, 200);
  auto body = nlohmann::json::parse(reply.body);
  EXPECT_EQ(body["sentCount"], 3);
  EXPECT_EQ(body["totalCount"], 3);
  auto messages = modem.Messages();
  ASSERT_EQ(messages.size(), 3u);
  for (const auto& sms : messages) {
    EXPECT_EQ(sms.number, "+254712345678");
    EXPECT_EQ(sms.text, "Service at 9");
  }
}

TEST_F(ModemSend, AnErrorAnswerCountsAsNotSentAndNothingIsLogged) {
  test::FakeModem modem(/*refuseMessages=*/true);
  ApiReply reply = SendViaModem(context_, files_, nlohmann::ordered_json::object(), modem.Path(), "0712345678", "Hello");
  EXPECT_EQ(reply.status, 422);
  EXPECT_EQ(reply.body, R"({"ok":false,"error":"GSM Modem port )" + modem.Path() +
                            R"( did not respond to AT+CMGS. Check SIM card & signal."})");
  // Shows that the 422 comes from the modem's error answer and not from a check made before
  // sending.
  EXPECT_EQ(modem.Messages().size(), 1u) << "the modem was asked";
  EXPECT_FALSE(LogExists());
}

TEST_F(ModemSend, NumbersWithoutDigitsAreSkipped) {
  test::FakeModem modem;
  ApiReply reply = SendViaModem(context_, files_, nlohmann::ordered_json::object(), modem.Path(), "abc", "Hello");
  EXPECT_EQ(reply.status, 422);
  // Not even AT+CMGF is written when no number is left to send to.
  EXPECT_TRUE(modem.Transcript().empty());
  EXPECT_FALSE(LogExists());
}

TEST_F(ModemSend, MissingPortAsksForAScan) {
  ApiReply reply = SendViaModem(context_, files_, nlohmann::ordered_json::object(), "  ", "0712345678", "Hello");
  EXPECT_EQ(reply.status, 422);
  auto body = nlohmann::json::parse(reply.body);
  EXPECT_EQ(body["ok"], false);
  std::string error = body["error"];
  EXPECT_NE(error.find("port"), std::string::npos);
  // The closing sentence is 34 characters long. A shorter error would wrap the subtraction and
  // make substr throw.
  EXPECT_EQ(error.substr(error.size() - 34), "Click Scan Connected Hardware Now.");
}

TEST(ModemPort, OnlySerialDevicesUnderDevAreAccepted) {
  test::FakeModem modem;
  EXPECT_TRUE(IsAcceptedModemPort(modem.Path()));
  // The last entry drops the nine characters of "/dev/pts/" from the modem's path and rebuilds it
  // through "..", so it names the same device accepted above and is refused for its spelling
  // alone.
  for (const std::string& port :
       {std::string("COM3"), std::string("/tmp/modem"), std::string("/dev/null"), std::string("/dev/../etc/passwd"),
        std::string("/dev/pts/../../etc/passwd"), std::string("/dev/pts/99999"), std::string("dev/ttyUSB0"),
        std::string("/dev/pts/../pts/") + modem.Path().substr(9)})
    EXPECT_FALSE(IsAcceptedModemPort(port)) << port;
}

TEST_F(ModemSend, ARefusedPortIsNeverOpened) {
  ApiReply reply = SendViaModem(context_, files_, nlohmann::ordered_json::object(), "/dev/../tmp/x", "0712345678", "Hello");
  EXPECT_EQ(reply.status, 422);
  // A refused path gets the same wording as a modem that answers with an error.
  EXPECT_EQ(reply.body, R"({"ok":false,"error":"GSM Modem port /dev/../tmp/x did not respond to AT+CMGS. Check SIM card & signal."})");
}

}  // namespace
}  // namespace orvela::messaging
