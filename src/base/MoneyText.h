// Money and phone text shared by every document, message and import: the "KES 1,234.50" money
// text, the amount spelled out in English words for receipts and certificates, and Kenyan phone
// numbers reduced to their 254 digit form. Pure functions: no state, no locale, any thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvela {

// The amount in the pattern "#,##0.00": comma thousands groups, a point, two decimals, a minus
// sign in front when negative. Never follows the process locale. A value that rounds to zero
// prints without a sign.
std::string FormatAmount(double amount);

// "KES " followed by FormatAmount (1234.5 gives "KES 1,234.50", -3 gives "KES -3.00").
std::string FormatKes(double amount);

// Words for 0..999 ("One Hundred Twenty-One"), empty for 0. Also spells 1000..1999 the way the
// millions group needs it ("Ten Hundred" .. "Nineteen Hundred Ninety-Nine"); any other value
// gives the empty text rather than reading past the word tables.
std::string HundredsInWords(int32_t n);

// The amount rounded to the cent as a sentence: "Kenya Shillings Two Thousand Five Hundred and
// 5/100 Only", "Kenya Shillings Zero Only" for zero or less. Two thousand million and more spell
// the millions count with its own thousands ("Two Thousand Million"); amounts from 10^18 up, and
// values that are not numbers, are written in digits instead of words.
std::string AmountInWords(double amount);

// Amount text as a treasurer types it, read strictly: digits with an optional point and at most
// two decimals ("1500", "1500.5", "0.75"), commas only as thousands separators in groups of three
// ("1,500", "1,500.00", "12,345,678"), blanks around the text ignored. Anything else ("1,5",
// "1,00,000", "1.505", "1e3", "-5", "", "KES 5") gives nothing, so a typing slip is refused
// rather than read as another amount.
std::optional<double> ParseAmountText(std::string_view text);

// Digits only; a 10-digit number starting with 0, or a 9-digit one starting with 7 or 1, becomes
// "254" plus its last nine digits. Everything else comes back as its bare digits.
std::string NormalizePhone(const std::string& phone);

}  // namespace orvela
