// What the office tests read off a screen: a form's success or error line, a screen opened from
// the menu, and whether a page fits a phone's width.
import assert from "node:assert/strict";
import {PHONE, baseUrl, openPage} from "./browser.js";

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

// What every treasurer walk-through does on the page: move between screens, find a form, read
// the message it shows, choose a member in a picker and read a document's text.  The page is
// passed as a getter, since the tests open it in their `before` step.
export function screenHelpers(currentPage) {
  const page = () => currentPage();
  const form = (id) => page().locator("#" + id);
  return {
    form,
    go: (screen) => go(page(), screen),
    okText: (formId) => okText(page(), formId),
    errorText: (formId) => errorText(page(), formId),
    async pickMember(pickerId, typed, name) {
      const input = page().locator(`#${pickerId} input[role="combobox"]`);
      await input.fill(typed);
      await page().locator(`#${pickerId} [role="option"]`).filter({hasText: name}).first().click();
      await page().locator(`#${pickerId} .picker-chosen`).filter({hasText: name}).waitFor();
    },
    async frameText(selector) {
      const body = page().frameLocator(selector).locator("body");
      await body.locator(".jr-paper").first().waitFor();
      return (await body.textContent()).replace(/\s+/g, " ");
    },
  };
}

// Answers the page's next dialog (confirm or prompt): false dismisses it, a text is typed into a
// prompt; resolves to the question it asked.
export function answerNextDialog(page, answer) {
  return new Promise((resolve) => {
    page.once("dialog", async (dialog) => {
      const message = dialog.message();
      if (answer === false) await dialog.dismiss();
      else await dialog.accept(typeof answer === "string" ? answer : undefined);
      resolve(message);
    });
  });
}

// A page on the dashboard, once its figures are drawn.
export async function openDashboard(browser, viewport) {
  const page = await openPage(browser, viewport);
  await page.goto(baseUrl() + "/");
  await page.locator("#kpi-grid .kpi").first().waitFor();
  return page;
}
