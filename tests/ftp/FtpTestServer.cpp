/*
 * Runs a Python FTP script as a child process and learns the server's state from the lines it
 * prints on standard output. start() launches it and blocks until a line carrying both port
 * numbers arrives. Afterwards readLines(), driven by readyReadStandardOutput, counts OPEN and
 * CLOSE lines and collects RECEIVED names, so the counters only move while an event loop or a
 * waitFor call delivers output.
 */
#include "FtpTestServer.h"

#include <QDeadlineTimer>

FtpTestServer::~FtpTestServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool FtpTestServer::start(const QString& root, const QString& certificateFile) {
    QStringList args{QStringLiteral(FTP_TEST_SERVER_SCRIPT),
                     QStringLiteral("--root"),
                     root,
                     QStringLiteral("--user"),
                     user(),
                     QStringLiteral("--password"),
                     password()};
    if (!certificateFile.isEmpty())
        args << QStringLiteral("--tls") << certificateFile;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &FtpTestServer::readLines);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(15000);
    // Each waitForReadyRead emits readyReadStandardOutput, so readLines() runs and may set m_port;
    // the loop also ends if the script exits.
    while (m_port == 0 && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    return m_port != 0;
}

void FtpTestServer::readLines() {
    while (m_process.canReadLine()) {
        const QByteArray line = m_process.readLine().trimmed();
        if (line == "OPEN") {
            ++m_open;
            ++m_opened;
        } else if (line == "CLOSE") {
            --m_open;
        } else if (line.startsWith("RECEIVED ")) {
            m_received.append(QString::fromUtf8(line.mid(9)));
        } else if (m_port == 0) {
            const QList<QByteArray> ports = line.split(' ');
            if (ports.size() == 2) {
                m_port = ports[0].toInt();
                m_legacyPort = ports[1].toInt();
            }
        }
    }
}
