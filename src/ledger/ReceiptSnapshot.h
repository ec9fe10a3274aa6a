// The church as a receipt showed it: its name, contact lines, words and fund names, kept with
// the receipt when it is made so that a reprint years later shows the same document even after
// the settings have changed. The logo is not kept (it can be large); a reprint uses today's.
#pragma once
#include <string>

#include "ledger/ChurchSettings.h"

namespace orvela {

// The settings' texts (all but the logo) as a JSON object.
std::string SettingsSnapshot(const ChurchSettings& settings);

// Today's settings with every text the snapshot holds put back as it was. An empty snapshot (a
// receipt from before snapshots were kept) gives today's settings; a damaged one is logged and
// gives today's settings too.
ChurchSettings SettingsAsRecorded(const ChurchSettings& current, const std::string& snapshot);

}  // namespace orvela
