// Names the test that is running in the file ORVELA_RUNNING_TEST_FILE gives, rewritten as each
// one starts, so a run stopped by its time-out under Wine says where it stood (the console's
// buffered output is lost with the process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace orvela::test {
namespace {

class RunningTestMarker : public ::testing::EmptyTestEventListener {
 public:
  explicit RunningTestMarker(std::string file) : file_(std::move(file)) {}

  void OnTestStart(const ::testing::TestInfo& test) override {
    std::ofstream out(file_, std::ios::trunc);
    out << test.test_suite_name() << '.' << test.name() << '\n';
  }

 private:
  std::string file_;
};

// Runs before gtest_main's main(); GoogleTest takes ownership of the listener.
const bool kMarkerAdded = [] {
  const char* file = std::getenv("ORVELA_RUNNING_TEST_FILE");
  if (file && *file)
    ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<RunningTestMarker>(file).release());
  return true;
}();

}  // namespace
}  // namespace orvela::test
