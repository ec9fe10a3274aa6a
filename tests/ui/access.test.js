// Which screens the person at the desk sees and may open, from the screens' own declarations in
// the registry and the program's default roles, and what the page says when one is closed.
import {before, test} from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {deniedText, refusalText, screenAllowed} from "../../ui/src/js/lib/access.js";

const jsDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../ui/src/js");
let registry;

// Every screen module, as the page loads them; the build's inlined texts are not needed here.
before(async () => {
  globalThis.INLINE_MARKUP = () => "";
  globalThis.INLINE_TEXT = () => "";
  registry = await import(path.join(jsDir, "app/registry.js"));
  for (const file of fs.readdirSync(path.join(jsDir, "screens")).filter((f) => f.endsWith(".js")).sort()) {
    await import(path.join(jsDir, "screens", file));
  }
});

const CHURCH = ["dashboard", "give", "batches", "receipts", "people", "project", "mpesa", "services", "sms", "reports",
  "business", "payments", "settings"];
const OFFICE = ["staff", "backups", "messaging", "sync", "printers", "notifications", "updates", "about"];

const permissions = (names) => Object.fromEntries(["canCreate", "canEdit", "canDelete", "canExport", "canPrint",
  "canViewFinancials", "canManageSettings", "canManageUsers"].map((p) => [p, names.includes(p)]));

// The program's default roles (access/StaffAccounts.cpp).
const ROLES = [
  {id: "admin", name: "Owner / Administrator", fullAccess: true, allowedViews: ["*"], allowedSuiteTabs: ["*"], actions: permissions([])},
  {id: "manager", name: "Branch / Shift Manager", fullAccess: false, allowedViews: ["*"],
    allowedSuiteTabs: ["customers", "hardware", "backups", "updates", "support", "about"],
    actions: permissions(["canCreate", "canEdit", "canExport", "canPrint", "canViewFinancials"])},
  {id: "cashier", name: "Cashier / Front Desk", fullAccess: false, allowedViews: ["__preset_frontdesk__"],
    allowedSuiteTabs: ["customers", "hardware"], actions: permissions(["canCreate", "canEdit", "canPrint"])},
  {id: "accountant", name: "Accountant / Auditor", fullAccess: false, allowedViews: ["__preset_finance__"],
    allowedSuiteTabs: ["customers", "backups", "about"], actions: permissions(["canExport", "canPrint", "canViewFinancials"])},
  {id: "viewer", name: "Read-Only Viewer", fullAccess: false, allowedViews: ["0"], allowedSuiteTabs: [], actions: permissions(["canPrint"])},
];

const CONFIG = {enabled: true, roles: ROLES};
const account = (roleId, extra = {}) => ({id: "u-" + roleId, name: "Staff " + roleId, roleId, active: true, useCustomPermissions: false, ...extra});

test("the menu holds every screen, in its groups' order", () => {
  assert.deepEqual(registry.menuScreens().map((s) => s.id), [...CHURCH, ...OFFICE]);
  assert.deepEqual(registry.menuFor({config: {enabled: false}, user: null}), [...CHURCH, ...OFFICE]);
});

test("each role sees the screens its views, tabs and permissions allow", () => {
  const cases = [
    ["admin", [...CHURCH, ...OFFICE]],
    ["manager", [...CHURCH.filter((s) => s !== "settings"), "backups", "printers", "notifications", "updates", "about"]],
    ["cashier", ["dashboard", "give", "batches", "receipts", "people", "services", "sms", "business", "payments", "printers", "notifications"]],
    ["accountant", ["dashboard", "receipts", "people", "project", "mpesa", "services", "reports", "business", "payments",
      "backups", "notifications", "updates", "about"]],
    ["viewer", ["dashboard", "receipts", "reports", "business", "payments", "notifications"]],
  ];
  for (const [roleId, expected] of cases) {
    const who = {config: CONFIG, user: account(roleId)};
    assert.deepEqual(registry.menuFor(who), expected, roleId);
    for (const screen of registry.allScreens()) {
      assert.equal(screenAllowed(screen.needs, who), expected.includes(screen.id) || screen.id === "welcome", roleId + " opens " + screen.id);
    }
  }
});

test("nobody signed in keeps every entry but opens only the screens that need no permission or suite tab", () => {
  const who = {config: CONFIG, user: null};
  assert.deepEqual(registry.menuFor(who), [...CHURCH, ...OFFICE]);
  const open = registry.menuScreens().filter((s) => screenAllowed(s.needs, who)).map((s) => s.id);
  assert.deepEqual(open, [...CHURCH.filter((s) => s !== "settings"), "notifications"]);
  assert.equal(refusalText(registry.findScreen("staff").name, who), "Sign in to open Staff & roles.");
});

test("an account's own list replaces its role's; a suspended account opens nothing that needs a permission", () => {
  const custom = account("viewer", {useCustomPermissions: true, allowedViews: ["give", "people"], allowedSuiteTabs: ["hardware"],
    actions: permissions(["canCreate", "canManageSettings"])});
  assert.deepEqual(registry.menuFor({config: CONFIG, user: custom}),
    ["dashboard", "give", "batches", "people", "business", "payments", "printers", "notifications"]);
  const suspended = account("manager", {active: false});
  assert.equal(screenAllowed(registry.findScreen("staff").needs, {config: CONFIG, user: suspended}), false);
  assert.equal(screenAllowed(registry.findScreen("receipts").needs, {config: CONFIG, user: suspended}), true);
});

test("a closed screen and a refused request name the account and its role", () => {
  const who = {config: CONFIG, user: account("cashier")};
  assert.equal(refusalText(registry.findScreen("printers").name, {config: CONFIG, user: account("viewer")}),
    "Staff viewer signs in as Read-Only Viewer, and that role may not open Printers.");
  assert.equal(refusalText(registry.findScreen("project").name, {config: CONFIG, user: account("viewer")}),
    "Staff viewer signs in as Read-Only Viewer, and that role may not open the project goal.");
  assert.equal(deniedText("This action is restricted by your administrator.", who),
    "This action is restricted by your administrator. (Signed in as Staff cashier, Cashier / Front Desk.)");
  assert.equal(deniedText("Refused.", {config: CONFIG, user: null}), "Refused.");
});
