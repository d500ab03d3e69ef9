// Reading a large folder listing: the streaming reader against the line functions that
// convert every line's time to local time on their own.
#include "ListingParser.h"

#include <benchmark/benchmark.h>

namespace {

// A LIST listing of n files over 40 distinct days.
QByteArray listing(int n) {
    QByteArray out;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr"};
    for (int i = 0; i < n; ++i)
        out += QByteArray("-rw-r--r--   1 owner    group    ") + QByteArray::number(1000 + i) + ' ' + months[i % 4] +
               ' ' + QByteArray::number(1 + i % 10) + "  2023 file-" + QByteArray::number(i) + ".dat\r\n";
    return out;
}

const QDateTime kNow(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC);

void perLine(benchmark::State& state) {
    const QByteArray bytes = listing(int(state.range(0)));
    for (auto _ : state) {
        int entries = 0;
        for (const QString& line : ListingParser::lines(bytes))
            entries += ListingParser::parseListLine(line, kNow).has_value();
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void streamed(benchmark::State& state) {
    const QByteArray bytes = listing(int(state.range(0)));
    for (auto _ : state) {
        ListingParser::ListingReader reader(false, kNow);
        // In the pieces libcurl hands over.
        for (qsizetype at = 0; at < bytes.size(); at += 16384)
            reader.feed(bytes.constData() + at, qMin<qsizetype>(16384, bytes.size() - at));
        reader.finish();
        benchmark::DoNotOptimize(reader.entries().size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(perLine)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(streamed)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
