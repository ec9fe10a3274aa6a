// Who is at the desk.  While staff access is off nobody signs in and every screen is open; while
// it is on, the sign-in token of the person at the desk is kept for this browser tab and travels
// with every request (app/api.js), and the staff document the program shows (no PINs) says who
// that is and what their role may do.
import * as access from "../lib/access.js";
import {store} from "./state.js";

const TOKEN_KEY = "orvela.signInToken";

let token = null;  // read from the tab's storage when first asked for
let user = null;   // the signed-in staff account, or null

export function signInToken() {
  if (token === null) token = sessionStorage.getItem(TOKEN_KEY) || "";
  return token;
}

export function setToken(value) {
  token = value || "";
  if (token) sessionStorage.setItem(TOKEN_KEY, token);
  else sessionStorage.removeItem(TOKEN_KEY);
}

export function staffConfig() { return store.get("staff") || null; }
export function signedInUser() { return user; }
export function forgetUser() { user = null; }

// The staff document and the account, as lib/access.js takes them.
export function who() { return {config: staffConfig(), user}; }

export function staffAccessOn() { return access.staffAccessOn(who()); }
export function roleName(account) { return access.roleName(staffConfig(), account); }

// The staff document as the program has just shown it.
export function takeConfig(config) {
  // A token the program no longer knows (it was restarted, or the account was suspended) is dropped.
  if (config.enabled && signInToken() && !config.currentUser) setToken("");
  user = config.currentUser || null;
  store.set({staff: config});
}
