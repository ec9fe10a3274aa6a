// A new church from the first run to staff access, on a program of its own: the first-run
// screens set up the church, the administrator's PIN and backups; the administrator adds a
// cashier and a viewer; the cashier records a gift but cannot open staff, backup or messaging
// settings; the viewer cannot write; five wrong PINs bring the wait; and the page locks after
// the idle minutes and signs in again without losing the gift being typed.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import {DESKTOP, PHONE, launch, openPage, pageErrors, screenshot} from "../lib/browser.js";
import {startProgram} from "../lib/program.js";
import {assertFitsPhone, errorText, go as openScreen, okText} from "../lib/screens.js";

const CHURCH = "Holy Trinity ACK, Machakos";
const ADMIN = {name: "Grace Mwende", pin: "2468"};
const CASHIER = {name: "Peter Kioko", username: "peter", pin: "1357"};
const VIEWER = {name: "Ann Mutua", username: "ann", pin: "9753"};

let session;
let program;
let page;

before(async () => {
  program = await startProgram();
  session = await launch();
  page = await openPage(session.browser, DESKTOP, program.url);
});

after(async () => {
  if (session) await session.close();
  if (program) await program.stop();
});

const go = (screen) => openScreen(page, screen);

// Signs in from the open sign-in screen: the name chosen, the PIN tapped on the pad.
async function signInWithPad(p, who, pin) {
  const overlay = p.locator("#signin");
  await overlay.waitFor({state: "visible"});
  await overlay.locator(".signin-user").filter({hasText: who}).click();
  for (const digit of pin) await overlay.locator(".pin-key").filter({hasText: new RegExp("^" + digit + "$")}).click();
  await overlay.locator("button[type=submit]").click();
}

async function signedInAs(p, who) {
  await p.locator("#signin").waitFor({state: "hidden"});
  // Attached rather than visible: a phone's top bar has no room for the name.
  await p.locator("#session-who").filter({hasText: who}).waitFor({state: "attached"});
}

async function signOut() {
  await page.click("#btn-sign-out");
  await page.locator("#session-who").filter({hasText: "Not signed in"}).waitFor();
}

// With staff access on, the page's first reads are refused until someone signs in; the browser
// logs each such 401 itself, and the page answers them by opening the sign-in screen.
const refusedBeforeSignIn = /^Failed to load resource: the server responded with a status of 401/;

async function visibleNav(p) {
  return p.locator("nav [data-nav]:visible").evaluateAll((links) => links.map((a) => a.dataset.nav));
}

test("first run: the page leads through church details, the administrator's PIN and backups", async () => {
  await page.goto(program.url + "/");
  const alert = page.locator("#dash-alerts [data-alert=welcome]");
  await alert.waitFor();
  await screenshot(page, "staff-desktop-01-first-run-dashboard");
  await go("give");
  assert.match(await page.locator("#give-alerts").textContent(), /placeholder name .Our Church \/ Parish./);
  await page.locator("#give-alerts a").click();
  await page.locator("section[data-screen=welcome]").waitFor({state: "visible"});
  await screenshot(page, "staff-desktop-02-welcome-church");

  const church = page.locator("#form-welcome-church");
  await church.locator("button[type=submit]").click();
  assert.equal(await errorText(page, "form-welcome-church"), "Type the church's or parish's name.");
  await church.getByLabel("Church or parish name").fill(CHURCH);
  await church.getByLabel("Tradition").selectOption("ack");
  await church.getByLabel("Postal address").fill("P.O. Box 40-90100, Machakos");
  await church.locator("button[type=submit]").click();
  const admin = page.locator("#form-welcome-admin");
  await admin.waitFor({state: "visible"});
  await page.locator(".topbar .brand-name").filter({hasText: CHURCH}).waitFor();

  await admin.getByLabel("Your name").fill(ADMIN.name);
  await admin.getByLabel("PIN (4 to 8 digits)").fill("12");
  await admin.locator("button[type=submit]").click();
  assert.equal(await errorText(page, "form-welcome-admin"), "The PIN must be 4 to 8 digits.");
  await admin.getByLabel("PIN (4 to 8 digits)").fill(ADMIN.pin);
  await admin.locator("button[type=submit]").click();
  const backup = page.locator("#form-welcome-backup");
  await backup.waitFor({state: "visible"});
  await signedInAs(page, ADMIN.name);
  await screenshot(page, "staff-desktop-03-welcome-backup");
  await backup.getByLabel("Backup password (at least 4 characters)").fill("trinity-26");
  await backup.locator("button[type=submit]").click();
  await page.locator("section[data-screen=dashboard]").waitFor({state: "visible"});
  assert.equal(await page.locator("#dash-alerts [data-alert=welcome]").count(), 0);

  const status = await page.evaluate(() => orvela.api.get("/api/zendri/backup/status"));
  assert.equal(status.config.enabled, true);
  assert.equal(status.config.passphraseConfigured, true);
  assert.equal(status.config.interval, "daily");
});

test("the administrator adds a cashier and a viewer; PINs are never shown back", async () => {
  await go("staff");
  const f = page.locator("#form-staff-user");
  for (const person of [{...CASHIER, role: "Cashier / Front Desk"}, {...VIEWER, role: "Read-Only Viewer"}]) {
    await f.getByLabel("Name", {exact: true}).fill(person.name);
    await f.getByLabel("User name").fill(person.username);
    await f.getByLabel("Role").selectOption({label: person.role});
    await f.getByLabel("PIN (4 to 8 digits)").fill(person.pin);
    await f.locator("button[type=submit]").click();
    assert.equal(await okText(page, "form-staff-user"), person.name + " is saved with a new PIN.");
  }
  await f.getByLabel("Name", {exact: true}).fill("Someone Else");
  await f.getByLabel("User name").fill("PETER");
  await f.locator("button[type=submit]").click();
  assert.equal(await errorText(page, "form-staff-user"), "Another staff member already uses the user name peter.");

  const users = (await page.locator("#staff-users-table").textContent()).replace(/\s+/g, " ");
  assert.match(users, /Peter Kioko.*peter.*Cashier \/ Front Desk.*Set/);
  const html = await page.evaluate(() => document.documentElement.outerHTML);
  assert.ok(!html.includes(CASHIER.pin) && !html.includes(VIEWER.pin), "no PIN appears on the page");

  const a = page.locator("#form-staff-access");
  await a.getByLabel(/Lock the page after/).fill("1");
  await a.getByLabel("Ask for a sign-in as soon as the page opens").check();
  await a.locator("button[type=submit]").click();
  assert.match(await okText(page, "form-staff-access"), /Staff access is on/);
  assert.match(await page.locator("#staff-audit-table").textContent(), /Added staff member Ann Mutua/);
  await screenshot(page, "staff-desktop-04-staff");
});

test("a cashier signs in with the PIN pad, records a gift, and cannot open staff, backup or messaging settings", async () => {
  await signOut();
  await page.click("#btn-sign-in");
  await screenshot(page, "staff-desktop-05-sign-in");
  await signInWithPad(page, CASHIER.name, CASHIER.pin);
  await signedInAs(page, CASHIER.name);
  const nav = await visibleNav(page);
  for (const screen of ["give", "receipts", "people", "printers"]) assert.ok(nav.includes(screen), screen + " is in the menu");
  for (const screen of ["staff", "backups", "messaging", "settings", "reports"]) assert.ok(!nav.includes(screen), screen + " is not in the menu");

  await go("give");
  const g = page.locator("#form-receipt");
  await g.getByLabel("A visitor").check();
  await g.getByLabel("Visitor's name").fill("Mary Wambui");
  await g.getByLabel("Paid by").selectOption("Cash Envelope");
  await page.locator("#amt-offering").fill("500");
  await g.locator("button[type=submit]").click();
  assert.match(await okText(page, "form-receipt"), /Receipt RCT-\d{4}-\d{4} recorded: KES 500\.00\./);

  for (const [screen, name] of [["staff", "Staff & roles"], ["backups", "Backups"], ["messaging", "Messaging"]]) {
    await page.goto(program.url + "/#" + screen);
    await page.locator("section[data-screen=denied]").waitFor({state: "visible"});
    assert.equal(await page.locator("#denied-text").textContent(),
      `${CASHIER.name} signs in as Cashier / Front Desk, and that role may not open ${name}.`);
  }
  await screenshot(page, "staff-desktop-06-denied");
  const refused = await page.evaluate(() => orvela.api.post("/api/zendri/integrations", {defaultPrinter: "x"}).then(() => "saved", (e) => e.status + " " + e.message));
  assert.equal(refused, "403 This action is restricted by your administrator. (Signed in as Peter Kioko, Cashier / Front Desk.)");
});

test("a viewer signs in with the keyboard and cannot write", async () => {
  await page.goto(program.url + "/#dashboard");
  await signOut();
  await page.click("#btn-sign-in");
  await page.locator("#signin .signin-user").filter({hasText: VIEWER.name}).locator("input").check();
  await page.locator("#signin-pin").focus();
  await page.keyboard.type(VIEWER.pin);
  await page.keyboard.press("Enter");
  await signedInAs(page, VIEWER.name);
  assert.deepEqual((await visibleNav(page)).filter((s) => ["give", "people", "settings", "staff"].includes(s)), []);
  await page.goto(program.url + "/#give");
  await page.locator("section[data-screen=denied]").waitFor({state: "visible"});
  const refused = await page.evaluate(() => orvela.api.post("/api/member", {name: "Not Allowed", phone: "0711000999"}).then(() => "saved", (e) => e.status + " " + e.message));
  assert.equal(refused, "403 Your account has read-only access and cannot create or modify records. (Signed in as Ann Mutua, Read-Only Viewer.)");
  const members = await page.evaluate(() => orvela.fetchState().then((s) => s.members.length));
  assert.equal(members, 0, "nothing was written");
});

test("five wrong PINs bring the wait", async () => {
  await page.goto(program.url + "/#dashboard");
  await signOut();
  await page.click("#btn-sign-in");
  for (let i = 0; i < 5; i++) {
    await signInWithPad(page, CASHIER.name, "0000");
    assert.equal(await errorText(page, "form-signin"), "Incorrect PIN. Please try again.");
  }
  await signInWithPad(page, CASHIER.name, CASHIER.pin);
  const wait = page.locator("#signin-wait");
  await wait.waitFor({state: "visible"});
  assert.match(await wait.textContent(), /Too many wrong PINs\. Wait (30|29|28) seconds before trying this account again\./);
  assert.equal(await page.locator("#form-signin button[type=submit]").isDisabled(), true);
  await screenshot(page, "staff-desktop-07-pin-wait");
});

test("the page locks after the idle minutes and signs in again without losing the gift being typed", async () => {
  const p = await openPage(session.browser, DESKTOP, program.url);
  await p.clock.install();
  await p.goto(program.url + "/#give");
  // Sign-in is asked for as soon as the page opens, and cannot be dismissed.
  await p.locator("#signin").waitFor({state: "visible"});
  assert.equal(await p.locator("#btn-signin-cancel").isVisible(), false);
  await signInWithPad(p, ADMIN.name, ADMIN.pin);
  await signedInAs(p, ADMIN.name);
  const g = p.locator("#form-receipt");
  await g.getByLabel("A visitor").check();
  await g.getByLabel("Visitor's name").fill("Joseph Musyoka");
  await g.getByLabel("Paid by").selectOption("Cash Envelope");
  await p.locator("#amt-thanksgiving").fill("1200");

  await p.clock.fastForward("01:10");
  await p.locator("#signin").waitFor({state: "visible"});
  assert.match(await p.locator("#signin-reason").textContent(), /Locked after 1 idle minute/);
  await screenshot(p, "staff-desktop-08-locked");
  await signInWithPad(p, ADMIN.name, ADMIN.pin);
  await signedInAs(p, ADMIN.name);
  assert.equal(await g.getByLabel("Visitor's name").inputValue(), "Joseph Musyoka");
  assert.equal(await p.locator("#amt-thanksgiving").inputValue(), "1200");
  await g.locator("button[type=submit]").click();
  assert.match(await okText(p, "form-receipt"), /recorded: KES 1,200\.00\./);
  // The test's fake clock is injected into every frame, the receipt's sandboxed frames too, where
  // the browser refuses it; those lines are the clock's, not the page's.
  const clockRefused = /^Blocked script execution in 'about:(blank|srcdoc)' because the document's frame is sandboxed/;
  assert.deepEqual(p.consoleErrors.filter((text) => !clockRefused.test(text) && !refusedBeforeSignIn.test(text)), []);
  assert.deepEqual(p.outsideRequests, []);
  await p.context().close();
});

test("on a phone: sign-in with the PIN pad, and the staff and welcome screens fit", async () => {
  const p = await openPage(session.browser, PHONE, program.url);
  await p.goto(program.url + "/#staff");
  await p.locator("#signin").waitFor({state: "visible"});
  await screenshot(p, "staff-phone-01-sign-in");
  await signInWithPad(p, ADMIN.name, ADMIN.pin);
  await signedInAs(p, ADMIN.name);
  for (const screen of ["staff", "welcome", "backups"]) {
    await p.goto(program.url + "/#" + screen);
    await p.locator(`section[data-screen="${screen}"]`).waitFor({state: "visible"});
    await p.waitForTimeout(300);
    await screenshot(p, "staff-phone-02-" + screen);
    await assertFitsPhone(p, screen);
  }
  assert.deepEqual(p.consoleErrors.filter((text) => !refusedBeforeSignIn.test(text)), []);
  assert.deepEqual(p.outsideRequests, []);
  await p.context().close();
  // The refusals above were asked for; nothing else may have gone wrong on the page.
  assert.deepEqual(pageErrors(page), []);
  assert.deepEqual(page.outsideRequests, []);
});
