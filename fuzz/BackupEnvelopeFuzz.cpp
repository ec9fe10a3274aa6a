// Any bytes as a backup file: the envelope is read and refused with one of its messages, never
// opened, unless it is a genuine archive.
#include "FuzzInput.h"
#include "backup/BackupArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view envelope(reinterpret_cast<const char*>(data), size);
  orvela::backup::OpenedArchive opened = orvela::backup::OpenArchive(envelope, "fuzz password");
  const orvela::Result& result = opened.result;
  orvela::fuzz::Require(result.ok || (!result.message.empty() && opened.plaintext.empty()),
                        "a refused archive gives a message and no text", result.message);
  return 0;
}
