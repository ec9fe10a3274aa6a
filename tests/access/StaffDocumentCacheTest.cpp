#include <gtest/gtest.h>

#include "access/StaffDocumentCache.h"
#include "support/TempDir.h"
#include "support/TestServer.h"

namespace orvela::test {
namespace {

// The gate asks for the staff document on every request: an unchanged file gives the very document
// parsed before, a changed one a fresh parse equal to what loading the file gives.
TEST(StaffDocumentCache, ParsesAgainOnlyWhenTheFileChanges) {
  TempDir dir;
  SuiteContext context("orvela-vinto", "OrvelaVinto", dir.Dir(), 18945, TestServer::OfflineHosts());
  SettingsFiles files;
  StaffDocumentCache cache;
  auto current = [&] { return files.WithFiles([&](const HeldFiles& held) { return cache.Current(context, held); }); };
  auto loaded = [&] { return files.WithFiles([&](const HeldFiles& held) { return LoadRbacConfig(context, held); }); };

  std::shared_ptr<const StaffDocument> none = current();
  EXPECT_FALSE(IsRbacEnabled(*none));
  EXPECT_EQ(RbacArray(*none, "roles").size(), 5u);
  EXPECT_EQ(current(), none);

  const char* texts[] = {R"({"enabled":true,"users":[]})", R"({"enabled":false,"users":[]})",
                         R"({"enabled":true,"autoLockMinutes":5})"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    WriteFile(context.RbacFile(), text);
    std::shared_ptr<const StaffDocument> first = current();
    EXPECT_EQ(*first, loaded());
    EXPECT_EQ(current(), first);
  }

  // A file that is not a staff document reads as the default, as loading it does.
  WriteFile(context.RbacFile(), "[1,2,3]");
  std::shared_ptr<const StaffDocument> unreadable = current();
  EXPECT_FALSE(IsRbacEnabled(*unreadable));
  EXPECT_EQ(RbacArray(*unreadable, "roles").size(), 5u);
}

}  // namespace
}  // namespace orvela::test
