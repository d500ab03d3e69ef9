// Uploads one file with libferrolink the way its callers do: a new session, Connect,
// PutFileProgress, Disconnect. Prints the seconds taken (connect included) and the bytes sent.
//
//   bench_ftp_upload HOST PORT LOCAL REMOTE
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
        std::fprintf(stderr, "usage: bench_ftp_upload HOST PORT LOCAL REMOTE\n");
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    clsFTP ftp;
    setUpBenchSession(ftp, args[1], args[2]);

    const bool ok = ftp.Connect() && ftp.PutFileProgress(args[4], args[3]);
    ftp.Disconnect();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%.6f %lld\n", seconds, static_cast<long long>(QFileInfo(args[3]).size()));
    return ok ? 0 : 1;
}
