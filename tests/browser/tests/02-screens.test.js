// Every screen at the office desktop size and on a phone reaching the computer over the
// LAN: each is photographed for a person to look at, and none may be wider than the phone.
// Runs after the treasurer's day, so the screens hold real records.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import {DESKTOP, PHONE, baseUrl, launch, openPage, screenshot} from "../lib/browser.js";

const SCREENS = ["dashboard", "give", "receipts", "people", "project", "mpesa", "services", "sms", "reports", "settings",
  "staff", "backups", "messaging", "printers", "notifications", "updates", "about"];

let session;

before(async () => { session = await launch(); });
after(async () => { if (session) await session.close(); });

async function visitAll(viewport, prefix) {
  const page = await openPage(session.browser, viewport);
  await page.goto(baseUrl() + "/");
  await page.locator("#kpi-grid .kpi").first().waitFor();
  const overflowing = [];
  for (const [i, screen] of SCREENS.entries()) {
    await page.goto(baseUrl() + "/#" + screen);
    await page.locator(`section[data-screen="${screen}"]`).waitFor({state: "visible"});
    await page.locator(".topbar .brand-name").filter({hasText: "St. Monica Parish, Kitui"}).waitFor();
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    if (width > viewport.width) overflowing.push(`${screen} is ${width}px wide`);
    await screenshot(page, `${prefix}-${String(i + 1).padStart(2, "0")}-${screen}`);
  }
  return {page, overflowing};
}

test("a gift can be recorded with the keyboard alone, and every receipt field has a name", async () => {
  const page = await openPage(session.browser, DESKTOP);
  await page.goto(baseUrl() + "/#give");
  const f = page.locator("#form-receipt");
  // The fund fields take the church's own labels once the ledger's state has arrived.
  await page.locator(".topbar .brand-name").filter({hasText: "St. Monica"}).waitFor();
  for (const name of ["Member (type a name, member code or phone)", "Paid by", "M-Pesa confirmation code",
    "Zaka (Tithe)", "Sadaka (Sunday Offering)", "Parish Development / Harambee", "Caritas / Needy",
    "Shukrani (Thanksgiving)", "Service or note (optional)"]) {
    const role = name === "Paid by" || name.startsWith("Member") ? "combobox" : "textbox";
    assert.equal(await f.getByRole(role, {name, exact: true}).count(), 1, `one field is named ${name}`);
  }
  await f.getByRole("combobox", {name: "Member (type a name, member code or phone)"}).focus();
  await page.keyboard.type("mbr-0001");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await page.locator("#picker-give .picker-chosen").filter({hasText: "Jane Wanjiru · MBR-0001"}).waitFor();
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "paymentMode");
  await page.keyboard.type("Cash");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "amt-tithe");
  await page.keyboard.type("250");
  await page.keyboard.press("Enter");
  const ok = f.locator(".form-ok").filter({hasText: /recorded/});
  await ok.waitFor();
  assert.match(await ok.textContent(), /Receipt RCT-\d{4}-\d{4} recorded: KES 250\.00\./);
  assert.deepEqual(page.consoleErrors, []);
  await page.context().close();
});

test("every screen fits the desktop window", async () => {
  const {page, overflowing} = await visitAll(DESKTOP, "screen-desktop");
  assert.deepEqual(overflowing, []);
  assert.deepEqual(page.consoleErrors, []);
  await page.context().close();
});

test("every screen fits a phone, and a gift can be recorded from it", async () => {
  const {page, overflowing} = await visitAll(PHONE, "screen-phone");
  assert.deepEqual(overflowing, []);

  await page.goto(baseUrl() + "/#give");
  const f = page.locator("#form-receipt");
  await f.getByLabel("A visitor").check();
  await f.getByLabel("Visitor's name").fill("Ruth Ndinda");
  await f.getByLabel("Paid by").selectOption("Cash Envelope");
  await f.getByLabel("Shukrani (Thanksgiving)").fill("450");
  await f.locator("button[type=submit]").click();
  const ok = f.locator(".form-ok").filter({hasText: /recorded/});
  await ok.waitFor();
  assert.match(await ok.textContent(), /Receipt RCT-\d{4}-\d{4} recorded: KES 450\.00\./);
  await page.frameLocator("#give-doc iframe.paper-frame").locator("body").filter({hasText: "Ruth Ndinda"}).waitFor();
  await screenshot(page, "screen-phone-11-give-receipt");
  const width = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(width <= PHONE.width, `the receipt fits the phone (${width}px)`);
  assert.deepEqual(page.consoleErrors, []);
  assert.deepEqual(page.outsideRequests, []);
  await page.context().close();
});
