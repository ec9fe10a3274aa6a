// What the office tests read off a screen: a form's success or error line, a screen opened from
// the menu, and whether a page fits a phone's width.
import assert from "node:assert/strict";
import {PHONE} from "./browser.js";

export async function go(page, screen) {
  await page.click(`nav [data-nav="${screen}"]`);
  await page.locator(`section[data-screen="${screen}"]`).waitFor({state: "visible"});
}

export async function okText(page, formId) {
  const ok = page.locator(`#${formId} .form-ok`);
  await ok.filter({hasText: /\S/}).waitFor();
  return (await ok.textContent()).trim();
}

export async function errorText(page, formId) {
  const error = page.locator(`#${formId} .form-error`);
  await error.waitFor({state: "visible"});
  return (await error.textContent()).trim();
}

export async function assertFitsPhone(page, what) {
  const width = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(width <= PHONE.width, `${what} fits the phone (${width}px)`);
}
