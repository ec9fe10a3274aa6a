#include "backup/DatabaseSnapshot.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "backup/SafeFiles.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Text.h"
#include "ledger/RunningTotals.h"
#include "ledger/Sqlite.h"

namespace orvela::backup {

namespace {
namespace fs = std::filesystem;

// Removes a work file and the companions SQLite may have left beside it.
class WorkFile {
 public:
  explicit WorkFile(std::string path) : path_(std::move(path)) {}
  ~WorkFile() {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path_ + suffix, ec);
  }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string InFolder(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

std::string QuoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string QuoteLiteral(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

struct FinishBackup {
  void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

// Room for the whole copy: the file and what its write-ahead log may add. Sized right, the copy's
// buffer never grows, and growing it would copy everything so far into fresh memory.
sqlite3_int64 RoomForCopy(const std::string& databasePath) {
  std::error_code ec;
  uintmax_t file = fs::file_size(databasePath, ec);
  if (ec) file = 0;
  uintmax_t log = fs::file_size(databasePath + "-wal", ec);
  if (ec) log = 0;
  return static_cast<sqlite3_int64>(file + log) + 65536;
}

// Every page of the database copied on a connection of its own, by SQLite's online backup into an
// in-memory database whose bytes are then the copy. The backup reads every page inside one read
// transaction, so a copy taken while the store writes is still consistent. Nothing is written to
// disk and read back, and neither side parses the schema (a page count asked of the file would).
std::optional<std::string> CopyPages(const std::string& databasePath) {
  std::string failure;
  try {
    sql::Connection source(databasePath, SQLITE_OPEN_READONLY);
    sqlite3_busy_timeout(source.Handle(), 4000);
    // Every page is read once: mapped, they are copied straight out of the file instead of being
    // read into the page cache first. The pages still in the write-ahead log do pass through the
    // cache, which is kept small so they use the same little memory again: fresh memory costs a
    // page fault per 4 KiB, and on some machines that is dearer than the copy.
    source.TryExec("PRAGMA mmap_size=1073741824; PRAGMA cache_size=-64;");
    sql::Connection copy(":memory:");
    sqlite3_int64 room = RoomForCopy(databasePath);
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(room)));
    // The buffer is the copy's from here, and freed with it, whether or not this succeeds.
    int rc = buffer ? sqlite3_deserialize(copy.Handle(), "main", buffer, 0, room,
                                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE)
                    : SQLITE_NOMEM;
    // The copy's pages go straight to its buffer; a full-sized cache in front of it would only be
    // another megabytes-large pass through fresh memory.
    if (rc == SQLITE_OK) copy.TryExec("PRAGMA cache_size=-64;");
    if (rc == SQLITE_OK) {
      std::unique_ptr<sqlite3_backup, FinishBackup> backup(
          sqlite3_backup_init(copy.Handle(), "main", source.Handle(), "main"));
      rc = backup ? sqlite3_backup_step(backup.get(), -1) : SQLITE_ERROR;
    }
    if (rc == SQLITE_DONE) {
      sqlite3_int64 size = 0;
      // The in-memory database's own bytes, not a copy of them: they are copied once, here.
      unsigned char* pages = sqlite3_serialize(copy.Handle(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
      if (size == 0) return std::string();  // a database without a page yet
      if (pages) return std::string(reinterpret_cast<const char*>(pages), static_cast<size_t>(size));
    }
    failure = rc == SQLITE_DONE ? "the copy could not be read" : sqlite3_errstr(rc);
  } catch (const sql::Error& e) {
    failure = e.what();
  }
  log::Warning("The database could not be copied page by page, so its file is read as it lies: " + failure);
  return std::nullopt;
}
}  // namespace

std::optional<std::string> SnapshotDatabase(const std::string& databasePath) {
  std::error_code ec;
  if (!fs::is_regular_file(databasePath, ec)) return std::nullopt;
  if (auto bytes = CopyPages(databasePath)) return bytes;
  return ReadWholeFile(databasePath);
}

std::string MergeScript(const std::vector<std::string>& tables, bool withSequence) {
  std::string script = "PRAGMA foreign_keys=OFF; BEGIN IMMEDIATE;";
  for (const std::string& table : tables) {
    std::string name = QuoteIdentifier(table);
    script += " DELETE FROM main." + name + ";";
    script += " INSERT INTO main." + name + " SELECT * FROM bkp_src." + name + ";";
  }
  if (withSequence) {
    script += " DELETE FROM main.sqlite_sequence;";
    script += " INSERT INTO main.sqlite_sequence SELECT * FROM bkp_src.sqlite_sequence;";
  }
  return script + " COMMIT; PRAGMA foreign_keys=ON;";
}

namespace {

// The image's tables merged into the live database in one transaction; the live file stays as it
// was when the merge fails (it is open in the ledger store and is never overwritten).
Result MergeImage(const std::string& databasePath, const std::string& imagePath) {
  try {
    sql::Connection live(databasePath);
    sqlite3_busy_timeout(live.Handle(), 5000);
    live.Exec("ATTACH DATABASE " + QuoteLiteral(imagePath) + " AS bkp_src;");
    std::vector<std::string> tables;
    bool withSequence = false;
    {
      sql::Statement list(live.Handle(), "SELECT name FROM bkp_src.sqlite_master WHERE type='table';");
      while (list.Step()) {
        std::string name = list.Text(0);
        std::string lower = AsciiLower(name);
        if (lower == "sqlite_sequence") {
          withSequence = true;
        } else if (lower.compare(0, 7, "sqlite_") != 0) {
          tables.push_back(name);
        }
      }
    }
    std::string error;
    if (live.TryExec(MergeScript(tables, withSequence), &error)) {
      live.TryExec("DETACH DATABASE bkp_src;");
      // The totals were merged table by table alongside the receipts; count them again from
      // the restored receipts rather than trust the order the tables were copied in.
      RebuildKeptRunningTotals(live);
      return Result::Ok();
    }
    live.TryExec("ROLLBACK;");
    live.TryExec("PRAGMA foreign_keys=ON;");
    live.TryExec("DETACH DATABASE bkp_src;");
    return Result::Refused(500, error);
  } catch (const sql::Error& e) {
    return Result::Refused(500, e.what());
  }
}

}  // namespace

Result RestoreDatabase(const std::string& databasePath, const std::string& workFolder, const std::string& image) {
  if (image.size() <= 99) return Result::Refused(500, "Backup copy appears incomplete.");
  if (image.compare(0, 15, "SQLite format 3") != 0) return Result::Refused(500, "Backup copy could not be opened.");
  std::error_code ec;
  if (!fs::is_regular_file(databasePath, ec)) return WriteFileSafely(databasePath, image);

  // The safety copy is a convenience: failing to take it does not stop the restore.
  if (auto current = SnapshotDatabase(databasePath)) {
    if (Result kept = WriteFileSafely(databasePath + ".pre_restore.bak", *current); !kept)
      log::Warning("No safety copy was kept before the restore: " + kept.message);
  }

  WorkFile imageFile(InFolder(workFolder, WorkFileName("restore_", ".sqlite3")));
  if (Result written = WriteFileSafely(imageFile.Path(), image); !written) return written;
  return MergeImage(databasePath, imageFile.Path());
}

}  // namespace orvela::backup
