// How long the main window's front page takes to read its clinic name and counts, on a
// clinic of the given number of patients (five surveys and eight schedule rows each).
//   bench/bench_dashboard --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "app/DashboardCounts.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

const QDate kToday(2026, 6, 15);

struct Clinic {
    explicit Clinic(int patients) {
        db.create(QDir(dir.path()).filePath(QStringLiteral("qn.mdb")));
        Schema::create(db);
        db.exec(QStringLiteral("INSERT INTO CoData (CoName) VALUES ('Riverside Wellness')"));
        const QString answers(224, u'2');
        db.transaction([&] {
            for (int p = 0; p < patients; ++p) {
                const QSqlQuery q =
                    db.exec(QStringLiteral("INSERT INTO ptdata (ptname, ptphone, ptSex, ptAgeRef, ptVegetarian) "
                                           "VALUES (?, '(555) 010-1000', 2, 2, 0)"),
                            {QStringLiteral("Patient %1").arg(p)});
                const qint64 id = db.lastInsertId(q);
                for (int s = 0; s < 5; ++s) {
                    const QDateTime when(kToday.addDays(-(p * 7 + s * 60) % 900), QTime(9, 0));
                    db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Dat, Surv_Ans) VALUES (?, ?, ?)"),
                            {id, DateText::toDb(when), answers});
                }
                for (int k = 0; k < 8; ++k) {
                    const QDateTime refill(kToday.addDays((p + k * 11) % 120 - 30), QTime(12, 0));
                    db.exec(QStringLiteral("INSERT INTO SupSch (PatID, Supplement, expdate) VALUES (?, 'Alpha', ?)"),
                            {id, DateText::toDb(refill)});
                }
            }
        });
    }
    QTemporaryDir dir;
    Database db;
};

Clinic& clinic(int patients) {
    // Never destroyed: the database driver is gone by the time statics are, and a connection
    // closed after it crashed the benchmark on exit.
    static auto* made = new std::map<int, std::unique_ptr<Clinic>>;
    auto& c = (*made)[patients];
    if (!c)
        c = std::make_unique<Clinic>(patients);
    return *c;
}

void BM_DashboardCounts(benchmark::State& state) {
    Clinic& c = clinic(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DashboardCounts::read(c.db, kToday));
}
BENCHMARK(BM_DashboardCounts)->Arg(200)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
