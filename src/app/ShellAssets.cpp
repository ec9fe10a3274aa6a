/*
 * Answers GET requests for the icon paths and for a small table of shared files, and leaves other
 * requests to the caller with the reply untouched. Files are read from disk on each request, so a
 * replaced file shows without a restart. When a file is absent, the icon falls back to a generated
 * badge or a 404, and a shared file to a short placeholder text.
 */
#include "app/ShellAssets.h"

#include <cctype>
#include <filesystem>

#include "base/Files.h"
#include "base/Text.h"

namespace orvela::app {

namespace {

std::string AppIconSvg(const std::string& appName) {
  // Stays 'Z' unless the name starts with an ASCII letter or digit: "orvela" gives 'O', while a
  // name starting with a UTF-8 multibyte character keeps 'Z'. The unsigned casts matter because
  // isalnum is undefined for negative char values.
  char initial = 'Z';
  if (!appName.empty() && static_cast<unsigned char>(appName[0]) < 128 && std::isalnum(static_cast<unsigned char>(appName[0])))
    initial = AsciiUpper(appName.substr(0, 1))[0];
  return std::string(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\" width=\"64\" height=\"64\">"
             "<rect x=\"0\" y=\"0\" width=\"64\" height=\"64\" rx=\"16\" ry=\"16\" fill=\"#047857\"/>"
             "<text x=\"32\" y=\"42\" text-anchor=\"middle\" font-family=\"sans-serif\" font-weight=\"900\" "
             "font-size=\"28\" fill=\"#ffffff\">") +
         initial + "</text></svg>";
}

// The program's own ui folder first, then the "common" folder shared by the suite's programs one
// level above the program folder; "" when neither has the file.
std::string FindSharedAsset(const SuiteContext& context, const std::string& name) {
  for (const std::string& path : {context.UiFolder() + name, context.AppDir() + "../common/" + name}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

// The PNG, when present, answers both icon paths, even "/favicon.ico". Without it, "/favicon.ico"
// gets an empty 404 and "/app-icon.png" gets the SVG badge, so the content type, not the path's
// extension, tells the format.
void ServeAppIcon(const SuiteContext& context, const std::string& path, ApiReply& reply) {
  if (auto bytes = ReadWholeFile(context.UiFolder() + "app-icon.png")) {
    reply.status = 200;
    reply.contentType = "image/png";
    reply.body = std::move(*bytes);
  } else if (path == "/favicon.ico") {
    reply.status = 404;
    reply.contentType = "text/plain";
    reply.body.clear();
  } else {
    reply.status = 200;
    reply.contentType = "image/svg+xml";
    reply.body = AppIconSvg(context.AppName());
  }
}

struct SharedAsset {
  const char* path;
  const char* file;
  const char* contentType;
  const char* missing;
};

// Each placeholder is a block comment, valid in both CSS and JavaScript, so a page that loads it
// gets no syntax error. A new shared file needs only a row here.
constexpr SharedAsset kSharedAssets[] = {
    {"/zendri-mobile-first.css", "zendri-mobile-first.css", "text/css; charset=utf-8",
     "/* zendri-mobile-first.css not found */"},
    {"/zendri-shell.js", "zendri-shell.js", "application/javascript; charset=utf-8", "/* zendri-shell not found */"},
};

}  // namespace

bool ServeShellAsset(const SuiteContext& context, const ApiRequest& request, ApiReply& reply) {
  if (request.method != "GET") return false;
  const std::string& path = request.path;
  if (path == "/favicon.ico" || path == "/app-icon.png") {
    ServeAppIcon(context, path, reply);
    return true;
  }
  for (const SharedAsset& asset : kSharedAssets) {
    if (path != asset.path) continue;
    reply.status = 200;
    reply.contentType = asset.contentType;
    std::string found = FindSharedAsset(context, asset.file);
    // A file that was found but can't be read is treated like a missing one: the status stays 200
    // and the body is the placeholder.
    std::optional<std::string> text = found.empty() ? std::nullopt : ReadWholeFile(found);
    reply.body = text ? std::move(*text) : std::string(asset.missing);
    return true;
  }
  return false;
}

}  // namespace orvela::app
