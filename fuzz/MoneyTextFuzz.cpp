// Any double through the money texts, any text through the phone rule.
#include <cmath>

#include "FuzzInput.h"
#include "base/MoneyText.h"

using orvela::fuzz::Require;

// Spends the input in order: eight bytes become the amount, two the number for HundredsInWords,
// and the rest the phone text. Short input reads as zero bytes, so even an empty one runs every
// check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvela::fuzz::FuzzInput in(data, size);
  double amount = in.Double();
  std::string plain = orvela::FormatAmount(amount);
  std::string kes = orvela::FormatKes(amount);
  Require(kes == "KES " + plain, "FormatKes is KES and FormatAmount", kes);
  std::string words = orvela::AmountInWords(amount);
  Require(words.rfind("Kenya Shillings ", 0) == 0, "words open with the currency", words);
  // The size test comes first because size() - 5 would wrap round on shorter text.
  Require(words.size() >= 5 && words.compare(words.size() - 5, 5, " Only") == 0, "words end in Only", words);
  // Two bytes give 0 to 65535, so the argument runs from -1000 to 64535.
  orvela::HundredsInWords(static_cast<int32_t>(in.Byte() << 8 | in.Byte()) - 1000);

  std::string phone = orvela::NormalizePhone(in.Rest());
  for (char c : phone) Require(c >= '0' && c <= '9', "a normalised phone is digits only", phone);
  return 0;
}
