// The schedule browser's query over a large SupSch table: 100,000 rows for 1,000 patients,
// a month's range for one patient. Run from the build tree:
//   bench/bench_schedule --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Schema.h"
#include "supplements/ScheduleStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPatients = 1000;
constexpr int kRows = 100000;
// A fixed today keeps the generated refill dates and the queried ranges the same on every run,
// whatever the clock says.
const QDate kToday(2026, 12, 13);

struct World {
    World() {
        db.create(QDir(dir.path()).filePath(QStringLiteral("qn.mdb")));
        Schema::create(db);
        // All 101,000 inserts run in one transaction, so the fill happens once, in the first call
        // to world(), before either loop is timed.
        db.transaction([&] {
            for (int p = 1; p <= kPatients; ++p)
                db.exec(QStringLiteral("INSERT INTO ptdata (ptsysid, ptname) VALUES (?, ?)"),
                        {p, QStringLiteral("Patient %1").arg(p)});
            // Row i goes to patient 1 + i % 1000, so patient 417 gets rows 416, 1416, … 99416, a
            // hundred in all. Its day offset is i % 730 - 365, from -365 to +364 (row 416 lands 51
            // days after today), and its hour is i % 24. SurID i / 15 gives every fifteen
            // consecutive rows one survey id.
            for (int i = 0; i < kRows; ++i) {
                // Refill dates spread over two years around today.
                const QDateTime when(kToday.addDays(i % 730 - 365), QTime(i % 24, 0));
                db.exec(QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement, Instructions, expdate) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {1 + i % kPatients, i / 15, QStringLiteral("Supplement %1").arg(i % 300),
                         QStringLiteral("Take 1 supplement(s) 3 times per day."), DateText::toDb(when)});
            }
        });
    }
    QTemporaryDir dir;
    Database db;
};

// One shared database, built on first use and kept for both benchmarks and all repetitions.
World& world() {
    static World w;
    return w;
}

void BM_BrowseOneMonth(benchmark::State& state) {
    World& w = world();
    std::size_t found = 0;
    for (auto _ : state) {
        // Patient 417 over the thirty days up to today.
        const auto rows = ScheduleStore::ForPatient(w.db, 417, kToday.addDays(-30), kToday);
        found = std::size_t(rows.size());
        benchmark::DoNotOptimize(found);
    }
    // The counter shows the row count from the last iteration only.
    state.counters["rows"] = double(found);
}
BENCHMARK(BM_BrowseOneMonth)->Unit(benchmark::kMillisecond);

void BM_BrowseTwoYears(benchmark::State& state) {
    World& w = world();
    std::size_t found = 0;
    for (auto _ : state) {
        // From -400 to +400 days, which spans every offset the fill generates (-365 to +364).
        const auto rows = ScheduleStore::ForPatient(w.db, 417, kToday.addDays(-400), kToday.addDays(400));
        found = std::size_t(rows.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(found);
}
BENCHMARK(BM_BrowseTwoYears)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
