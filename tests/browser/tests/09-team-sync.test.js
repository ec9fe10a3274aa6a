// The team sync screen against a fresh program and the fake relay on 127.0.0.1: the code and
// password saved (the password never shown back), "Sync now" bringing a phone's member and gift
// into the ledger, the refused and forbidden actions listed with their reasons and cleared, a
// wrong password explained, and the screen fitting a phone.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import {DESKTOP, PHONE, launch, openPage, pageErrors, screenshot} from "../lib/browser.js";
import {RELAY_ROOM, startFakes} from "../lib/fakes.js";
import {startProgram} from "../lib/program.js";
import {assertFitsPhone, errorText as formError, okText as formOk} from "../lib/screens.js";

let session;
let fakes;
let program;
let page;

before(async () => {
  fakes = await startFakes();
  program = await startProgram();
  session = await launch();
  page = await openPage(session.browser, DESKTOP, program.url);
  await openSync(page);
});

after(async () => {
  if (session) await session.close();
  if (program) await program.stop();
  if (fakes) await fakes.close();
});

const okText = (formId) => formOk(page, formId);
const errorText = (formId) => formError(page, formId);

async function openSync(p) {
  await p.goto(program.url + "/#sync");
  await p.locator('section[data-screen="sync"]').waitFor({state: "visible"});
  await p.locator("#sync-facts dt").first().waitFor();
}

async function ledgerText() {
  return JSON.stringify(await (await fetch(program.url + "/api/state")).json());
}

const member = (name) => ({path: "/api/member", body: {name, phone: "0722 100 200", districtID: 0}});
const gift = (visitorName, offering) => ({path: "/api/receipt", body: {visitorName, paymentMode: "Cash Envelope", offering}});

test("the code and password are saved and the password is never shown back", async () => {
  const f = page.locator("#form-sync-settings");
  await f.getByLabel("Team sync code").fill("grace7");
  await f.getByLabel("Team sync password").fill(RELAY_ROOM.passkey);
  await f.locator("button[type=submit]").click();
  assert.equal(await okText("form-sync-settings"), "Saved. Background sync is off; use Sync now.");
  assert.equal(await f.getByLabel("Team sync code").inputValue(), RELAY_ROOM.code);
  assert.equal(await f.getByLabel("Team sync password").inputValue(), "");
  await page.locator("#sy-passkey-state").filter({hasText: "A password is saved"}).waitFor();
  const pageText = await page.evaluate(() => document.documentElement.outerHTML);
  assert.ok(!pageText.includes(RELAY_ROOM.passkey), "the password appears nowhere on the page");
  await page.locator("#sync-facts").filter({hasText: "Never"}).waitFor();
});

test("a short code is refused in the form before anything is sent", async () => {
  const f = page.locator("#form-sync-settings");
  await f.getByLabel("Team sync code").fill("ab");
  await f.locator("button[type=submit]").click();
  assert.equal(await errorText("form-sync-settings"), "The team sync code needs at least 4 characters.");
  await f.getByLabel("Team sync code").fill(RELAY_ROOM.code);
});

test("sync now merges the phone's member and gift and lists what was refused", async () => {
  fakes.relay.queue.push(member("Faith Chebet"), gift("Kevin Visitor", 750), gift("Nobody Given", 0),
    {path: "/api/zendri/integrations", body: {paystackPublicKey: "pk_from_relay"}});
  await page.locator("#form-sync-now button[type=submit]").click();
  assert.equal(await okText("form-sync-now"), "Cloud Sync completed (2 mobile action(s) merged, 2 refused: see Rejected actions).");
  const ledger = await ledgerText();
  assert.ok(ledger.includes("Faith Chebet") && ledger.includes("Kevin Visitor"), "both reached the ledger");
  assert.ok(!ledger.includes("Nobody Given"));

  const rows = page.locator("#sync-rejected tbody tr");
  await rows.nth(1).waitFor();
  assert.equal(await rows.count(), 2);
  const table = await page.locator("#sync-rejected").textContent();
  assert.match(table, /POST \/api\/zendri\/integrations/);
  assert.match(table, /changed only on the office computer/);
  assert.match(table, /POST \/api\/receipt/);
  assert.match(table, /Nobody Given/);
  assert.equal(await page.locator("#nav-sync").textContent(), "2");
  assert.doesNotMatch(await page.locator("#sync-facts").textContent(), /Never/);
  const info = await (await fetch(program.url + "/api/zendri/info")).json();
  assert.equal(info.integrations.paystackPublicKey, "", "the forbidden action changed nothing");
  await screenshot(page, "sync-desktop-01-rejected");

  const phone = await openPage(session.browser, PHONE, program.url);
  await openSync(phone);
  await phone.locator("#sync-rejected tbody tr").nth(1).waitFor();
  await screenshot(phone, "sync-phone-01-rejected");
  await assertFitsPhone(phone, "sync");
  assert.deepEqual(pageErrors(phone), []);
  assert.deepEqual(phone.outsideRequests, []);
  await phone.context().close();
});

test("a second sync finds nothing new, and the list is cleared once dealt with", async () => {
  await page.locator("#form-sync-now button[type=submit]").click();
  await page.locator("#form-sync-now .form-ok").filter({hasText: "(0 mobile action(s) merged)"}).waitFor();
  const state = await (await fetch(program.url + "/api/state")).json();
  assert.equal(state.members.filter((m) => m.name === "Faith Chebet").length, 1, "the member was added once");
  await page.locator("#form-sync-rejected button[type=submit]").click();
  assert.equal(await okText("form-sync-rejected"), "The list is empty.");
  await page.locator("#sync-rejected").filter({hasText: "Nothing has been refused."}).waitFor();
  assert.equal(await page.locator("#nav-sync").isHidden(), true);
});

test("a wrong password is explained and the background switch is saved", async () => {
  const f = page.locator("#form-sync-settings");
  await f.getByLabel("Team sync password").fill("not-the-password");
  await page.locator("#form-sync-now button[type=submit]").click();
  assert.equal(await errorText("form-sync-now"), "Wrong team sync code or password.");
  await f.getByLabel("Team sync password").fill("");
  await f.getByLabel("Sync with the relay in the background every minute").check();
  await f.locator("button[type=submit]").click();
  assert.equal(await okText("form-sync-settings"), "Saved. This computer syncs with the relay every minute.");
  await page.locator("#sync-facts").filter({hasText: /Background sync\s*On/}).waitFor();
  const wrongPushes = fakes.relay.pushes.filter((p) => p.passkey === "not-the-password");
  assert.equal(wrongPushes.length, 1);
  assert.deepEqual(pageErrors(page), []);
  assert.deepEqual(page.outsideRequests, []);
});
