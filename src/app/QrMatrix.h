// The QR code of a short text (the address phones open on the church network) as rows of dark
// and light modules, drawn by the interface itself: the office may have no internet, so no
// picture service is asked. The encoding is libqrencode's.
#pragma once
#include <string>
#include <vector>

namespace orvela::app {

// One text per row, '1' for a dark module and '0' for a light one, every row as long as there are
// rows; medium error correction. Empty when the text cannot be encoded.
std::vector<std::string> QrRows(const std::string& text);

}  // namespace orvela::app
