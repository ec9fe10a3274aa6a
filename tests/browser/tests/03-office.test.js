// The office screens against the real program and fakes of the SMS gateway and the backup vault
// on 127.0.0.1: messaging set up from the page (keys never shown back), the outbox sent through
// the gateway with the refused message left queued and its reason shown, backups run and listed
// (on this computer and in the vault), notifications, printers and About with its QR code.
// Runs after the treasurer's day on the same program, so the ledger holds real records.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import {DESKTOP, PHONE, baseUrl, launch, openPage, pageErrors, screenshot} from "../lib/browser.js";
import {REFUSED_PHONE, startFakes} from "../lib/fakes.js";
import {assertFitsPhone, errorText as formError, go as openScreen, okText as formOk} from "../lib/screens.js";

const GATEWAY_KEY = "MSP-KEY-7f3a91c2";
const REFUSED = {name: "Rehema Atieno", phone: "0700 555 111", digits: REFUSED_PHONE};

let session;
let fakes;
let page;

before(async () => {
  fakes = await startFakes();
  session = await launch();
  page = await openPage(session.browser, DESKTOP);
  await page.goto(baseUrl() + "/");
  await page.locator(".topbar .brand-name").filter({hasText: "St. Monica"}).waitFor();
});

after(async () => {
  if (session) await session.close();
  if (fakes) await fakes.close();
});

const go = (screen) => openScreen(page, screen);
const okText = (formId) => formOk(page, formId);
const errorText = (formId) => formError(page, formId);

async function onPhone(screen, name) {
  const phone = await openPage(session.browser, PHONE);
  await phone.goto(baseUrl() + "/#" + screen);
  await phone.locator(`section[data-screen="${screen}"]`).waitFor({state: "visible"});
  await phone.locator(".topbar .brand-name").filter({hasText: "St. Monica"}).waitFor();
  await phone.waitForTimeout(300);
  await screenshot(phone, name);
  await assertFitsPhone(phone, screen);
  assert.deepEqual(phone.consoleErrors, []);
  assert.deepEqual(phone.outsideRequests, []);
  await phone.context().close();
}

test("the SMS gateway is set up from the page and its key is never shown back", async () => {
  await go("messaging");
  const f = page.locator("#form-sms-gateway");
  await f.getByLabel("Send thank-you SMS through").selectOption("mspace");
  await f.getByLabel("Username").fill("stmonica");
  await f.getByLabel("Sender ID").fill("STMONICA");
  await f.getByLabel("Secret key", {exact: true}).fill(GATEWAY_KEY);
  await f.locator("button[type=submit]").click();
  assert.equal(await okText("form-sms-gateway"), "SMS settings saved.");
  assert.equal(await f.getByLabel("Secret key", {exact: true}).inputValue(), "", "the typed key is cleared from the form");
  await page.locator("#mg-key-state").filter({hasText: "MSP-K...91c2"}).waitFor();
  const pageText = await page.evaluate(() => document.documentElement.outerHTML);
  assert.ok(!pageText.includes(GATEWAY_KEY), "the key appears nowhere on the page");
  await screenshot(page, "office-desktop-01-messaging");
  await onPhone("messaging", "office-phone-01-messaging");
});

test("sending the outbox marks sent only what the gateway accepted and shows why the rest wait", async () => {
  await go("people");
  const m = page.locator("#form-member");
  await m.getByLabel("Full name").fill(REFUSED.name);
  await m.getByLabel("Phone").fill(REFUSED.phone);
  await m.locator("button[type=submit]").click();
  await okText("form-member");
  await go("give");
  await page.locator("#picker-give input[role=combobox]").fill(REFUSED.name);
  await page.locator("#picker-give [role=option]").filter({hasText: REFUSED.name}).first().click();
  await page.locator("#form-receipt").getByLabel("Paid by").selectOption("Cash Envelope");
  await page.locator("#amt-tithe").fill("300");
  await page.locator("#form-receipt button[type=submit]").click();
  await okText("form-receipt");

  await go("sms");
  const queuedText = await page.locator("#sms-queued").textContent();
  const queued = Number(queuedText.replace(/\D/g, ""));
  assert.ok(queued >= 2, "the day's receipts and the new one wait: " + queuedText);
  const before = fakes.seen.length;
  await page.locator("#form-dispatch button[type=submit]").click();
  assert.equal(await okText("form-dispatch"), `${queued - 1} messages sent. 1 could not be sent and stay queued.`);
  const notSent = (await page.locator("#sms-not-sent").textContent()).replace(/\s+/g, " ");
  assert.match(notSent, new RegExp("\\+" + REFUSED.digits + ": MSpace Bulk SMS v2 dispatched: 0/1"));
  await page.locator("#sms-queued").filter({hasText: "1 message queued"}).waitFor();
  const sent = fakes.seen.slice(before).filter((r) => r.url.startsWith("/smsapi/"));
  assert.equal(sent.length, queued, "one request per queued message");
  assert.ok(sent.every((r) => r.headers.apikey === GATEWAY_KEY), "each carries the stored key");
  assert.ok(sent.some((r) => JSON.parse(r.body).message.includes(REFUSED.name)));
  await screenshot(page, "office-desktop-02-sms-sent");

  // The screen draws what it last knew, then its log arrives fresh from the program.
  await go("messaging");
  const logTable = page.locator("#sms-log-table");
  await logTable.filter({hasText: /Sent \(111\)/}).waitFor();
  assert.match(await logTable.textContent(), /Rejected/);
});

test("a stored key can be removed, and a test message then says what is missing", async () => {
  await go("messaging");
  const f = page.locator("#form-sms-gateway");
  await f.getByLabel("Remove the stored secret key").check();
  await f.locator("button[type=submit]").click();
  await okText("form-sms-gateway");
  await page.locator("#mg-key-state").filter({hasText: "No key stored yet."}).waitFor();
  const t = page.locator("#form-sms-test");
  await t.getByLabel("To (phone or e-mail)").fill("0712345678");
  await t.locator("button[type=submit]").click();
  assert.equal(await errorText("form-sms-test"), "Enter your MSpace Username, Secret Key, and Sender ID first.");
  await f.getByLabel("Secret key", {exact: true}).fill(GATEWAY_KEY);
  await f.locator("button[type=submit]").click();
  await page.locator("#mg-key-state").filter({hasText: "MSP-K...91c2"}).waitFor();
  await t.locator("button[type=submit]").click();
  assert.match(await okText("form-sms-test"), /1\/1 recipient\(s\) confirmed/);
});

test("providers keep their keys masked and a key can be cleared", async () => {
  await go("messaging");
  const p = page.locator("#form-providers");
  await p.getByLabel("E-mail provider").selectOption("brevo");
  await p.getByLabel("API key", {exact: true}).fill("xkeysib-1234567890abcdef");
  await p.getByLabel("From e-mail").fill("office@stmonica.or.ke");
  await p.locator("button[type=submit]").click();
  assert.equal(await okText("form-providers"), "Provider settings saved.");
  const key = p.getByLabel("API key", {exact: true});
  assert.equal(await key.inputValue(), "");
  assert.equal(await key.getAttribute("placeholder"), "xkeys...cdef (kept)");
  await p.getByLabel("Remove this key").check();
  await p.locator("button[type=submit]").click();
  await okText("form-providers");
  assert.equal(await p.getByLabel("API key", {exact: true}).getAttribute("placeholder"), null);
  assert.equal(await p.getByLabel("From e-mail").inputValue(), "office@stmonica.or.ke");
});

test("backups: the dashboard warns until a backup succeeds; backups run, list and reach the vault", async () => {
  await go("dashboard");
  await page.locator("#dash-alerts [data-alert=backup]").filter({hasText: "never been backed up"}).waitFor();
  await go("backups");
  assert.match(await page.locator("#backup-glance").textContent(), /No backup yet/);
  await screenshot(page, "office-desktop-03-backups-empty");

  await page.locator("#form-backup-run button[type=submit]").click();
  assert.equal(await errorText("form-backup-run"), "Enter a backup password of at least 4 characters.");

  const f = page.locator("#form-backup-config");
  await f.getByLabel("Back up automatically").check();
  await f.getByLabel("How often").selectOption("weekly");
  await f.getByLabel("Backup password").fill("kitui-2026");
  await f.getByLabel("Also keep each backup in the online vault").check();
  await f.getByLabel("Vault account e-mail").fill("Treasurer@StMonica.or.ke");
  await f.locator("button[type=submit]").click();
  assert.equal(await okText("form-backup-config"), "Backup settings saved.");
  assert.equal(await f.getByLabel("Backup password").inputValue(), "");
  assert.equal(await f.getByLabel("Backup password").getAttribute("placeholder"), "******** (kept)");
  assert.match(await page.locator("#backup-glance").textContent(), /every week/);

  await page.locator("#form-backup-run button[type=submit]").click();
  assert.match(await okText("form-backup-run"), /^Backup saved safely to Device & Remote Cloud \(orvela-vinto_\d{8}_\d{6}\.zndbkp\)\.$/);
  assert.match(await page.locator("#backup-glance").textContent(), /Succeeded/);
  assert.equal(await page.locator("#backup-list tbody tr").count(), 1);
  assert.equal(fakes.vault.length, 1, "the vault received the archive");
  assert.ok(!JSON.stringify(fakes.seen).includes("kitui-2026"), "the password never leaves the computer");
  await screenshot(page, "office-desktop-04-backups");

  await page.locator("#form-backup-cloud button[type=submit]").click();
  await page.locator("#cloud-list tbody tr").first().waitFor();
  assert.match(await page.locator("#cloud-list").textContent(), /orvela-vinto_\d{8}_\d{6}\.zndbkp/);
  await page.locator("#form-backup-cloud:not([aria-busy])").waitFor();
  page.once("dialog", (dialog) => dialog.accept());
  await page.locator("#cloud-list button").filter({hasText: "Delete"}).click();
  assert.match(await okText("form-backup-cloud"), /was deleted from the vault/);
  assert.equal(fakes.vault.length, 0);

  await go("dashboard");
  assert.equal(await page.locator("#dash-alerts [data-alert=backup]").count(), 0, "the warning is gone after a good backup");
  await onPhone("backups", "office-phone-04-backups");
});

test("notifications list what happened, with an unread count until they are seen", async () => {
  await page.reload();
  await page.locator("#bell-count").filter({hasText: /^[1-9]/}).waitFor();
  await go("notifications");
  assert.match(await page.locator("#notify-list").textContent(), /Backup Saved/);
  await page.locator("#bell-count").waitFor({state: "hidden"});
  const f = page.locator("#form-notify-switch");
  await f.getByLabel(/desktop notifications too/).uncheck();
  await f.locator("button[type=submit]").click();
  assert.match(await okText("form-notify-switch"), /Desktop notifications are off/);
  await page.reload();
  await page.locator("section[data-screen=notifications]").waitFor();
  await page.waitForFunction(() => document.querySelector("#notify-list tbody"));
  assert.equal(await page.locator("#nt-enabled").isChecked(), false);
  await screenshot(page, "office-desktop-05-notifications");
  await onPhone("notifications", "office-phone-05-notifications");
});

test("printers: a scan reports what it found, and every printer action answers in the form", async () => {
  await go("printers");
  await page.locator("#form-scan button[type=submit]").click();
  assert.match(await okText("form-scan"), /^Found \d+ printers? and \d+ modems?\.$/);
  await page.locator("#scan-when").filter({hasText: /Last scan: \d{4}-\d{2}-\d{2}/}).waitFor();
  await page.locator("#pr-auto").check();
  await page.locator("#form-printer button[type=submit]").click();
  assert.match(await okText("form-printer"), /right after each gift\./);
  await page.click("#btn-print-test");
  await page.locator("#form-printer .form-ok, #form-printer .form-error").filter({hasText: /\S/}).first().waitFor();
  await screenshot(page, "office-desktop-06-printers");
  await onPhone("printers", "office-phone-06-printers");
});

test("exports and the statement template are downloaded by the browser, named by report and day", async () => {
  // The day on the browser's own calendar, as the file names carry it.
  const day = await page.evaluate(() => {
    const d = new Date();
    return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0");
  });
  await go("reports");
  await page.locator("#reportKind").selectOption("summary");
  const downloads = [];
  page.on("download", (download) => downloads.push(download));
  await page.getByRole("button", {name: "Export to the computer"}).click();
  assert.match(await okText("form-report"), /^Downloaded to this browser/);
  for (let i = 0; i < 100 && downloads.length < 2; i++) await page.waitForTimeout(100);
  const names = downloads.map((d) => d.suggestedFilename()).sort();
  assert.deepEqual(names, [`financial-summary-sign-off_${day}.html`, `receipts-register_${day}.csv`]);
  const register = fs.readFileSync(await downloads.find((d) => d.suggestedFilename().endsWith(".csv")).path(), "utf8");
  assert.match(register, /Rehema Atieno/);

  await go("mpesa");
  const [template] = await Promise.all([page.waitForEvent("download"), page.click("#btn-template")]);
  assert.equal(template.suggestedFilename(), `mpesa-statement-template_${day}.csv`);
  assert.equal(fs.readFileSync(await template.path(), "utf8"), "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES\r\n");
});

test("about: version, machine id and the phone address with a QR code drawn by the page", async () => {
  await go("about");
  const info = await (await fetch(baseUrl() + "/api/zendri/info")).json();
  const facts = (await page.locator("#about-facts").textContent()).replace(/\s+/g, " ");
  assert.ok(facts.includes(info.version) && facts.includes(info.machineId));
  assert.equal(await page.locator("#about-address").textContent(), info.lanPhoneURL);
  const viewBox = await page.locator("#about-qr svg").getAttribute("viewBox");
  const side = info.lanPhoneQR.length + 8;
  assert.equal(viewBox, `0 0 ${side} ${side}`);
  const dark = info.lanPhoneQR.join("").split("").filter((c) => c === "1").length;
  const drawn = (await page.locator("#about-qr path").getAttribute("d")).match(/M/g).length;
  assert.equal(drawn, dark, "one square per dark module");
  await screenshot(page, "office-desktop-07-about");
  await onPhone("about", "office-phone-07-about");
  // The refusals asked for above (no password, no key) were shown in their forms; nothing else went wrong.
  assert.deepEqual(pageErrors(page), []);
  assert.deepEqual(page.outsideRequests, []);
});
