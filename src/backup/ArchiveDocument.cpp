#include "backup/ArchiveDocument.h"

#include <filesystem>
#include <future>

#include "backup/BackupNotice.h"
#include "backup/DatabaseSnapshot.h"
#include "backup/SafeFiles.h"
#include "base/Codec.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/Version.h"

namespace orvela::backup {

const char* const kArchiveMagic = "ZENDRI_BACKUP_ARCHIVE_V1";

namespace {
namespace fs = std::filesystem;

bool IsDatabaseName(const std::string& lower) { return EndsWith(lower, ".sqlite3") || EndsWith(lower, ".db"); }

bool NeverPacked(const std::string& lower) {
  for (const char* tail : {"-wal", "-shm", "-journal", ".bak"})
    if (EndsWith(lower, tail)) return true;
  return lower == "zendri_backup_config.json" || lower == "zendri_notifications.json";
}

// The bare file name an archive element restores to; empty when the element is to be ignored.
std::string ElementName(const nlohmann::json& element) {
  std::string raw = Trim(TextMember(element, "name"));
  if (raw.empty() || raw.find("..") != std::string::npos) return {};
  size_t cut = raw.find_last_of("/\\");
  return cut == std::string::npos ? raw : raw.substr(cut + 1);
}

RestoreOutcome Fail(int status, std::string message) {
  RestoreOutcome out;
  out.result = Result::Refused(status, std::move(message));
  return out;
}

// Below this a second thread costs more than it saves.
constexpr size_t kSideBySideBytes = 1 << 20;

// The Base64 text of a large file is handed on in slices of this many bytes' worth.
constexpr size_t kBase64Slice = 48 * 1024;

// One element of "files", written as the JSON writer writes it (members in name order). The
// Base64 text is handed on slice by slice, while the SHA-256 of a large file (a ledger runs to
// megabytes) is worked out beside it.
void WriteElement(const PackedFile& file, const TextSink& sink) {
  std::string_view bytes = file.bytes;
  auto launch = bytes.size() < kSideBySideBytes ? std::launch::deferred : std::launch::async;
  auto digest = std::async(launch, [bytes] { return Sha256Hex(bytes); });
  sink(R"({"dataBase64":")");
  std::string slice;
  for (size_t at = 0; at < bytes.size(); at += kBase64Slice) {
    slice.clear();
    AppendBase64(slice, bytes.substr(at, kBase64Slice));  // whole groups but for the last slice
    sink(slice);
  }
  std::string tail = R"(","kind":)" + DumpJson(nlohmann::json(file.kind)) + R"(,"name":)" +
                     DumpJson(nlohmann::json(file.name)) + R"(,"sha256":")" + digest.get() + R"(","size":)" +
                     std::to_string(bytes.size()) + "}";
  sink(tail);
}

using Element = std::pair<const nlohmann::json*, std::string>;  // an archive element and its file name

// The archive's elements that restore to a file, each checked before anything is written.
RestoreOutcome CheckElements(const nlohmann::json& files, std::vector<Element>& elements) {
  for (const auto& element : files) {
    if (!element.is_object()) continue;
    std::string name = ElementName(element);
    if (name.empty()) continue;
    auto bytes = Base64Decode(TextMember(element, "dataBase64"));
    if (!bytes) return Fail(422, "This backup file appears damaged (" + name + ").");
    std::string sha = AsciiLower(Trim(TextMember(element, "sha256")));
    if (!sha.empty() && sha != Sha256Hex(*bytes))
      return Fail(422, "Backup file appears damaged or incomplete (" + name + ").");
    elements.emplace_back(&element, name);
  }
  return {};
}

// Writes the checked elements into the data folder; the count of files restored, or the refusal
// of a database that could not be merged.
RestoreOutcome WriteElements(const SuiteContext& context, const std::vector<Element>& elements) {
  RestoreOutcome out;
  std::error_code ec;
  fs::create_directories(context.DataFolder(), ec);
  for (const auto& [element, name] : elements) {
    std::string lower = AsciiLower(name);
    if (lower == "zendri_backup_config.json") continue;
    auto bytes = Base64Decode(TextMember(*element, "dataBase64"));
    if (!bytes) continue;
    std::string target = context.DataFolder() + name;
    if (AsciiLower(Trim(TextMember(*element, "kind"))) == "sqlite" || IsDatabaseName(lower)) {
      Result restored = RestoreDatabase(target, context.UpdatesFolder(), *bytes);
      if (!restored) return Fail(500, "Could not restore your records (" + name + "): " + restored.message);
      ++out.restoredFiles;
    } else if (EndsWith(lower, ".json")) {
      Result written = WriteFileSafely(target, *bytes);
      if (written) {
        ++out.restoredFiles;
      } else {
        log::Warning("A settings file was not restored from the backup: " + written.message);
      }
    }
  }
  return out;
}
}  // namespace

std::vector<PackedFile> PackDataFolder(const std::string& dataFolder) {
  std::vector<PackedFile> packed;
  std::error_code ec;
  for (fs::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    std::string name = it->path().filename().string();
    std::string lower = AsciiLower(name);
    if (NeverPacked(lower)) continue;
    std::optional<std::string> bytes;
    std::string kind;
    if (IsDatabaseName(lower)) {
      kind = "sqlite";
      bytes = SnapshotDatabase(it->path().string());
    } else if (EndsWith(lower, ".json")) {
      kind = "json";
      bytes = ReadWholeFile(it->path().string());
    }
    if (bytes) packed.push_back({std::move(name), std::move(kind), std::move(*bytes)});
  }
  return packed;
}

ArchiveDocument BuildArchiveDocument(const SuiteContext& context) {
  ArchiveDocument out;
  auto& doc = out.document;
  doc["magic"] = kArchiveMagic;
  doc["appSlug"] = context.Slug();
  doc["appName"] = context.AppName();
  doc["version"] = kProgramVersion;
  doc["createdAt"] = NowLocal("%Y-%m-%d %H:%M:%S");
  doc["machineId"] = context.MachineId();
  out.files = PackDataFolder(context.DataFolder());
  return out;
}

// The files are written by hand, so megabytes of Base64 text are made in slices as they are
// wanted, rather than made, stored in the document and copied out again.
void WriteArchiveText(const ArchiveDocument& built, const TextSink& sink) {
  std::string head = DumpJson(built.document);
  head.pop_back();  // the closing brace: "files" comes last
  head += built.document.empty() ? R"("files":[)" : R"(,"files":[)";
  sink(head);
  for (const PackedFile& file : built.files) {
    if (&file != &built.files.front()) sink(",");
    WriteElement(file, sink);
  }
  sink("]}");
}

std::string ArchiveText(const ArchiveDocument& built) {
  std::string out;
  size_t size = 256;
  for (const PackedFile& file : built.files) size += (file.bytes.size() + 2) / 3 * 4 + file.name.size() * 6 + 160;
  out.reserve(size);
  WriteArchiveText(built, [&out](std::string_view piece) { out += piece; });
  return out;
}

RestoreOutcome RestoreArchiveDocument(const SuiteContext& context, SettingsFiles& files, const std::string& plaintext) {
  auto doc = nlohmann::json::parse(plaintext, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Fail(422, "This file is not a valid Zendri backup copy.");
  if (TextMember(doc, "magic") != kArchiveMagic) return Fail(422, "Unsupported backup archive version.");
  std::string slug = AsciiLower(Trim(TextMember(doc, "appSlug")));
  if (!slug.empty() && slug != context.Slug())
    return Fail(422, "This backup belongs to '" + slug + "' and cannot be restored into '" + context.Slug() + "'.");
  auto archived = doc.find("files");
  if (archived == doc.end() || !archived->is_array()) return Fail(422, "Backup archive contains no restorable files.");

  // Everything is checked before the first byte is written.
  std::vector<Element> elements;
  if (RestoreOutcome checked = CheckElements(*archived, elements); !checked.result) return checked;
  RestoreOutcome out = files.WithFiles([&](const HeldFiles&) { return WriteElements(context, elements); });
  if (!out.result) return out;
  out.createdAt = TextMember(doc, "createdAt");
  out.version = TextMember(doc, "version");
  BackupNotice(context, files, context.AppName() + " Backup Restored",
               "Restored " + std::to_string(out.restoredFiles) + " record file(s) from backup taken " +
                   (out.createdAt.empty() ? std::string("earlier") : out.createdAt) + ".",
               "restore");
  return out;
}

}  // namespace orvela::backup
