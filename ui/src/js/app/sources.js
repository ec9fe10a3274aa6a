// The data many screens share, fetched into the store: the state document (every ledger screen
// draws from it; the program has no finer route, so after a change it is loaded again whole and
// only the screens whose slices changed are drawn again), the program's facts and integration
// settings (/api/zendri/info) and the staff document.
import {$} from "../lib/dom.js";
import {api} from "./api.js";
import {takeConfig} from "./session.js";
import {store} from "./state.js";

export function fetchState() { return api.get("/api/state", {signIn: false}); }

// Reloads run one after another, so the screens always end on the newest state.
let reloadChain = Promise.resolve();

export function reloadState() {
  reloadChain = reloadChain.then(loadStateOnce, loadStateOnce);
  return reloadChain;
}

async function loadStateOnce() {
  const status = $("#load-status");
  try {
    const state = await fetchState();
    $("#load-error").hidden = true;
    store.set(state);
    status.textContent = "Up to date · " + new Date().toLocaleTimeString([], {hour: "2-digit", minute: "2-digit"});
  } catch (e) {
    $("#load-error-text").textContent = "The church's records could not be loaded. " + e.message;
    $("#load-error").hidden = false;
    status.textContent = "";
  }
}

export async function refreshSuiteInfo() {
  const info = await api.get("/api/zendri/info");
  store.set({suiteInfo: info});
  return info;
}

export async function loadStaffConfig() {
  const config = await api.get("/api/zendri/rbac/config");
  takeConfig(config);
  return config;
}
