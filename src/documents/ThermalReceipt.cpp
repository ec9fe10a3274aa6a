/*
 * Builds the printed receipt as a list of lines, which ThermalReceiptText fills from top to bottom
 * and joins with CR LF at the end. WrapWords does the line breaking for free text, label rows and
 * long amount labels; the builders around it add indents, margins and columns. Widths are measured
 * through Length, so every builder counts characters, not bytes. Blank text wraps to no lines, so
 * an empty address or giving note simply drops out, while a labelled row with an empty value still
 * prints its label.
 */
#include "documents/ThermalReceipt.h"

#include <algorithm>
#include <string_view>

#include "base/MoneyText.h"
#include "base/Text.h"

namespace orvela::receipt {
namespace {

constexpr int kWidth = kThermalWidth;
constexpr int kLabelWidth = 17;                  // label column of LabelValue
constexpr int kValueColumn = kLabelWidth + 2;    // after ": "
// 42 - 19 = 23 columns are left for the value.
constexpr int kValueWidth = kWidth - kValueColumn;

int Length(const std::string& text) { return static_cast<int>(Utf8Length(text)); }

// Words are the pieces between blanks; control characters (a line break typed into a note)
// separate words too, so no line of the printout ever carries one.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // The cast matters where char is signed: bytes of accented letters would be negative there,
    // count as blanks and split the word.
    if (static_cast<unsigned char>(c) <= 32) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Greedy word wrap. The first line holds firstRoom characters, later lines restRoom; the caller
// adds any indent. A word longer than a whole line is cut into pieces that fill whole lines,
// and its remainder starts the next line.
std::vector<std::string> WrapWords(const std::string& text, int firstRoom, int restRoom) {
  std::vector<std::string> lines;
  std::string line;
  // True while line holds words that are not in lines yet.
  bool pending = false;
  // Worked out anew at each call, so the limit changes from firstRoom to restRoom as soon as the
  // first line is stored. Both must be positive, or the cutting loop below would never end.
  auto room = [&] { return lines.empty() ? firstRoom : restRoom; };
  auto endLine = [&] {
    lines.push_back(line);
    line.clear();
    pending = false;
  };
  for (const std::string& word : Words(text)) {
    int length = Length(word);
    // The 1 is the blank that joins the word to the line.
    if (pending && Length(line) + 1 + length <= room()) {
      line += ' ' + word;
      continue;
    }
    if (pending) endLine();
    if (length <= room()) {
      line = word;
      pending = true;
      continue;
    }
    // One pass along the word: cutting a copy of the rest for every piece would make a long
    // word (a pasted megabyte of text) take quadratic time.
    std::string_view rest = word;
    // With rooms of 42 and 36, a word of 100 characters gives pieces of 42 and 36, and the last 22
    // stay pending so that following words can join them.
    while (length > room()) {
      int cut = room();
      line = Utf8Prefix(rest, static_cast<size_t>(cut));
      // line.size() is in bytes, as remove_prefix needs, while length and cut count characters.
      rest.remove_prefix(line.size());
      length -= cut;
      endLine();
    }
    if (!rest.empty()) {
      line = std::string(rest);
      pending = true;
    }
  }
  if (pending) endLine();
  return lines;
}

std::string Rule(char c) { return std::string(kWidth, c); }

void Append(std::vector<std::string>& out, const std::vector<std::string>& lines) {
  out.insert(out.end(), lines.begin(), lines.end());
}

bool HasFund(double amount) { return amount > 0; }

}  // namespace

std::string PadText(const std::string& text, int width) {
  if (width <= 0) return "";
  int length = Length(text);
  if (length >= width) return Utf8Prefix(text, static_cast<size_t>(width));
  return text + std::string(static_cast<size_t>(width - length), ' ');
}

std::vector<std::string> WrapText(const std::string& text, int indent) {
  // The floor of 10 keeps the room positive for WrapWords whatever the indent.
  int rest = std::max(10, kWidth - indent);
  std::vector<std::string> lines = WrapWords(Trim(text), kWidth, rest);
  for (size_t i = 1; i < lines.size(); ++i) lines[i] = std::string(static_cast<size_t>(std::max(indent, 0)), ' ') + lines[i];
  return lines;
}

std::vector<std::string> CentreText(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& wrapped : WrapText(text, 0)) {
    std::string line = Trim(wrapped);
    if (line.empty()) continue;
    // An odd blank goes to the right: 7 characters get a margin of 17 and leave 18 after them.
    int margin = std::max(0, (kWidth - Length(line)) / 2);
    out.push_back(std::string(static_cast<size_t>(margin), ' ') + line);
  }
  return out;
}

std::vector<std::string> LabelValue(const std::string& label, const std::string& value) {
  std::string prefix = PadText(Trim(label), kLabelWidth) + ": ";
  std::vector<std::string> pieces = WrapWords(Trim(value), kValueWidth, kValueWidth);
  if (pieces.empty()) {
    // The colon is always found, so the row ends at it without a trailing blank.
    size_t end = prefix.find_last_not_of(' ');
    return {prefix.substr(0, end + 1)};
  }
  std::vector<std::string> out;
  for (size_t i = 0; i < pieces.size(); ++i)
    out.push_back((i == 0 ? prefix : std::string(kValueColumn, ' ')) + pieces[i]);
  return out;
}

std::vector<std::string> AmountLine(const std::string& label, double amount) {
  std::string money = FormatAmount(amount);
  int moneyLength = Length(money);
  std::string trimmed = Trim(label);
  // The 4 is two blanks before the label and at least two before the amount. An amount of 8
  // characters, such as 1,234.00, leaves 30 for the label.
  if (Length(trimmed) <= kWidth - 4 - moneyLength) return {PadText("  " + trimmed, kWidth - moneyLength) + money};
  std::vector<std::string> lines = WrapText(trimmed, 4);
  if (lines.empty()) lines.emplace_back();  // a blank label beside an amount too wide for the line
  std::vector<std::string> out(lines.begin(), lines.end() - 1);
  const std::string& last = lines.back();
  // The amount shares the last label line if two blanks fit between them; otherwise it gets a line
  // of its own, still ending in column 42.
  if (Length(last) + 2 + moneyLength <= kWidth) {
    out.push_back(PadText(last, kWidth - moneyLength) + money);
  } else {
    out.push_back(last);
    out.push_back(PadText("", kWidth - moneyLength) + money);
  }
  return out;
}

std::string ThermalReceiptText(const ReceiptRecord& rec, const ChurchSettings& settings) {
  std::vector<std::string> lines;
  if (rec.Voided()) {
    lines.push_back(Rule('X'));
    Append(lines, CentreText("*** VOID *** VOID *** VOID ***"));
    Append(lines, WrapText("Voided " + rec.voidedAt + " by " + rec.voidedBy + ": " + rec.voidReason, 2));
    lines.push_back(Rule('X'));
  }
  // A copy number of 0 prints no copy mark.
  if (rec.copyNumber >= 1) Append(lines, CentreText("COPY " + std::to_string(rec.copyNumber)));
  lines.push_back(Rule('='));
  Append(lines, CentreText(AsciiUpper(settings.churchName)));
  Append(lines, CentreText(settings.addressLine));
  Append(lines, CentreText(settings.phoneEmail));
  lines.push_back(Rule('='));
  Append(lines, LabelValue("OFFICIAL RECEIPT", rec.receiptNo));
  Append(lines, LabelValue("Date & Time", rec.createdAt));
  Append(lines, LabelValue("Received From", rec.giverName + " [" + rec.memberCode + "]"));
  Append(lines, LabelValue(settings.groupSingular, rec.groupName));
  Append(lines, LabelValue("Payment Method", rec.paymentMode));
  if (!IsBlank(rec.txRef)) Append(lines, LabelValue("Confirmation Code", rec.txRef));
  lines.push_back(Rule('-'));
  lines.push_back("  GIVING DETAILS               AMOUNT KES ");
  lines.push_back(Rule('-'));
  auto labels = settings.FundLabels();
  // Slot i of the labels belongs to slot i of the amounts; funds at zero or below are left out.
  for (int i = 0; i < FundAmounts::kCount; ++i)
    if (HasFund(rec.funds[i])) Append(lines, AmountLine(*labels[i], rec.funds[i]));
  lines.push_back(Rule('-'));
  // The stored total is printed, not a sum of the fund lines above.
  Append(lines, AmountLine("TOTAL RECEIVED (KES)", rec.totalKes));
  lines.push_back(Rule('='));
  Append(lines, WrapText("In Words: " + AmountInWords(rec.totalKes), 2));
  if (!IsBlank(rec.notes)) Append(lines, WrapText("Note: " + rec.notes, 6));
  lines.push_back(Rule('-'));
  Append(lines, WrapText(settings.givingNote, 0));
  lines.push_back(Rule('-'));
  // Cutting the title to 24 characters leaves at least 42 - 26 = 16 underscores to sign on and
  // keeps the count below from going negative.
  std::string signer = Utf8Prefix(Trim(settings.sign3Title), 24) + ": ";
  lines.push_back(signer + std::string(static_cast<size_t>(kWidth - Length(signer)), '_'));
  if (rec.Voided()) Append(lines, CentreText("*** VOID - NOT A VALID RECEIPT ***"));

  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace orvela::receipt
