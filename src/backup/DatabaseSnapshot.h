// Capturing and putting back a SQLite database that the ledger store keeps open. A snapshot copies
// every page inside one read transaction on a connection of its own, so it is transactionally
// consistent while the store writes. A restore never replaces the open file: it attaches the
// image and merges every table in one BEGIN IMMEDIATE transaction, so the store sees either the
// old or the new content, and a failed merge leaves the live database as it was.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "base/Reply.h"

namespace orvela::backup {

// A consistent copy of the database as bytes; falls back to the file as it lies on disk when SQLite
// cannot read it. nullopt when the database file does not exist.
std::optional<std::string> SnapshotDatabase(const std::string& databasePath);

// Keeps a safety copy beside the database (name + ".pre_restore.bak"), then merges the image in.
// Unless ok, the message is a user message or SQLite's text.
[[nodiscard]] Result RestoreDatabase(const std::string& databasePath, const std::string& workFolder,
                                     const std::string& image);

// The merge script for the given image tables (names quoted as identifiers).
std::string MergeScript(const std::vector<std::string>& tables, bool withSequence);

}  // namespace orvela::backup
