// Importing a 10,000-line M-Pesa statement into a ledger of 500 members: seven lines in ten match
// a member by phone and become receipts (each with its pledge credit and SMS), the rest are parked.
// Beside it, the reference: the same file's lines written into an identical ledger by bare SQLite
// (the same rows, a savepoint per line, a commit every 500 lines, the member found through the
// indexes); the ratio is the program's lines per second over the reference's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "BenchLedger.h"
#include "base/Files.h"

namespace orvela::bench {
namespace {

// Times the store's own statement import against a hand-written SQLite import of the same lines.
// Each iteration builds two fresh ledgers with the same members, writes an identical statement
// beside each, and lets ReferenceImportSeconds fill one and ImportStatement the other. The ledgers
// cannot be reused: the reference skips a transaction it has already stored, so a second pass
// would measure lookups instead of inserts. Only the program's import counts as the iteration's
// time; the reference's seconds are summed apart and reach the report through the counters.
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

// Splits on bare commas with no quoting, which suits the file written above. An empty line gives
// no fields.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// Prepared statements of the reference import, each reset after use.
struct ReferenceStatements {
  // The name :r stands twice in the first query but is one parameter, so a single bind fills both
  // places; :a likewise fills the total and the tithe.
  explicit ReferenceStatements(sql::Connection& c)
      : seen(c.Handle(),
             "SELECT 1 FROM receipts WHERE tx_ref = :r UNION ALL SELECT 1 FROM mpesa_suspense WHERE tx_ref = :r;"),
        member(c.Handle(),
               "SELECT id, full_name FROM members WHERE merged_into IS NULL AND "
               "(phone_norm = :ph OR UPPER(member_code) = :acc) LIMIT 1;"),
        receipt(c.Handle(),
                "INSERT INTO receipts (receipt_no, member_id, giver_name, payment_mode, tx_ref, total_kes, tithe_kes, "
                "campaign_id, notes, created_at, paid_at) VALUES (:no, :m, :g, 'M-Pesa', :r, :a, :a, 1, '', "
                "'2026-03-02 09:00:00', :t);"),
        pledge(c.Handle(), "UPDATE pledges SET paid_kes = paid_kes + 0 WHERE campaign_id = 1 AND member_id = :m;"),
        sms(c.Handle(),
            "INSERT INTO sms_outbox (recipient_phone, message_body, category, status, created_at) "
            "VALUES (:ph, 'Thank you for your gift', 'RECEIPT', 'QUEUED', '2026-03-02 09:00:00');"),
        park(c.Handle(),
             "INSERT INTO mpesa_suspense (tx_ref, sender_phone, sender_label, account_hint, amount_kes, tx_time, "
             "status) VALUES (:r, :ph, :s, :acc, :a, :t, 'OPEN');") {}
  sql::Statement seen, member, receipt, pledge, sms, park;
};

// Steps to the end and resets, since SQLite refuses new bindings on a statement still in mid-run.
void Run(sql::Statement& statement) {
  while (statement.Step()) {
  }
  statement.Reset();
}

void ReferenceLine(ReferenceStatements& s, const std::vector<std::string>& f, int number) {
  s.seen.Bind(":r", f[0]);
  // The answer is kept before the reset, so the early return for a known transaction also leaves
  // the statement ready for the next line.
  bool seen = s.seen.Step();
  s.seen.Reset();
  if (seen) return;
  s.member.Bind({{":ph", f[2]}, {":acc", f[4]}});
  int64_t member = s.member.Step() ? s.member.Int(0) : 0;
  // The name is copied out while the row is current; the reset below ends the row. Member 0 means
  // nobody was found, and the line is parked.
  std::string name = member ? s.member.Text(1) : "";
  s.member.Reset();
  double amount = std::stod(f[5]);
  if (!member) {
    s.park.Bind({{":r", f[0]}, {":ph", f[2]}, {":s", f[3]}, {":acc", f[4]}, {":a", amount}, {":t", f[1]}});
    return Run(s.park);
  }
  s.receipt.Bind({{":no", "RCT-REF-" + std::to_string(number)}, {":m", member}, {":g", name}, {":r", f[0]},
                  {":a", amount}, {":t", f[1]}});
  Run(s.receipt);
  s.pledge.Bind(":m", member);
  Run(s.pledge);
  s.sms.Bind(":ph", f[2]);
  Run(s.sms);
}

// The reference import of the statement at path into the ledger file at ledgerPath; seconds taken.
double ReferenceImportSeconds(const std::string& ledgerPath, const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  sql::Connection c(ledgerPath);
  // Under write-ahead logging, NORMAL leaves out the sync at each commit; the checkpoint at the
  // end makes up for it inside the measured time.
  c.Exec("PRAGMA synchronous=NORMAL; BEGIN;");
  ReferenceStatements statements(c);
  std::stringstream lines(ReadWholeFile(path).value_or(""));
  std::string line;
  std::getline(lines, line);  // the header
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields = Fields(line);
    // Guards the reads up to f[5] in ReferenceLine. A skipped line still uses up its number.
    if (fields.size() < 6) continue;
    c.Exec("SAVEPOINT line;");
    ReferenceLine(statements, fields, number);
    c.Exec("RELEASE line;");
    if (number % 500 == 0) c.Exec("COMMIT; BEGIN;");
  }
  // The COMMIT comes first because SQLite can neither change synchronous nor checkpoint inside a
  // transaction. It also stores the lines since the last multiple of 500.
  c.Exec("COMMIT; PRAGMA synchronous=FULL; PRAGMA wal_checkpoint(FULL);");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ImportStatement(benchmark::State& state) {
  int lines = static_cast<int>(state.range(0));
  int matched = 0, parked = 0;
  double programSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    BenchLedger reference;
    reference.AddMembers(kMembers);
    std::string referencePath = reference.Dir() + "statement.csv";
    WriteStatement(referencePath, lines);
    referenceSeconds += ReferenceImportSeconds(reference.Dir() + "data/orvela_vinto.sqlite3", referencePath);

    BenchLedger ledger;
    ledger.AddMembers(kMembers);
    std::string path = ledger.Dir() + "statement.csv";
    WriteStatement(path, lines);
    // The clock starts after the ledger is built and the file written, so neither counts as import
    // time.
    auto start = std::chrono::steady_clock::now();
    auto imported = ledger.Store().ImportStatement(path);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!imported) state.SkipWithError(imported.Message().c_str());
    programSeconds += seconds;
    state.SetIterationTime(seconds);
    matched = imported.value.matched;
    parked = imported.value.suspense;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["matched"] = matched;
  state.counters["suspense"] = parked;
  state.counters["linesPerSec"] = lines * runs / programSeconds;
  state.counters["referenceLinesPerSec"] = lines * runs / referenceSeconds;
  // Lines and runs cancel out, leaving the seconds turned over: 0.6 s for the reference and 1.2 s
  // for the program give 0.5, half the reference's speed.
  state.counters["ratio"] = referenceSeconds / programSeconds;
}
// Manual time makes the library use the seconds set in the loop; otherwise building both ledgers
// and the reference import would be counted too.
BENCHMARK(BM_ImportStatement)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
}  // namespace orvela::bench
