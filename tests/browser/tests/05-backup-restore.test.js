// A backup made from the page and downloaded by the browser is restored from the page into a
// fresh program folder: after a confirmation that says what is replaced, every receipt is back.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {DESKTOP, PHONE, launch, openPage, pageErrors, screenshot} from "../lib/browser.js";
import {startProgram} from "../lib/program.js";
import {assertFitsPhone, okText} from "../lib/screens.js";

const PASSWORD = "harambee-2026";
const GIFTS = [["Esther Nduku", "1500"], ["John Mutiso", "250.50"], ["Faith Kalekye", "3000"]];

let session;
let programs = [];
let archivePath = "";
let receiptNumbers = [];

before(async () => { session = await launch(); });
after(async () => {
  if (session) await session.close();
  for (const program of programs) await program.stop();
  if (archivePath) fs.rmSync(path.dirname(archivePath), {recursive: true, force: true});
});

async function fresh(viewport) {
  const program = await startProgram();
  programs.push(program);
  const page = await openPage(session.browser, viewport, program.url);
  await page.goto(program.url + "/");
  await page.locator("#kpi-grid .kpi").first().waitFor();
  return {program, page};
}

test("a backup downloaded from the page holds the day's receipts", async () => {
  const {page} = await fresh(DESKTOP);
  await page.evaluate(() => orvela.api.post("/api/settings", {churchName: "St. Paul's PCEA, Kangundo"}));
  for (const [name, amount] of GIFTS) {
    await page.goto(page.url().replace(/#.*$/, "") + "#give");
    const g = page.locator("#form-receipt");
    await g.getByLabel("A visitor").check();
    await g.getByLabel("Visitor's name").fill(name);
    await g.getByLabel("Paid by").selectOption("Cash Envelope");
    await page.locator("#amt-tithe").fill(amount);
    await g.locator("button[type=submit]").click();
    receiptNumbers.push((await okText(page, "form-receipt")).match(/RCT-\d{4}-\d{4}/)[0]);
  }
  await page.goto(page.url().replace(/#.*$/, "") + "#backups");
  const f = page.locator("#form-backup-config");
  await f.getByLabel("Backup password").fill(PASSWORD);
  await f.locator("button[type=submit]").click();
  await okText(page, "form-backup-config");

  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#btn-backup-download")]);
  assert.match(download.suggestedFilename(), /^orvela-vinto_\d{8}_\d{6}\.zndbkp$/);
  archivePath = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "orvela-download-")), download.suggestedFilename());
  await download.saveAs(archivePath);
  assert.match(await okText(page, "form-backup-run"), /The archive is downloading to this browser\.$/);
  assert.ok(fs.statSync(archivePath).size > 1000, "the archive was saved by the browser");
  assert.ok(!fs.readFileSync(archivePath).includes("Esther Nduku"), "the archive is encrypted");
  assert.deepEqual(pageErrors(page), []);
  assert.deepEqual(page.outsideRequests, []);
  await page.context().close();
});

test("restored from the page into a fresh program folder, after saying what it replaces", async () => {
  const {page} = await fresh(DESKTOP);
  assert.equal(await page.evaluate(() => orvela.fetchState().then((s) => s.receipts.length)), 0);
  await page.goto(page.url().replace(/#.*$/, "") + "#backups");
  const r = page.locator("#form-backup-restore");
  await page.setInputFiles("#rs-file", archivePath);
  await r.getByLabel("Its backup password").fill("not-the-password");
  await r.locator("button[type=submit]").click();
  const confirm = page.locator("#restore-confirm");
  await confirm.waitFor({state: "visible"});
  assert.match((await confirm.textContent()).replace(/\s+/g, " "),
    /replaces everything on this computer: every receipt, member, pledge and payment, the church's settings, the staff accounts and the messaging settings/);
  await page.click("#btn-restore-yes");
  await r.locator(".form-error").waitFor({state: "visible"});
  assert.equal(await page.evaluate(() => orvela.fetchState().then((s) => s.receipts.length)), 0, "a wrong password restores nothing");

  await page.setInputFiles("#rs-file", archivePath);
  await r.getByLabel("Its backup password").fill(PASSWORD);
  await r.locator("button[type=submit]").click();
  await confirm.waitFor({state: "visible"});
  await screenshot(page, "restore-desktop-01-confirm");
  await page.click("#btn-restore-no");
  await confirm.waitFor({state: "hidden"});
  assert.equal(await page.evaluate(() => orvela.fetchState().then((s) => s.receipts.length)), 0, "cancel restores nothing");

  await r.locator("button[type=submit]").click();
  await page.click("#btn-restore-yes");
  assert.match(await okText(page, "form-backup-restore"), /^Backup \(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\) restored safely! \d+ files were put back\.$/);
  await page.goto(page.url().replace(/#.*$/, "") + "#receipts");
  await page.locator(".topbar .brand-name").filter({hasText: "St. Paul's PCEA, Kangundo"}).waitFor();
  const table = await page.locator("#receipts-table").textContent();
  for (const number of receiptNumbers) assert.ok(table.includes(number), number + " is back");
  for (const [name] of GIFTS) assert.ok(table.includes(name), name + "'s receipt is back");
  await screenshot(page, "restore-desktop-02-receipts");
  assert.deepEqual(pageErrors(page), []);
  assert.deepEqual(page.outsideRequests, []);
  await page.context().close();
});

test("the restore form fits a phone", async () => {
  const {page} = await fresh(PHONE);
  await page.goto(page.url().replace(/#.*$/, "") + "#backups");
  await page.locator("section[data-screen=backups]").waitFor({state: "visible"});
  await page.waitForTimeout(300);
  await screenshot(page, "restore-phone-01-backups");
  await assertFitsPhone(page, "the backups screen");
  assert.deepEqual(page.consoleErrors, []);
  await page.context().close();
});
