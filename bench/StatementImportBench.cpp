// Importing a 10,000-line M-Pesa statement into a ledger of 500 members: seven lines in ten match
// a member by phone and become receipts (each with its pledge credit and SMS), the rest are parked.
#include <benchmark/benchmark.h>

#include <fstream>

#include "BenchLedger.h"

namespace orvela::bench {
namespace {

constexpr int kMembers = 500;

void WriteStatement(const std::string& path, int lines) {
  std::ofstream out(path, std::ios::binary);
  out << "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES\r\n";
  const char* refs[] = {"TITHE", "SUNDAY", "BUILDING", "WELFARE", "THANKS"};
  for (int i = 1; i <= lines; ++i) {
    bool known = i % 10 < 7;
    std::string phone = known ? BenchLedger::Phone(1 + i % kMembers) : "2547990" + std::to_string(10000 + i);
    out << "QIM" << (1000000 + i) << ",2026-03-01 10:" << (10 + i % 50) << ":00," << phone << ",PAYER " << i << ","
        << refs[i % 5] << "," << (100 + i % 900) << ".00\r\n";
  }
}

void BM_ImportStatement(benchmark::State& state) {
  int lines = static_cast<int>(state.range(0));
  int matched = 0, parked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ledger = std::make_unique<BenchLedger>();
    ledger->AddMembers(kMembers);
    std::string path = ledger->Dir() + "statement.csv";
    WriteStatement(path, lines);
    state.ResumeTiming();
    auto imported = ledger->Store().ImportStatement(path);
    if (!imported) state.SkipWithError(imported.Message().c_str());
    matched = imported.value.matched;
    parked = imported.value.suspense;
    state.PauseTiming();
    ledger.reset();
    state.ResumeTiming();
  }
  state.counters["matched"] = matched;
  state.counters["suspense"] = parked;
  state.counters["linesPerSec"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportStatement)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace orvela::bench
