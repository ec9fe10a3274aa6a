// WireReply: how a reply goes out through the HTTP library: the fixed security headers on every
// reply, then the reply's own headers, its content type and its body.
#pragma once
#include <string>

#include "base/Reply.h"

namespace httplib {
struct Response;
}

namespace orvela::api {

// The body is moved, not copied: a receipt's reply carries some 13 KB of documents.
void ToHttplibResponse(ApiReply&& reply, httplib::Response& res);
// {"ok":false,"error":message} with the status, and "Connection: close".
void ReplyRefusal(httplib::Response& res, int status, const std::string& message);

}  // namespace orvela::api
