// Downloads one file with libferrolink the way its callers do: a new session, Connect,
// GetFileProgress with a handler counting the progress events, Disconnect.
// Prints the seconds taken (connect included), the bytes received, the progress events
// seen and the seconds Connect took.
//
//   bench_ftp_download HOST PORT REMOTE LOCAL
//
// The account comes from FTP_BENCH_USER and FTP_BENCH_PASSWORD, not the command line.

#include "BenchSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: bench_ftp_download HOST PORT REMOTE LOCAL\n");
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    clsFTP ftp;
    setUpBenchSession(ftp, args[1], args[2]);
    qint64 events = 0;
    QObject::connect(&ftp, &clsFTP::TransferProgress, [&events](qint64, qint64) { ++events; });

    bool ok = ftp.Connect();
    const double connectSeconds = double(timer.nsecsElapsed()) / 1e9;
    ok = ok && ftp.GetFileProgress(args[4], args[3]);
    ftp.Disconnect();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 bytes = QFileInfo(args[4]).size();
    ok = ok && events == bytes / 255 + 1;
    std::printf("%.6f %lld %lld %.6f\n", seconds, static_cast<long long>(bytes), static_cast<long long>(events),
                connectSeconds);
    return ok ? 0 : 1;
}
