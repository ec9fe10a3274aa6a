// Corrections a treasurer makes in a real week, in the browser against the real program (after
// the first day's records): amounts typed wrong are refused before sending, a large gift asks
// for confirmation, a wrong receipt is voided with its reason and recorded again, a reprint says
// COPY, a duplicate member is warned about and merged, a pledge change is confirmed, a fractional
// head count is refused, and a statement import shows its four counts with the refused lines.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import {DESKTOP, launch, screenshot} from "../lib/browser.js";
import {answerNextDialog as answerDialog, openDashboard, screenHelpers} from "../lib/screens.js";

let session;
let page;

const {go, form, okText, errorText, pickMember, frameText} = screenHelpers(() => page);

// Answers the next browser dialog (confirm or prompt) and remembers what it asked.
const answerNextDialog = (answer) => answerDialog(page, answer);

before(async () => {
  session = await launch();
  page = await openDashboard(session.browser, DESKTOP);
});

after(async () => {
  if (session) await session.close();
});

test("an amount typed as 1,5 is refused before anything is sent", async () => {
  await go("give");
  await page.locator("input[name=giverType][value=visitor]").check();
  const f = form("form-receipt");
  await f.getByLabel("Visitor's name").fill("Rose Achieng");
  await f.getByLabel("Paid by").selectOption("Cash Envelope");
  await f.getByLabel("Zaka (Tithe)").fill("1,5");
  await f.locator("button[type=submit]").click();
  assert.match(await errorText("form-receipt"), /Zaka \(Tithe\): please type a number, for example 1500 or 1,500\.50\./);
  await f.getByLabel("Zaka (Tithe)").fill("");
});

test("a gift above the confirmation threshold asks first, and a wrong one is voided and recorded again", async () => {
  const f = form("form-receipt");
  await f.getByLabel("Visitor's name").fill("Rose Achieng");
  await f.getByLabel("Sadaka (Sunday Offering)").fill("250,000");
  const asked = answerNextDialog(false);
  await f.locator("button[type=submit]").click();
  assert.match(await asked, /KES 250,000\.00, which is above KES 100,000\.00/);
  assert.match(await okText("form-receipt"), /Nothing recorded/);

  const asked2 = answerNextDialog(true);
  await f.locator("button[type=submit]").click();
  await asked2;
  const ok = await okText("form-receipt");
  const receiptNo = ok.match(/RCT-\d{4}-\d{4}/)[0];

  await go("receipts");
  const row = page.locator("#receipts-table tr").filter({hasText: receiptNo});
  const reason = answerNextDialog("Typed 250,000 instead of 2,500");
  await row.getByRole("button", {name: "Void receipt " + receiptNo}).click();
  assert.match(await reason, /stays in the register marked VOID/);
  assert.match(await okText("form-find-receipt"), new RegExp("Receipt " + receiptNo + " voided"));
  await row.filter({hasText: "VOID: Typed 250,000 instead of 2,500"}).waitFor();
  const a4 = await frameText("#receipt-doc iframe.paper-frame");
  assert.ok(a4.includes("VOID"), "the printed receipt says VOID");
  assert.ok(a4.includes("Reason: Typed 250,000 instead of 2,500"));
  await screenshot(page, "desktop-20-receipt-voided");

  await go("give");
  await page.locator("input[name=giverType][value=visitor]").check();
  await f.getByLabel("Visitor's name").fill("Rose Achieng");
  await f.getByLabel("Paid by").selectOption("Cash Envelope");
  await f.getByLabel("Sadaka (Sunday Offering)").fill("2,500");
  await f.locator("button[type=submit]").click();
  assert.match(await okText("form-receipt"), /recorded: KES 2,500\.00\./);
});

test("a reprint is marked COPY with its count", async () => {
  await go("receipts");
  const row = page.locator("#receipts-table tr").filter({hasText: /RCT-\d{4}-0001/});
  await row.getByRole("button", {name: /Show and reprint receipt/}).click();
  const caption = page.locator("#receipt-doc").filter({hasText: /COPY \d+/});
  await caption.waitFor();
  const thermal = await page.locator("#receipt-doc pre.thermal").textContent();
  assert.match(thermal, /COPY \d+/);
  await screenshot(page, "desktop-21-receipt-copy");
});

test("a member registered twice is warned about, then the duplicate is merged", async () => {
  await go("people");
  const m = form("form-member");
  await m.getByLabel("Full name", {exact: true}).fill("jane wanjiru");
  await m.getByLabel("Phone").fill("0712345678");
  const asked = answerNextDialog(true);
  await m.locator("button[type=submit]").click();
  assert.match(await asked, /already registered as MBR-0001/);
  const ok = await okText("form-member");
  const code = ok.match(/MBR-\d{4}/)[0];

  const row = page.locator("#members-table tr").filter({hasText: code});
  await row.getByRole("button", {name: /Correct jane wanjiru/}).click();
  const e = form("form-member-edit");
  await e.waitFor({state: "visible"});
  await e.getByLabel(/Duplicate of/).selectOption({label: "MBR-0001 Jane Wanjiru"});
  const confirmMerge = answerNextDialog(true);
  await page.click("#memberMerge");
  assert.match(await confirmMerge, new RegExp("Merge " + code));
  await page.locator("#members-table tr").filter({hasText: code}).waitFor({state: "detached"});
  await screenshot(page, "desktop-22-member-merged");
});

test("a second pledge shows the first and asks before changing it", async () => {
  await go("project");
  await pickMember("picker-pledge", "Jane", "Jane Wanjiru");
  await form("form-pledge").getByLabel("Pledged amount (KES)").fill("12000");
  const asked = answerNextDialog(true);
  await form("form-pledge").locator("button[type=submit]").click();
  assert.match(await asked, /already pledged KES 10,000\.00.*Change the pledge to KES 12,000\.00\?/s);
  assert.match(await okText("form-pledge"), /Pledge saved for Jane Wanjiru/);
  await page.locator("#pledges-table tr").filter({hasText: "12,000.00"}).waitFor();
});

test("a fractional head count is refused before sending", async () => {
  await go("services");
  const a = form("form-attendance");
  await a.getByLabel("Men", {exact: true}).fill("2.5");
  await a.locator("button[type=submit]").click();
  assert.match(await errorText("form-attendance"), /Men: please type a whole number of people/);
  await a.getByLabel("Men", {exact: true}).fill("");
});

test("a statement import shows its four counts and each refused line", async () => {
  await go("mpesa");
  await page.locator("#csvText").fill([
    "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES",
    "RKW1AAA111,2026-12-20 09:10,0712345678,JANE WANJIRU,TITHE,\"1,500.00\"",
    "RKW2BBB222,2026-12-20 09:15,0799000555,UNKNOWN,SUNDAY,abc",
    "",
  ].join("\r\n"));
  await form("form-import").locator("button[type=submit]").click();
  assert.match(await okText("form-import"), /1 matched .* 0 waiting .* 0 already recorded before, 1 refused\./);
  const counts = (await page.locator("#import-counts").textContent()).replace(/\s+/g, " ");
  assert.match(counts, /1 Matched/);
  assert.match(counts, /Line 3: the amount "abc" is not an amount/);
  await screenshot(page, "desktop-23-import-counts");
});

test("a Jumuiya is renamed and set aside, keeping its members", async () => {
  await go("people");
  const renamed = answerNextDialog("St. Peter the Apostle");
  await page.getByRole("button", {name: "Rename St. Peter"}).click();
  await renamed;
  assert.match(await okText("form-group"), /St\. Peter is now St\. Peter the Apostle\./);
  await page.getByRole("button", {name: "Set aside St. Peter the Apostle"}).click();
  assert.match(await okText("form-group"), /set aside; its members keep their history/);
  const row = page.locator("#groups-table tr").filter({hasText: "St. Peter the Apostle"});
  await row.filter({hasText: "Set aside"}).waitFor();
  await page.locator("#members-table tr").filter({hasText: "St. Peter the Apostle"}).first().waitFor();
});
