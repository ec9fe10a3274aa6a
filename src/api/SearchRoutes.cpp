// Search routes: receipts and members by any of their keys, a page at a time. Each answers with
// the rows in the shape of the dashboard's lists and the count over all pages.
#include <initializer_list>
#include <utility>

#include "api/LedgerRoutes.h"
#include "api/RequestMembers.h"
#include "api/RouteReply.h"
#include "api/StateLists.h"
#include "ledger/LedgerSearch.h"

namespace orvela::api {
namespace {

// Each text member of the request into its key (blank when missing).
void ReadKeys(const Json& r, std::initializer_list<std::pair<const char*, std::string*>> keys) {
  for (const auto& [name, key] : keys) *key = ReadText(r, name, "");
}

PageRequest PageOf(const Json& r) { return {ReadInt(r, "page", 1), ReadInt(r, "pageSize", PageRequest::kDefaultSize)}; }

template <class Row>
void ReplyWithPage(RouteContext& ctx, const SearchPage<Row>& page, const char* listName,
                   nlohmann::ordered_json rows) {
  ctx.response["ok"] = true;
  ctx.response["total"] = page.total;
  ctx.response["page"] = page.page;
  ctx.response["pageSize"] = page.size;
  ctx.response["pages"] = (page.total + page.size - 1) / page.size;
  ctx.response[listName] = std::move(rows);
}

}  // namespace

void HandleReceiptSearch(RouteContext& ctx) {
  const Json& r = *ctx.request;
  ReceiptSearch search;
  ReadKeys(r, {{"number", &search.number}, {"name", &search.name}, {"phone", &search.phone},
               {"from", &search.days.from}, {"to", &search.days.to}, {"mode", &search.mode}});
  search.fundSlot = ReadInt(r, "fund", 0);
  search.page = PageOf(r);
  auto found = SearchReceipts(ctx.store, search);
  if (!found) return Refuse(ctx, found.result);
  ReplyWithPage(ctx, found.value, "receipts", ReceiptList(found.value.rows));
}

void HandleMemberSearch(RouteContext& ctx) {
  const Json& r = *ctx.request;
  MemberSearch search;
  ReadKeys(r, {{"text", &search.text}, {"name", &search.name}, {"code", &search.code}, {"phone", &search.phone},
               {"status", &search.status}});
  search.groupId = ReadInt(r, "groupID", 0);
  search.page = PageOf(r);
  auto found = SearchMembers(ctx.store, search);
  if (!found) return Refuse(ctx, found.result);
  ReplyWithPage(ctx, found.value, "members", MemberList(found.value.rows));
}

}  // namespace orvela::api
