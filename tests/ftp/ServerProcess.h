#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>

// What the FTP servers the tests start in the foreground have in common.
namespace ServerProcess {

// Whether the server came up: it greets a connection on port with 220 within ten seconds.
inline bool greets(QProcess& process, int port) {
    if (!process.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(1000) && probe.waitForReadyRead(5000) && probe.readAll().startsWith("220"))
            return true;
        process.waitForFinished(50);
    }
    return false;
}

inline void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace ServerProcess
