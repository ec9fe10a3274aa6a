// How much the server takes from one request: its size, headers, time and nesting, and the length
// of each text a ledger form sends. Anything beyond gets a clear refusal and changes nothing.
#pragma once
#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>

#include "base/Reply.h"

namespace orvela::api {

// The largest request is a backup upload: the archive of a large parish's ledger after twenty
// years (about a million receipts, 150 MB) in Base64 inside a JSON body is some 200 MB. 256 MB
// leaves room and still keeps a stray upload from filling the machine's memory.
inline constexpr size_t kMaxRequestBytes = 256u * 1024 * 1024;
// Browsers send 10-20 headers; a few hundred would only serve to tie up the server.
inline constexpr size_t kMaxHeaderCount = 100;
// A whole body must arrive in this time (256 MB over a slow Wi-Fi link fits), and the client may
// not fall silent for longer than kSilenceLimit at any point.
inline constexpr std::chrono::seconds kRequestReadTime{300};
inline constexpr time_t kSilenceLimit = 10;
// Connections the system queues while every thread is busy accepting.
inline constexpr int kListenQueue = 128;
// The deepest document a form sends is the staff settings (about five levels).
inline constexpr size_t kMaxJsonNesting = 32;

// The longest text each member of a ledger request may hold; refused with the member named.
// Names, titles, phones and codes: 200 characters; notes: 2,000; the logo (an image as a data:
// address): 1,000,000; the statement file of an import: no limit beyond the request's own.
[[nodiscard]] Result CheckTextLengths(const nlohmann::json& request);

}  // namespace orvela::api
