// A Sunday in the browser against the real program: a batch opened for the service, gifts
// recorded into it, a wrong one voided and recorded again, the cash counted by notes and coins
// (a shortfall shown, then the recount balanced), the batch closed, its deposit slip, and the
// month's summary. With ORVELA_SCREENSHOTS set, each step leaves a screenshot in that folder.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {DESKTOP, launch, pageErrors} from "../lib/browser.js";
import {answerNextDialog as answerDialog, openDashboard, screenHelpers} from "../lib/screens.js";

let session;
let page;

const {go, form, okText, errorText, frameText} = screenHelpers(() => page);

const MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
  "November", "December"];

// Two days back: the service was on a day gone by, and its gifts are typed in today.
const serviceDay = (() => {
  const day = new Date();
  day.setDate(day.getDate() - 2);
  const pad = (n) => String(n).padStart(2, "0");
  return {iso: `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`,
    month: `${day.getFullYear()}-${pad(day.getMonth() + 1)}`, monthName: `${MONTHS[day.getMonth()]} ${day.getFullYear()}`};
})();

async function step(name) {
  const folder = process.env.ORVELA_SCREENSHOTS;
  if (!folder) return;
  fs.mkdirSync(folder, {recursive: true});
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({path: path.join(folder, name + ".png"), fullPage: true});
}

const answerNextDialog = (answer) => answerDialog(page, answer);

async function giveCash(visitor, fund, amount) {
  await go("give");
  await page.locator("input[name=giverType][value=visitor]").check();
  const f = form("form-receipt");
  await f.getByLabel("Visitor's name").fill(visitor);
  await f.getByLabel("Paid by").selectOption("Cash Envelope");
  await f.locator(`input[name=${fund}]`).fill(amount);
  await f.locator("button[type=submit]").click();
  const ok = await okText("form-receipt");
  return ok.match(/RCT-\d{4}-\d{4}/)[0];
}

async function countCash(counts) {
  const f = form("form-batch-count");
  for (const [face, pieces] of Object.entries(counts)) await f.locator(`input[name=n${face}]`).fill(pieces);
  await f.getByLabel("First counter").fill("Peter Otieno");
  await f.getByLabel("Second counter").fill("Ruth Akinyi");
  await f.locator("button[type=submit]").click();
  return okText("form-batch-count");
}

before(async () => {
  session = await launch();
  page = await openDashboard(session.browser, DESKTOP);
});

after(async () => {
  if (session) await session.close();
});

test("a batch is opened for the service and the gift screen records into it", async () => {
  await go("batches");
  const f = form("form-batch-open");
  await f.getByLabel("Service date").fill(serviceDay.iso);
  await f.getByLabel("Service", {exact: true}).fill("Sunday Main Service");
  await f.locator("button[type=submit]").click();
  assert.match(await okText("form-batch-open"), new RegExp("Batch opened for Sunday Main Service on " + serviceDay.iso));
  await page.locator("#batches-table tr").filter({hasText: serviceDay.iso}).filter({hasText: "Open"}).first().waitFor();
  await step("10-01-batch-opened");

  await go("give");
  const choice = page.locator("#giftBatch");
  await choice.locator("option", {hasText: serviceDay.iso + " · Sunday Main Service"}).first().waitFor({state: "attached"});
  assert.equal(await choice.locator("option:checked").textContent(), serviceDay.iso + " · Sunday Main Service");
});

let wrongReceipt;

test("gifts are recorded into the batch; a wrong one is voided and recorded again", async () => {
  await giveCash("Rose Achieng", "tithe", "1,000");
  await giveCash("Peter Mwangi", "offering", "500");
  wrongReceipt = await giveCash("Grace Njeri", "thanksgiving", "200");
  await step("10-02-gifts-recorded");

  await go("receipts");
  const row = page.locator("#receipts-table tr").filter({hasText: wrongReceipt});
  const asked = answerNextDialog("Typed 200 instead of 2,000");
  await row.getByRole("button", {name: "Void receipt " + wrongReceipt}).click();
  await asked;
  assert.match(await okText("form-find-receipt"), new RegExp("Receipt " + wrongReceipt + " voided"));
  await giveCash("Grace Njeri", "thanksgiving", "2,000");
  await step("10-03-voided-and-recorded-again");

  await go("batches");
  const batchRow = page.locator("#batches-table tr").filter({hasText: serviceDay.iso}).first();
  await batchRow.getByRole("button", {name: /Open the batch/}).click();
  const receipts = page.locator("#batch-receipts");
  await receipts.locator("tr").filter({hasText: wrongReceipt}).filter({hasText: "VOID: Typed 200 instead of 2,000"}).waitFor();
  assert.equal(await receipts.locator("tbody tr").count(), 4);
  assert.match(await batchRow.textContent(), /3,500\.00/);
});

test("the cash is counted: a shortfall is shown, then the recount balances", async () => {
  const first = await countCash({1000: "3", 200: "2"});
  assert.match(first, /counted KES 3,400\.00 against KES 3,500\.00 recorded, short by KES 100\.00/);
  await page.locator("#batch-difference").filter({hasText: /short by KES 100\.00/}).waitFor();
  await step("10-04-count-short");

  // The recount is typed while the screens are still reloading after the first count (a slow
  // office computer): the second Save must still be taken, not dropped.
  let releaseState;
  const stateHeld = new Promise((resolve) => { releaseState = resolve; });
  await page.route("**/api/state*", async (route) => { await stateHeld; await route.continue(); });
  try {
    const short = await countCash({1000: "3", 200: "2"});
    assert.match(short, /short by KES 100\.00/);
    const again = await countCash({1000: "3", 200: "2", 100: "1"});
    assert.match(again, /counted KES 3,500\.00 against KES 3,500\.00 recorded, balanced/);
  } finally {
    releaseState();
  }
  await page.locator("#batch-difference").filter({hasText: /balanced/}).waitFor();
  await page.unroute("**/api/state*");
  await step("10-05-count-balanced");

  await form("form-batch-count").locator("input[name=n50]").fill("2.5");
  await form("form-batch-count").locator("button[type=submit]").click();
  assert.match(await errorText("form-batch-count"), /whole number/);
  await form("form-batch-count").locator("input[name=n50]").fill("");
});

test("the batch is closed and its deposit slip shows the count and the totals", async () => {
  const asked = answerNextDialog(true);
  await page.locator("#btn-batch-close").click();
  assert.match(await asked, /takes no more gifts/);
  assert.match(await okText("form-batch-count"), /Batch closed/);
  await page.locator("#batches-table tr").filter({hasText: serviceDay.iso}).filter({hasText: "Closed"}).first().waitFor();
  await page.locator("#batch-count-title").filter({hasText: "(closed)"}).waitFor();
  assert.ok(await page.locator("#btn-batch-close").isDisabled());
  await step("10-06-batch-closed");

  await page.locator("#btn-batch-slip").click();
  const slip = await frameText("#batch-slip-doc iframe.paper-frame");
  for (const shown of ["BANK DEPOSIT SLIP", "Sunday Main Service", "Counted by Peter Otieno and Ruth Akinyi", "Balanced",
    "3,500.00", "VOID"])
    assert.ok(slip.includes(shown), "the slip shows " + shown);
  await step("10-07-deposit-slip");

  await go("give");
  const offered = await page.locator("#giftBatch option").allTextContents();
  assert.ok(!offered.some((text) => text.startsWith(serviceDay.iso + " · Sunday Main Service")), "a closed batch takes no gifts");
});

test("the month's summary is shown for the chosen month", async () => {
  await go("reports");
  const f = form("form-report");
  await f.getByLabel("Report").selectOption("summary");
  await f.getByLabel("Period").selectOption("month");
  await f.getByLabel("Month").fill(serviceDay.month);
  await f.locator("button[type=submit]").click();
  await page.frameLocator("#report-doc iframe.paper-frame").locator(".jr-period").filter({hasText: serviceDay.monthName}).waitFor();
  const summary = await frameText("#report-doc iframe.paper-frame");
  assert.ok(summary.includes("Period: " + serviceDay.monthName));
  await step("10-08-month-summary");
  assert.deepEqual(pageErrors(page), []);
});
