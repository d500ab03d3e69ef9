// Patient search and the overdue list on a clinic-sized database (100,000 patients,
// 1,000,000 surveys), on a database file and on a database server. Run from the build tree:
//   bench/bench_server                       the file only
//   PELLORA_BENCH_SERVER=postgresql://pellora@127.0.0.1:PORT/db bench/bench_server
// (the password from ~/.pgpass or PGPASSFILE; the server database is filled afresh, in the
// schema bench_server, which is dropped first).
#include "app/OverdueSurveys.h"
#include "app/OverdueViewer.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Schema.h"
#include "data/SearchText.h"
#include "patients/Patients.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPatients = 100000;
constexpr int kSurveysPerPatient = 10;
const QDate kToday(2026, 6, 15);

// Ten surveys per patient, a month apart; all but the newest are hidden from the overdue
// list, as a clinic that works the list keeps it.
void fill(Database& db) {
    const QStringList first{"Ann", "Bob", "Carol", "Dave", "Eve", "Frank", "Grace", "Heidi", "Ivan", "Judy"};
    db.transaction([&] {
        QSqlQuery patient(db.connection());
        // With the folded copy of the name, as the program writes every patient.
        patient.prepare(
            QStringLiteral("INSERT INTO ptdata (ptsysid, ptname, ptphone, ptnamefold) VALUES (?, ?, ?, ?)"));
        QSqlQuery survey(db.connection());
        survey.prepare(
            QStringLiteral("INSERT INTO Survey (Sur_ID, PT_ID, Surv_Dat, Surv_Ans, Display) VALUES (?, ?, ?, ?, ?)"));
        const QString answers(224, u'-');
        for (int p = 1; p <= kPatients; ++p) {
            patient.bindValue(0, p);
            const QString name = QStringLiteral("%1 Patient%2").arg(first[p % 10]).arg(p);
            patient.bindValue(1, name);
            patient.bindValue(2, QStringLiteral("555-%1").arg(p, 6, 10, QLatin1Char('0')));
            patient.bindValue(3, SearchText::folded(name));
            patient.exec();
            for (int s = 0; s < kSurveysPerPatient; ++s) {
                const QDateTime when = QDateTime(kToday.addDays(-(p % 90) - 30 * s), QTime(10, 0));
                survey.bindValue(0, (p - 1) * kSurveysPerPatient + s + 1);
                survey.bindValue(1, p);
                survey.bindValue(2, DateText::toDb(when));
                survey.bindValue(3, answers);
                survey.bindValue(4, s == 0 ? 0 : 1);
                survey.exec();
            }
        }
    });
    // As the server's autovacuum leaves a table: statistics, and the visibility that lets it read
    // an index alone.
    db.exec(db.isServer() ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

Database& fileDb() {
    static QTemporaryDir dir;
    // Never destroyed: the database driver is gone by the time statics are.
    static Database& db = *new Database;
    if (!db.isOpen()) {
        db.create(QDir(dir.path()).filePath(QStringLiteral("qn.mdb")));
        Schema::create(db);
        fill(db);
    }
    return db;
}

Database* serverDb() {
    static Database& db = *new Database;
    static bool tried = false;
    const QString setting = qEnvironmentVariable("PELLORA_BENCH_SERVER");
    if (!tried && !setting.isEmpty()) {
        tried = true;
        ServerAddress address = ServerAddress::parse(setting);
        {
            Database admin;
            admin.openServer(address);
            admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS bench_server CASCADE"));
            admin.exec(QStringLiteral("CREATE SCHEMA bench_server"));
        }
        address.options.append({QStringLiteral("options"), QStringLiteral("-csearch_path=bench_server,public")});
        db.openServer(address);
        Schema::create(db);
        fill(db);
    }
    return db.isOpen() ? &db : nullptr;
}

Database* engine(int which) {
    return which == 0 ? &fileDb() : serverDb();
}

void BM_PatientSearch(benchmark::State& state) {
    Database* db = engine(int(state.range(0)));
    if (!db) {
        state.SkipWithError("no server (set PELLORA_BENCH_SERVER)");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Patients::LikeSearch(*db, QStringLiteral("patient4711")));
}

void BM_LastNameSearch(benchmark::State& state) {
    Database* db = engine(int(state.range(0)));
    if (!db) {
        state.SkipWithError("no server (set PELLORA_BENCH_SERVER)");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Patients::LastNameSearch(*db, QStringLiteral("patient4711")));
}

// What every start does before the main window shows: bring the folded name copies in step. On a
// database whose copies are all current it only reads and folds each name.
void BM_StartupFoldRefresh(benchmark::State& state) {
    Database* db = engine(int(state.range(0)));
    if (!db) {
        state.SkipWithError("no server (set PELLORA_BENCH_SERVER)");
        return;
    }
    for (auto _ : state)
        Schema::refreshFoldedNames(*db);
}

// The list as the viewer fills its grid: the query and the rows it shows. The newest surveys are
// 0 to 89 days old; one is overdue once it is more than overdueDays old. 88 leaves about 1,100
// overdue patients, a list a clinic works through; 60 leaves 32,000, a list nobody has touched
// for months, which is bound by the rows it hands over rather than by the database.
void BM_OverdueList(benchmark::State& state) {
    Database* db = engine(int(state.range(0)));
    if (!db) {
        state.SkipWithError("no server (set PELLORA_BENCH_SERVER)");
        return;
    }
    qsizetype rows = 0;
    for (auto _ : state)
        rows = OverdueViewer::shownRows(OverdueSurveys::query(*db, kToday, int(state.range(1)))).size();
    state.counters["rows"] = double(rows);
}

// 0: the file, 1: the server.
BENCHMARK(BM_PatientSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastNameSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupFoldRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverdueList)->ArgsProduct({{0, 1}, {88, 60}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
