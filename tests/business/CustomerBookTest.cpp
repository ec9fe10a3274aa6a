/*
 * Drives the customer book endpoint over HTTP, covering saving, replacing, deleting and failure,
 * and checks the replies against the JSON file that holds the book. The book is a list with the
 * latest save first, and a save or delete reply carries the whole list as it stands afterwards.
 * Several tests run a table of steps against one server, so each step starts from the state the
 * previous one left and their order matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "messaging/SettingsFile.h"
#include "support/TestServer.h"

namespace orvela::test {
namespace {

using nlohmann::json;

const char* const kBook = "/api/zendri/customers";

class CustomerBook : public ::testing::Test {
 protected:
  json Save(const json& customer) { return server.PostOk(kBook, customer); }
  json Book() { return server.Get(kBook).Json()["customers"]; }
  std::filesystem::path BookFile() { return server.Dir().Path() / "data" / "zendri_customers.json"; }
  // An object without a name shows as "?", but an entry that is not an object would make value()
  // throw, so this is only for lists of objects.
  static std::vector<std::string> Names(const json& book) {
    std::vector<std::string> names;
    for (const json& c : book) names.push_back(c.value("name", "?"));
    return names;
  }

  TestServer server;
};

// A read must not create the file; only a save or delete may.
TEST_F(CustomerBook, ReadingAnEmptyBookWritesNothing) {
  HttpResult r = server.Get(kBook);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Json(), json({{"ok", true}, {"customers", json::array()}}));
  EXPECT_FALSE(std::filesystem::exists(BookFile()));
}

TEST_F(CustomerBook, NewCustomerGetsAnIdTrimmedTextsAndCapitalisedPinAndTag) {
  // Text is trimmed at both ends while inner spaces stay, as in the phone number. Only the PIN and
  // the tag are capitalised, and the unknown "extra" is dropped.
  json reply = Save({{"name", "  Wanjiku Njeri "}, {"phone", " 0712 345 678 "}, {"email", " wn@example.com"},
                     {"kraPin", " a123456789z "}, {"address", " Box 12, Nyeri "}, {"nfcTag", " 04:a2:ff "},
                     {"notes", " pays on Fridays "}, {"extra", "ignored"}});
  EXPECT_EQ(reply["message"], "Customer saved for instant recall!");
  const json& c = reply["customer"];
  EXPECT_TRUE(std::regex_match(c["id"].get<std::string>(), std::regex("CUST-[0-9]{17}"))) << c["id"];
  EXPECT_TRUE(std::regex_match(c["updatedAt"].get<std::string>(),
                               std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")));
  // The id and time are generated by the server, so they are checked by pattern above and then
  // copied here, which lets one comparison cover the whole object.
  json expected = {{"id", c["id"]}, {"name", "Wanjiku Njeri"}, {"phone", "0712 345 678"}, {"email", "wn@example.com"},
                   {"kraPin", "A123456789Z"}, {"address", "Box 12, Nyeri"}, {"nfcTag", "04:A2:FF"},
                   {"notes", "pays on Fridays"}, {"updatedAt", c["updatedAt"]}};
  EXPECT_EQ(c, expected);
  // Exactly these members, in this order, in the file.
  std::string text = ReadFile(BookFile());
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  EXPECT_LT(text.find("\"id\""), text.find("\"name\""));
  EXPECT_LT(text.find("\"notes\""), text.find("\"updatedAt\""));
  // Parsed as ordered_json because plain json sorts its keys and would hide the order in the file.
  nlohmann::ordered_json stored = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto it = stored[0].begin(); it != stored[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "phone", "email", "kraPin", "address", "nfcTag", "notes",
                                            "updatedAt"}));
}

TEST_F(CustomerBook, NameIsRequired) {
  // Blank text, a number and a missing name all count as no name; the number is not turned into
  // text.
  for (const json& body : {json{{"name", "   "}, {"phone", "0712"}}, json{{"name", 42}}, json::object()}) {
    HttpResult r = server.Post(kBook, body);
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(r.body, R"({"ok":false,"error":"Enter customer name."})");
  }
  // The refusal comes before any write, so not even an empty book is created.
  EXPECT_FALSE(std::filesystem::exists(BookFile()));
}

TEST_F(CustomerBook, SavingAgainReplacesByIdOrByNameAndPhone) {
  struct Step {
    json customer;
    std::vector<std::string> namesAfter;
  };
  // An entry is replaced if its id matches, or if both its name, ignoring case, and its phone
  // match. After the fourth step Akinyi's C2 entry is gone although the request sent no id, and
  // the fifth step adds a third entry because only the name matches.
  const Step steps[] = {
      {{{"id", "C1"}, {"name", "Otieno"}, {"phone", "0711"}}, {"Otieno"}},
      {{{"id", "C2"}, {"name", "Akinyi"}, {"phone", "0722"}}, {"Akinyi", "Otieno"}},
      // Same id: one entry, now first.
      {{{"id", "C1"}, {"name", "Otieno Odhiambo"}, {"phone", "0711"}}, {"Otieno Odhiambo", "Akinyi"}},
      // A new id, but the same name in other letters and the same phone: the old entry goes.
      {{{"name", "AKINYI"}, {"phone", "0722"}}, {"AKINYI", "Otieno Odhiambo"}},
      // The same name with another phone is another customer.
      {{{"name", "akinyi"}, {"phone", "0733"}}, {"akinyi", "AKINYI", "Otieno Odhiambo"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.customer.dump());
    json reply = Save(step.customer);
    EXPECT_EQ(Names(reply["customers"]), step.namesAfter);
    // The saved customer is first in the list even when it replaced an entry further down.
    EXPECT_EQ(reply["customers"][0], reply["customer"]);
    // Reads the book again, so the step is proved for later requests and not just for the reply.
    EXPECT_EQ(Names(Book()), step.namesAfter);
  }
}

TEST_F(CustomerBook, DeletesByMethodOrByActionWithTheIdInQueryOrBody) {
  // Names and phones all differ, so no save replaces another and the book starts as E, D, C, B, A.
  for (const char* id : {"A", "B", "C", "D", "E"}) Save({{"id", id}, {"name", std::string("Name ") + id}, {"phone", id}});
  struct Case {
    const char* method;
    std::string path;
    json body;
    std::vector<std::string> idsAfter;
  };
  // The parameter name matches in any case, but its value is taken raw, so "%42" does not find B.
  // An id in the body is trimmed, as is the action, which also ignores case. When query and body
  // both name an id the query wins: the fourth case removes D and leaves A. An unknown id still
  // answers 200 with the list unchanged.
  const Case cases[] = {
      {"DELETE", std::string(kBook) + "?id=%42", nullptr, {"E", "D", "C", "B", "A"}},  // not decoded: no match
      {"DELETE", std::string(kBook) + "?ID=B", nullptr, {"E", "D", "C", "A"}},
      {"DELETE", kBook, {{"id", " C "}}, {"E", "D", "A"}},
      {"POST", std::string(kBook) + "?x=1&id=D", {{"action", "delete"}, {"id", "A"}}, {"E", "A"}},
      {"POST", kBook, {{"action", " DeLeTe "}, {"id", "E"}}, {"A"}},
      {"DELETE", std::string(kBook) + "?id=nobody", nullptr, {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.dump());
    // A null body stands for sending none; dumping it would send the text "null" instead.
    HttpResult r = server.Request(c.method, c.path, c.body.is_null() ? "" : c.body.dump());
    ASSERT_EQ(r.status, 200) << r.body;
    json reply = r.Json();
    std::vector<std::string> ids;
    for (const json& customer : reply["customers"]) ids.push_back(customer["id"]);
    EXPECT_EQ(ids, c.idsAfter);
    // A delete reply has the list but no single customer, unlike a save reply.
    EXPECT_FALSE(reply.contains("customer"));
  }
}

TEST_F(CustomerBook, EntriesThatAreNotObjectsAreDroppedAndBrokenFilesReadAsEmpty) {
  WriteFile(BookFile(), R"([{"id":"A","name":"Kept","phone":""}, 7, "text", null])");
  // Counted and not passed to Names, since three of the four entries are not objects.
  EXPECT_EQ(Book().size(), 4u);  // reading leaves the file as it is
  json reply = Save({{"name", "New"}});
  // The save rewrites the list without the number, the text and the null, and keeps the one real
  // customer behind the new one.
  EXPECT_EQ(Names(reply["customers"]), (std::vector<std::string>{"New", "Kept"}));

  // Text that does not parse reads as an empty book, and the next save replaces the file with a
  // list of just the new customer.
  WriteFile(BookFile(), "{not json");
  EXPECT_EQ(Book(), json::array());
  EXPECT_EQ(Names(Save({{"name", "Fresh"}})["customers"]), std::vector<std::string>{"Fresh"});
}

// A book that cannot be written is an error the clerk sees, and the reply never claims success.
TEST_F(CustomerBook, AFailedWriteAnswers500) {
  // A folder with something in it where the file belongs: no write can replace it, even as root.
  std::filesystem::create_directories(BookFile() / "x");
  // Both ways of deleting are tried as well as saving. No customer A can be read from a folder,
  // yet the deletes must still report the failed write and not answer as if an unknown id had been
  // given.
  for (auto [method, body] : {std::pair{"POST", json{{"name", "Lost"}}}, std::pair{"DELETE", json{{"id", "A"}}},
                              std::pair{"POST", json{{"action", "delete"}, {"id", "A"}}}}) {
    SCOPED_TRACE(std::string(method) + body.dump());
    HttpResult r = server.Request(method, kBook, body.dump());
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.Json(), json({{"ok", false},
                              {"error", "The customer book could not be saved: the program's data folder could not be "
                                        "written to. Nothing was changed."}}));
  }
  // The failed attempts must leave what stood at the path untouched, including the folder's
  // content.
  EXPECT_TRUE(std::filesystem::is_directory(BookFile() / "x"));
}

}  // namespace
}  // namespace orvela::test
