// SQL expressions the ledger's reads share, so every figure, list and search matches rows the
// same way. Internal to the ledger; each is pasted into a statement as text (no values inside).
#pragma once

// Rows written by earlier releases may spell a mode in any case, with blanks or hyphens
// ("MPESA", "M-Pesa "): each is matched by its letters alone.
#define ORVELA_MODE_KEY "LOWER(REPLACE(REPLACE(REPLACE(payment_mode, ' ', ''), '-', ''), char(9), ''))"

// The day a gift was made, "yyyy-mm-dd": the payment's own time when it is an ISO date (an
// imported statement line), else the day it was recorded. Statements may carry other date shapes;
// those fall back to the recording day rather than sort as text.
#define ORVELA_GIFT_DAY                                                                              \
  "(CASE WHEN paid_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' THEN SUBSTR(paid_at, 1, 10) " \
  "ELSE SUBSTR(created_at, 1, 10) END)"
