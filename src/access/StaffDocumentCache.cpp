#include "access/StaffDocumentCache.h"

#include "base/Files.h"

namespace orvela {

namespace {
// As LoadRbacConfig reads the file: a JSON object, otherwise the default document.
StaffDocument DocumentFromText(const std::optional<std::string>& text) {
  if (text) {
    StaffDocument parsed = StaffDocument::parse(*text, nullptr, false);
    if (parsed.is_object()) return parsed;
  }
  return DefaultRbacConfig();
}
}  // namespace

std::shared_ptr<const StaffDocument> StaffDocumentCache::Current(const SuiteContext& context, const HeldFiles&) {
  std::optional<std::string> text = ReadWholeFile(context.RbacFile());
  if (document_ && text == text_) return document_;
  document_ = std::make_shared<const StaffDocument>(DocumentFromText(text));
  text_ = std::move(text);
  return document_;
}

}  // namespace orvela
