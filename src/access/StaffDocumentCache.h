// The staff document as the permission gate reads it on every request. Parsing the file (or
// building the default document while there is none) cost more than a receipt's own work, so the
// parsed document is kept and parsed again only when the file's bytes differ from those it came
// from: a save, a restore or a hand edit is seen by the very next request.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "access/StaffAccounts.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela {

class StaffDocumentCache {
 public:
  // The document LoadRbacConfig would give now. The held files guard the cache as well as the
  // file. The document returned is never changed afterwards, so it may be read once they are let go.
  std::shared_ptr<const StaffDocument> Current(const SuiteContext& context, const HeldFiles& files);

 private:
  std::optional<std::string> text_;  // the file the document came from; nullopt while there was none
  std::shared_ptr<const StaffDocument> document_;
};

}  // namespace orvela
