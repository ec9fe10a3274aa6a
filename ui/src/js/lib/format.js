// How figures, days and names read on the screens.  The server keeps amounts unrounded; the screen
// shows them with the pattern its documents use (#,##0.00), so a figure on the dashboard reads
// exactly like the one on the receipt.

const moneyFormat = new Intl.NumberFormat("en-US", {minimumFractionDigits: 2, maximumFractionDigits: 2});

export function amountText(value) { return moneyFormat.format(Number(value) || 0); }
export function kes(value) { return "KES " + amountText(value); }
export function countText(value) { return new Intl.NumberFormat("en-US").format(Number(value) || 0); }

export function percentText(value) {
  const n = Number(value) || 0;
  return (Number.isInteger(n) ? String(n) : n.toFixed(1)) + "%";
}

// Today on this computer's calendar, as yyyy-mm-dd.
export function todayText() {
  const d = new Date();
  const pad = (n) => String(n).padStart(2, "0");
  return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate());
}

export function lower(text) { return String(text || "").toLowerCase(); }

export function phoneDigits(text) { return String(text || "").replace(/\D/g, ""); }

// Whether a typed phone number (any spacing, 07... or 2547...) is part of a stored one; fewer than
// three digits match nothing, so a name with a digit in it does not match every phone.
export function phoneMatches(storedPhone, query) {
  let digits = phoneDigits(query);
  if (digits.length < 3) return false;
  if (digits.startsWith("0")) digits = digits.slice(1);
  return phoneDigits(storedPhone).includes(digits);
}

// A colour from the church's settings or a badge, only as a plain #rgb/#rrggbb code.
export function safeColour(text, fallback) {
  return /^#[0-9a-fA-F]{3,8}$/.test(String(text || "").trim()) ? String(text).trim() : fallback;
}
