/*
 * Keeps the customer list as one array that is loaded, changed and written back whole.
 * HandleCustomers picks reading, deleting or saving; both changes go through ChangeBook, which
 * runs a function from old book to new while the files are held. Those functions touch neither
 * files nor clock: stamps are taken beforehand and passed in. Each successful answer carries the
 * full resulting list.
 */
#include "business/CustomerBook.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "base/Json.h"
#include "base/Text.h"

namespace orvela::business {

namespace {

using nlohmann::ordered_json;

// Now as "yyyymmddhhnnsszzz" (local time with milliseconds), the tail of a new customer id.
std::string Stamp17() {
  auto now = std::chrono::system_clock::now();
  // Taken from the same reading as the seconds, so the two parts belong to one moment; 83 ms is
  // written "083" to keep the stamp at 17 digits.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Holds the 14 digits of date and time and the terminator.
  char text[16] = {};
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return fmt::format("{}{:03d}", text, static_cast<int>(ms));
}

std::string TrimmedMember(const nlohmann::json& request, const char* key) { return Trim(TextMember(request, key)); }

std::string DeleteId(const SuiteRequest& request) {
  // An id in the query wins; the body's is used only when that one is blank.
  std::string id = Trim(request.QueryValue("id"));
  return id.empty() ? TrimmedMember(request.object, "id") : id;
}

// Decides which old entries a save replaces: the same id, or the same name and phone under another
// id. The second test keeps a customer typed in again without an id from appearing twice. Two
// entries of the same name with empty phones also count as one. The customer must have id, name
// and phone as texts, as NewCustomer builds it.
bool SameCustomer(const ordered_json& entry, const ordered_json& customer) {
  std::string id = TextMember(entry, "id");
  if (id == customer["id"].get<std::string>()) return true;
  return SameTextAscii(TextMember(entry, "name"), customer["name"].get<std::string>()) &&
         TextMember(entry, "phone") == customer["phone"].get<std::string>();
}

// Writes the new book while the files are held; a refusal when it could not be written.
Result SaveBook(const SuiteContext& context, const HeldFiles& held, const ordered_json& book) {
  if (held.Save(context.CustomersFile(), book)) return Result::Ok();
  return Result::Refused(500, "The customer book could not be saved: the program's data folder could not be "
                              "written to. Nothing was changed.");
}

// saved is null for reads and deletions, which leaves out the customer and the message.
void BookReply(ApiReply& reply, const ordered_json& book, const ordered_json* saved) {
  ordered_json body;
  body["ok"] = true;
  if (saved) body["customer"] = *saved;
  body["customers"] = book;
  if (saved) body["message"] = "Customer saved for instant recall!";
  JsonReply(reply, body);
}

// Runs change (old book -> new book) while the files are held and answers with the new book.
template <class Change>
void ChangeBook(const SuiteContext& context, SettingsFiles& files, ApiReply& reply, const ordered_json* saved,
                Change&& change) {
  // Filled inside the callback but declared outside, so the reply can be built after WithFiles
  // returns. Loading and saving share one callback, so the change applies to the book as it stands
  // then.
  ordered_json book;
  Result written = files.WithFiles([&](const HeldFiles& held) {
    book = change(LoadCustomers(context, held));
    return SaveBook(context, held, book);
  });
  if (written)
    BookReply(reply, book, saved);
  else
    ErrorReply(reply, written);
}

}  // namespace

ordered_json LoadCustomers(const SuiteContext& context, const HeldFiles& files) {
  ordered_json book = files.Load(context.CustomersFile(), ordered_json::array());
  return book.is_array() ? book : ordered_json::array();
}

ordered_json NewCustomer(const nlohmann::json& request, const std::string& stamp17, const std::string& savedAt) {
  std::string id = TrimmedMember(request, "id");
  ordered_json customer;
  // Keeping the id that was sent is what makes an edit replace its old entry instead of adding
  // another.
  customer["id"] = id.empty() ? "CUST-" + stamp17 : id;
  customer["name"] = TrimmedMember(request, "name");
  customer["phone"] = TrimmedMember(request, "phone");
  customer["email"] = TrimmedMember(request, "email");
  customer["kraPin"] = AsciiUpper(TrimmedMember(request, "kraPin"));
  customer["address"] = TrimmedMember(request, "address");
  customer["nfcTag"] = AsciiUpper(TrimmedMember(request, "nfcTag"));
  customer["notes"] = TrimmedMember(request, "notes");
  customer["updatedAt"] = savedAt;
  return customer;
}

ordered_json WithCustomer(const ordered_json& book, const ordered_json& customer) {
  // Saving a changed B into [A, B, C] gives [B, A, C]: the saved customer moves to the front and
  // the others keep their order.
  ordered_json out = ordered_json::array({customer});
  for (const ordered_json& entry : book)
    if (entry.is_object() && !SameCustomer(entry, customer)) out.push_back(entry);
  return out;
}

ordered_json WithoutCustomer(const ordered_json& book, const std::string& id) {
  // An id that matches nothing is no error: the book is written again and the answer is still ok.
  ordered_json out = ordered_json::array();
  for (const ordered_json& entry : book)
    if (entry.is_object() && TextMember(entry, "id") != id) out.push_back(entry);
  return out;
}

void HandleCustomers(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                     ApiReply& reply) {
  const std::string& method = request.http.method;
  if (method == "GET") {
    BookReply(reply, files.WithFiles([&](const HeldFiles& held) { return LoadCustomers(context, held); }), nullptr);
    return;
  }
  // Tested before the name check, because a deletion need not carry a name. What is neither a GET
  // nor a deletion is treated as a save.
  if (method == "DELETE" || AsksToDelete(request.object)) {
    std::string id = DeleteId(request);
    ChangeBook(context, files, reply, nullptr, [&](const ordered_json& book) { return WithoutCustomer(book, id); });
    return;
  }
  if (TrimmedMember(request.object, "name").empty()) {
    ErrorReply(reply, "Enter customer name.", 422);
    return;
  }
  // Built once, before the files are held, so the stored entry and the one in the reply are the
  // same, id and time included.
  ordered_json customer = NewCustomer(request.object, Stamp17(), NowLocal("%Y-%m-%d %H:%M:%S"));
  ChangeBook(context, files, reply, &customer, [&](const ordered_json& book) { return WithCustomer(book, customer); });
}

}  // namespace orvela::business
