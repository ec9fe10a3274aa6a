// Search in the page against the real program: a receipt found by its number typed in small
// letters, a member found by the phone written in another form, each shown in its own table.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import {DESKTOP, launch, screenshot} from "../lib/browser.js";
import {openDashboard, screenHelpers} from "../lib/screens.js";

let session;
let page;
let receiptNo;

const {go, form, okText, errorText, pickMember} = screenHelpers(() => page);

before(async () => {
  session = await launch();
  page = await openDashboard(session.browser, DESKTOP);
});

after(async () => {
  if (session) await session.close();
});

test("a member registered and a gift recorded for the search", async () => {
  await go("people");
  const m = form("form-member");
  await m.getByLabel("Full name", {exact: true}).fill("Wanjiku Searchable");
  await m.getByLabel("Phone").fill("0733 441 552");
  await m.locator("button[type=submit]").click();
  assert.match(await okText("form-member"), /Wanjiku Searchable is registered as member MBR-\d{4}\./);

  await go("give");
  await page.locator("input[name=giverType][value=member]").check();
  await pickMember("picker-give", "Wanjiku Sea", "Wanjiku Searchable");
  const f = form("form-receipt");
  await f.getByLabel("Paid by").selectOption("Cash Envelope");
  await f.locator("#amt-tithe").fill("321");
  await f.locator("button[type=submit]").click();
  const ok = await okText("form-receipt");
  receiptNo = ok.match(/RCT-\d{4}-\d{4,}/)[0];
});

test("a receipt is found by its number in small letters", async () => {
  await go("receipts");
  const s = form("form-search-receipts");
  await s.getByLabel("Receipt number").fill(receiptNo.toLowerCase());
  await s.locator("button[type=submit]").click();
  await page.locator("#receipts-table .pager-count").filter({hasText: "1 found"}).waitFor();
  const rows = page.locator("#receipts-table tbody tr");
  assert.equal(await rows.count(), 1);
  const row = await rows.first().textContent();
  assert.ok(row.includes(receiptNo));
  assert.ok(row.includes("Wanjiku Searchable"));
  assert.ok(row.includes("321.00"));
  assert.equal((await page.locator("#receipts-table-title").textContent()).trim(), "Search results");
  await screenshot(page, "desktop-11-receipt-search");

  await s.getByLabel("From").fill("2026-03-31");
  await s.getByLabel("To").fill("2026-03-01");
  await s.locator("button[type=submit]").click();
  assert.match(await errorText("form-search-receipts"), /ends \(2026-03-01\) before it starts \(2026-03-31\)/);

  await page.locator("#sr-clear").click();
  assert.equal((await page.locator("#receipts-table-title").textContent()).trim(), "Recent receipts");
});

test("a member is found by the phone written with the country code", async () => {
  await go("people");
  await page.locator("#memberFilter").fill("+254 733 441 552");
  await page.locator("#members-table .pager-count").filter({hasText: "1 found"}).waitFor();
  const rows = page.locator("#members-table tbody tr");
  assert.equal(await rows.count(), 1);
  assert.ok((await rows.first().textContent()).includes("Wanjiku Searchable"));
  await page.locator("#memberFilterStatus").selectOption("inactive");
  await page.locator("#members-table .empty").filter({hasText: "No member matches the search."}).waitFor();
  await page.locator("#memberFilterStatus").selectOption("");
  await page.locator("#memberFilter").fill("");
  await page.locator("#members-table tbody tr").filter({hasText: "Wanjiku Searchable"}).waitFor();
  await screenshot(page, "desktop-11-member-search");
});
