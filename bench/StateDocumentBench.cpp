// "/api/state" over a grown ledger: 500 members, and receipts from 5,000 up to 200,000, so the
// reported complexity shows how the document's cost follows the number of receipts. Two runs side
// by side print ratios: the 50,000-receipt document against its reference (the same document over
// the same members with no receipt at all: everything the receipts cannot make cheaper), and the
// 200,000-receipt document against the 5,000-receipt one (the growth; 1.0 is flat).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "BenchLedger.h"
#include "api/StateDocument.h"

namespace orvela::bench {
namespace {

constexpr int kMembers = 500;

BenchLedger& LedgerWith(int receipts) {
  static std::map<int, std::unique_ptr<BenchLedger>> ledgers;
  auto& slot = ledgers[receipts];
  if (!slot) {
    slot = std::make_unique<BenchLedger>();
    slot->AddMembers(kMembers);
    slot->AddReceipts(receipts, kMembers);
    slot->AddRecords();
  }
  return *slot;
}

void BM_StateDocument(benchmark::State& state) {
  int receipts = static_cast<int>(state.range(0));
  OrvelaDB& store = LedgerWith(receipts).Store();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string json = api::BuildStateJson(store);
    bytes = json.size();
    benchmark::DoNotOptimize(json);
  }
  state.SetComplexityN(receipts);
  state.counters["docBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StateDocument)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

double MillisecondsFor(OrvelaDB& store) {
  auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(api::BuildStateJson(store));
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The two ledgers' documents built in turn, so a change in the machine's load touches both alike;
// the iteration's time is the measured ledger's median.
void SideBySide(benchmark::State& state, int measured, int reference, const char* ratioName) {
  OrvelaDB& subject = LedgerWith(measured).Store();
  OrvelaDB& base = LedgerWith(reference).Store();
  std::vector<double> subjectMs, baseMs;
  for (auto _ : state) {
    baseMs.push_back(MillisecondsFor(base));
    double ms = MillisecondsFor(subject);
    subjectMs.push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["medianMs"] = Median(subjectMs);
  state.counters["referenceMs"] = Median(baseMs);
  state.counters[ratioName] = Median(baseMs) > 0 ? Median(subjectMs) / Median(baseMs) : 0;
}

void BM_StateAgainstReference(benchmark::State& state) { SideBySide(state, 50000, 0, "ratio"); }
BENCHMARK(BM_StateAgainstReference)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

void BM_StateGrowth(benchmark::State& state) { SideBySide(state, 200000, 5000, "growth5kTo200k"); }
BENCHMARK(BM_StateGrowth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

}  // namespace
}  // namespace orvela::bench
