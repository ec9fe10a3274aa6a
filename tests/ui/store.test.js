// The page's store: a screen is drawn again only when a slice it draws has a new value, once per
// arrival, and a screen that fails to draw does not keep the others from drawing.
import {test} from "node:test";
import assert from "node:assert/strict";
import {createStore} from "../../ui/src/js/lib/store.js";

const STATE = {
  settings: {churchName: "St. Monica Parish", fund1Label: "Zaka"},
  kpis: {receiptCount: 1, totalKES: 500},
  receipts: [{receiptNo: "RCT-2026-0001", totalKES: 500}],
  members: [{id: 1, name: "Jane Wanjiru", lifetimeKES: 500}],
};

function recorder(store, keys) {
  const calls = [];
  store.subscribe(keys, (values) => calls.push(structuredClone(values)));
  return calls;
}

test("after a reload only the screens whose slices changed are drawn, each once", () => {
  const store = createStore();
  const words = recorder(store, ["settings"]);
  const figures = recorder(store, ["kpis", "receipts"]);
  const register = recorder(store, ["members"]);
  assert.deepEqual(store.set(structuredClone(STATE)).sort(), ["kpis", "members", "receipts", "settings"]);
  assert.deepEqual([words.length, figures.length, register.length], [1, 1, 1]);
  assert.deepEqual(figures[0], {kpis: STATE.kpis, receipts: STATE.receipts});

  // A gift from a visitor: the same state document again, but with a new receipt and new figures.
  const afterGift = structuredClone(STATE);
  afterGift.kpis = {receiptCount: 2, totalKES: 750};
  afterGift.receipts.unshift({receiptNo: "RCT-2026-0002", totalKES: 250});
  assert.deepEqual(store.set(afterGift).sort(), ["kpis", "receipts"]);
  assert.deepEqual([words.length, figures.length, register.length], [1, 2, 1], "the words and the register are not drawn again");
  assert.equal(figures[1].receipts.length, 2);

  // A settings change redraws the words, nothing else.
  const renamed = structuredClone(afterGift);
  renamed.settings.fund1Label = "Tithe";
  store.set(renamed);
  assert.deepEqual([words.length, figures.length, register.length], [2, 2, 1]);
  assert.equal(store.get("settings").fund1Label, "Tithe");

  // The same values in new objects change nothing.
  assert.deepEqual(store.set(structuredClone(renamed)), []);
  assert.deepEqual([words.length, figures.length, register.length], [2, 2, 1]);
});

test("a slice set to another value of any kind counts as changed, and an unknown slice draws nobody", () => {
  const store = createStore();
  const seen = recorder(store, ["backupStatus"]);
  for (const value of [null, {config: {lastBackupStatus: "never"}}, {config: {lastBackupStatus: "ok"}}, [], 0, ""]) store.set({backupStatus: value});
  assert.deepEqual(seen.map((v) => v.backupStatus), [null, {config: {lastBackupStatus: "never"}}, {config: {lastBackupStatus: "ok"}}, [], 0, ""]);
  store.set({customers: [{name: "Grace"}]});
  assert.equal(seen.length, 6);
});

test("a screen set up after its data arrived is drawn at once; one set up before waits for it", () => {
  const store = createStore();
  const early = recorder(store, ["suiteInfo", "syncRejected"]);
  assert.equal(early.length, 0);
  store.set({suiteInfo: {version: "1.2.0"}});
  const late = recorder(store, ["suiteInfo", "syncRejected"]);
  assert.deepEqual(early, [{suiteInfo: {version: "1.2.0"}, syncRejected: undefined}]);
  assert.deepEqual(late, [{suiteInfo: {version: "1.2.0"}, syncRejected: undefined}]);
});

test("a screen that fails to draw is reported and the others are still drawn; an ended subscription is not called", () => {
  const failures = [];
  const store = createStore({onError: (error, keys) => failures.push([error.message, keys])});
  store.subscribe(["kpis"], () => { throw new Error("drawing failed"); });
  const after = recorder(store, ["kpis"]);
  const stopped = [];
  const stop = store.subscribe(["kpis"], (values) => stopped.push(values));
  store.set({kpis: {receiptCount: 1}});
  stop();
  store.set({kpis: {receiptCount: 2}});
  assert.deepEqual(failures, [["drawing failed", ["kpis"]], ["drawing failed", ["kpis"]]]);
  assert.deepEqual(after.map((v) => v.kpis.receiptCount), [1, 2]);
  assert.equal(stopped.length, 1);
});
