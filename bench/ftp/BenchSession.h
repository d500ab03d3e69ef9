#pragma once

#include "ferrolink/clsFTP.h"

#include <QString>
#include <cstdio>

// A session set up as the transfer benchmarks' callers set one up: passive, the account from
// FTP_BENCH_USER and FTP_BENCH_PASSWORD (never the command line), errors printed.
inline void setUpBenchSession(clsFTP& ftp, const QString& host, const QString& port) {
    ftp.setHost(host);
    ftp.setFTPPort(port.toInt());
    ftp.setUserName(qEnvironmentVariable("FTP_BENCH_USER"));
    ftp.setPassword(qEnvironmentVariable("FTP_BENCH_PASSWORD"));
    ftp.setPassive(true);
    QObject::connect(&ftp, &clsFTP::FTPError, [](int number, const QString& text) {
        std::fprintf(stderr, "FTPError %d %s\n", number, qPrintable(text));
    });
}
