// SQL expressions the ledger's reads share, so every figure, list and search matches rows the
// same way. Internal to the ledger; each is pasted into a statement as text (no values inside).
#pragma once

// Rows written by earlier releases may spell a mode in any case, with blanks or hyphens
// ("MPESA", "M-Pesa "): each is matched by its letters alone.
#define ORVELA_MODE_KEY "LOWER(REPLACE(REPLACE(REPLACE(payment_mode, ' ', ''), '-', ''), char(9), ''))"
