// Files handed to the browser: the browser saves them where its user keeps downloads, so a
// phone gets the file too, not only the office computer.  Names carry what the file is and the
// day it was made, so a second download never overwrites the first.
import {todayText} from "./format.js";

export function datedFileName(stem, extension) {
  const safe = String(stem || "file").trim().toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-+|-+$/g, "") || "file";
  return safe + "_" + todayText() + "." + extension;
}

function saveBlob(blob, fileName) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

export function saveBytes(bytes, fileName, type) {
  saveBlob(new Blob([bytes], {type: type || "application/octet-stream"}), fileName);
}

export function downloadText(text, fileName, type) {
  saveBlob(new Blob([text], {type: type || "text/plain;charset=utf-8"}), fileName);
}
