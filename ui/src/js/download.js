"use strict";
// Files handed to the browser: the browser saves them where its user keeps downloads, so a
// phone gets the file too, not only the office computer.  Names carry what the file is and the
// day it was made, so a second download never overwrites the first.

function datedFileName(stem, extension) {
  const safe = String(stem || "file").trim().toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-+|-+$/g, "") || "file";
  return safe + "_" + todayText() + "." + extension;
}

function saveBlob(blob, fileName) {
  const url = URL.createObjectURL(blob);
  const link = el("a", {href: url, download: fileName, hidden: true});
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function downloadText(text, fileName, type) {
  saveBlob(new Blob([text], {type: type || "text/plain;charset=utf-8"}), fileName);
}

function downloadBase64(base64, fileName, type) {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  saveBlob(new Blob([bytes], {type: type || "application/octet-stream"}), fileName);
}
