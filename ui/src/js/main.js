// The page's one entry point: every screen module declares itself to the registry as it is
// loaded, then this puts the screens into the page, learns who is at the desk and loads what the
// screens draw.  The only name it leaves on the window is `orvela`, a handle for the browser's
// console and the browser tests (the request client, the store, the payment watch's timing).
import "./screens/*.js";
import {screenAllowed} from "./lib/access.js";
import {api} from "./app/api.js";
import {reportPageErrors} from "./app/errors.js";
import {placeScreens, showScreen, startScreens} from "./app/navigation.js";
import {findScreen} from "./app/registry.js";
import {signedInUser, staffAccessOn, who} from "./app/session.js";
import {setupSignIn, startSession} from "./app/signin.js";
import {fetchState, refreshSuiteInfo, reloadState} from "./app/sources.js";
import {store} from "./app/state.js";
import {showChurchWords} from "./app/words.js";
import {$} from "./lib/dom.js";
import {loadBackupStatus} from "./screens/backups.js";
import {PAYMENT_WATCH} from "./screens/payments.js";

// The backup warning for the dashboard and the notification count, read once at start by
// whoever may read them.
function loadOfficeFacts() {
  if (screenAllowed(findScreen("backups").needs, who()) && (!staffAccessOn() || signedInUser())) {
    loadBackupStatus().catch((e) => console.warn("Backup status:", e.message));
  }
  refreshSuiteInfo().catch((e) => console.warn("Program facts:", e.message));
}

function start() {
  reportPageErrors();
  placeScreens();
  showChurchWords();
  setupSignIn();
  startScreens();
  $("#load-retry").addEventListener("click", reloadState);
  window.orvela = Object.freeze({api, store, fetchState, PAYMENT_WATCH});
  startSession().then(() => {
    showScreen();
    reloadState();
    loadOfficeFacts();
  });
}

start();
