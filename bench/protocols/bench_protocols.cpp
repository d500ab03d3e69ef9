// How long one protocol search takes on a copy of the delivered database, for a word, for a
// complaint of several words (the word-by-word part of the statement) and for a text nothing
// matches. Run from the build tree:
//   bench/bench_protocols --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "data/Database.h"
#include "protocols/ProtocolSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct World {
    World() {
        const QString delivered = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../qn.mdb"));
        const QString copy = QDir(dir.path()).filePath(QStringLiteral("qn.mdb"));
        if (!QFile::copy(delivered, copy))
            qFatal("no delivered qn.mdb beside the bench folder");
        db.open(copy);
    }
    QTemporaryDir dir;
    Database db;
};

World& world() {
    static World w;
    return w;
}

void search(benchmark::State& state, const QString& text, ProtocolSearchScope scope) {
    Database& db = world().db;
    qsizetype found = 0;
    for (auto _ : state) {
        found = Protocols::Search(db, text, scope).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = static_cast<double>(found);
}

void BM_OneWord(benchmark::State& state) {
    search(state, QStringLiteral("sleep"), ProtocolSearchScope::AlsoComments);
}
void BM_ComplaintOfSeveralWords(benchmark::State& state) {
    search(state, QStringLiteral("reflux, burning acid"), ProtocolSearchScope::NameAndKeywords);
}
void BM_NoMatch(benchmark::State& state) {
    search(state, QStringLiteral("zzz qqq xxx"), ProtocolSearchScope::AlsoComments);
}
BENCHMARK(BM_OneWord);
BENCHMARK(BM_ComplaintOfSeveralWords);
BENCHMARK(BM_NoMatch);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
