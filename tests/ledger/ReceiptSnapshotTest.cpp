#include <gtest/gtest.h>

#include "ledger/ReceiptSnapshot.h"

namespace orvela {
namespace {

// One thread records receipts on and off across settings changes (an import, then a rename, then
// a batch): each receipt keeps the church's details as they were when it was made.
TEST(ReceiptSnapshot, EachSnapshotHoldsTheSettingsOfItsOwnMoment) {
  ChurchSettings parish;
  parish.churchName = "St. Jude Parish";
  parish.fund1Label = "Zaka";
  ChurchSettings cathedral = parish;
  cathedral.churchName = "St. Jude Cathedral";
  ChurchSettings newLabel = cathedral;
  newLabel.sign3Title = "Parish Priest";

  const std::string first = SettingsSnapshot(parish);
  EXPECT_EQ(SettingsSnapshot(parish), first);
  const std::string renamed = SettingsSnapshot(cathedral);
  const std::string signed3 = SettingsSnapshot(newLabel);
  EXPECT_EQ(SettingsSnapshot(parish), first);

  ChurchSettings today = newLabel;
  today.fund1Label = "Tithe (10%)";
  EXPECT_EQ(SettingsAsRecorded(today, first).churchName, "St. Jude Parish");
  EXPECT_EQ(SettingsAsRecorded(today, first).fund1Label, "Zaka");
  EXPECT_EQ(SettingsAsRecorded(today, renamed).churchName, "St. Jude Cathedral");
  EXPECT_EQ(SettingsAsRecorded(today, renamed).sign3Title, parish.sign3Title);
  EXPECT_EQ(SettingsAsRecorded(today, signed3).sign3Title, "Parish Priest");

  // A receipt from before a field was kept shows today's value for it; a damaged snapshot shows
  // today's settings, and the next receipt's snapshot is read afresh.
  const std::string older = R"({"church_name":"St. Jude Mission"})";
  EXPECT_EQ(SettingsAsRecorded(today, older).churchName, "St. Jude Mission");
  EXPECT_EQ(SettingsAsRecorded(today, older).fund1Label, "Tithe (10%)");
  EXPECT_EQ(SettingsAsRecorded(today, "{damaged").churchName, "St. Jude Cathedral");
  EXPECT_EQ(SettingsAsRecorded(today, first).churchName, "St. Jude Parish");
}

}  // namespace
}  // namespace orvela
