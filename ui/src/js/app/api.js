// The page's request client (lib/request.js), the one every screen sends through: it carries the
// sign-in token of app/session.js, asks for a sign-in on a 401 through the sign-in screen
// (app/signin.js hands itself over at start), names who is signed in on a 403 and saves
// downloads through the browser.
import {createRequestClient} from "../lib/request.js";
import {deniedText} from "../lib/access.js";
import {saveBytes} from "../lib/download.js";
import {signInToken, who} from "./session.js";

let signInPrompt = async () => false;

// prompt(reason) opens the sign-in screen and resolves true once someone has signed in.
export function useSignInPrompt(prompt) { signInPrompt = prompt; }

export const api = createRequestClient({
  fetch: (url, init) => fetch(url, init),
  token: signInToken,
  signIn: (reason) => signInPrompt(reason),
  describeDenied: (message) => deniedText(message, who()),
  save: saveBytes,
});
