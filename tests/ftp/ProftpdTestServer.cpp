#include "ProftpdTestServer.h"

#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <unistd.h>

namespace {

// Listening on any port lets the system pick one, which is released when probe goes out of scope;
// 0 when listening fails.
int freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

QString unpacked() {
    return QStringLiteral(PROFTPD_DIR);
}

// The libraries unpacked beside it, in the machine's multiarch folder.
QString libraryPath() {
    QStringList folders;
    const QDir lib(unpacked() + QStringLiteral("/usr/lib"));
    // Every subfolder matching *-linux-gnu* joins a colon-separated list; with none the result is
    // empty.
    for (const QString& name : lib.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs))
        folders << lib.filePath(name);
    return folders.join(u':');
}

bool writePrivate(const QString& path, const QByteArray& content) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // proftpd refuses account files others can read.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // True only when every byte was written; a short write leaves a partial file behind and
    // returns false.
    return f.write(content) == content.size();
}

} // namespace

ProftpdTestServer::~ProftpdTestServer() {
    stop();
}

uint ProftpdTestServer::accountUid() {
    return 65534;
}

QString ProftpdTestServer::program(QString* why) {
    static QString found;
    static QString reason;
    static bool tried = false;
    // The fetch runs at most once per process; later calls return the cached binary or the cached
    // failure reason without fetching again.
    if (!tried) {
        tried = true;
        QProcess fetch;
        fetch.setProcessChannelMode(QProcess::MergedChannels);
        fetch.start(QStringLiteral(PROFTPD_FETCH_SCRIPT), {unpacked()});
        // Waits up to five minutes; a timeout or crash fails just like a non-zero exit code or a
        // missing executable.
        const bool ran = fetch.waitForFinished(300000) && fetch.exitStatus() == QProcess::NormalExit;
        const QString binary = unpacked() + QStringLiteral("/usr/sbin/proftpd");
        if (ran && fetch.exitCode() == 0 && QFileInfo(binary).isExecutable())
            found = binary;
        else
            reason = QStringLiteral("fetch-proftpd failed: ") + QString::fromLocal8Bit(fetch.readAll());
    }
    if (why)
        *why = reason;
    return found;
}

bool ProftpdTestServer::start(const QString& root, const Options& options) {
    // Without root nothing is launched, since the master process is configured to stay root.
    if (!m_dir.isValid() || program().isEmpty() || ::getuid() != 0)
        return false;
    const uint uid = accountUid();
    // The served folder is given to the account so that sessions, once switched to it, can store
    // uploads there.
    if (::chown(QFile::encodeName(root).constData(), uid, uid) != 0)
        return false;
    // Another program may take the probed port before proftpd binds it; a new one then.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (launch(root, options))
            return true;
        stop();
    }
    return false;
}

bool ProftpdTestServer::launch(const QString& root, const Options& options) {
    m_port = freePort();
    // The passive range starts at this port and spans up to 64 ports, capped at 65535; only its
    // first port was probed as free.
    const int passive = freePort();
    if (m_port == 0 || passive == 0)
        return false;
    const uint uid = accountUid();
    const QString passwd = m_dir.filePath(QStringLiteral("passwd"));
    const QString group = m_dir.filePath(QStringLiteral("group"));
    // The account file holds the password's crypt hash; the password goes to openssl on stdin.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("passwd"), QStringLiteral("-6"), QStringLiteral("-stdin")});
    openssl.write(password().toUtf8() + '\n');
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0)
        return false;
    const QByteArray hash = openssl.readAllStandardOutput().trimmed();
    // The passwd line reads name:hash:uid:gid::home:shell with the served root as home, which
    // DefaultRoot ~ turns into the session's root; the group line gives the account a group with
    // the same id.
    if (hash.isEmpty() ||
        !writePrivate(passwd, user().toUtf8() + ':' + hash + ':' + QByteArray::number(uid) + ':' +
                                  QByteArray::number(uid) + "::" + QFile::encodeName(root) + ":/bin/false\n") ||
        !writePrivate(group, user().toUtf8() + ":x:" + QByteArray::number(uid) + ":\n"))
        return false;

    QStringList conf{
        "ServerType standalone",
        "ServerName \"pellora tests\"",
        "DefaultAddress 127.0.0.1",
        "SocketBindTight on",
        "UseIPv6 off",
        QStringLiteral("Port %1").arg(m_port),
        QStringLiteral("PassivePorts %1 %2").arg(passive).arg(qMin(passive + 63, 65535)),
        QStringLiteral("PidFile %1").arg(m_dir.filePath(QStringLiteral("proftpd.pid"))),
        QStringLiteral("ScoreboardFile %1").arg(m_dir.filePath(QStringLiteral("scoreboard"))),
        "DelayTable none",
        "WtmpLog off",
        "TransferLog none",
        "UseReverseDNS off",
        "AuthOrder mod_auth_file.c",
        QStringLiteral("AuthUserFile %1").arg(passwd),
        QStringLiteral("AuthGroupFile %1").arg(group),
        "RequireValidShell off",
        "DefaultRoot ~",
        "AllowOverwrite on",
        "Umask 022",
        // Several sessions of one test run one after another; none may wait for a slot.
        "MaxInstances 50",
    };
    // The master stays root; sessions switch to the account.
    conf << "User root"
         << "Group root";
    // Each option adds a directive only when set, so zero or false leaves proftpd's own behaviour.
    if (options.idleSeconds > 0)
        conf << QStringLiteral("TimeoutIdle %1").arg(options.idleSeconds);
    if (options.listWithoutMlsd)
        conf << "FactsAdvertise off";
    if (options.maxStoreBytes > 0)
        conf << QStringLiteral("MaxStoreFileSize %1 B").arg(options.maxStoreBytes);
    // A non-empty certificate alone switches TLS on; the key is taken from options.key, and
    // mod_tls is loaded from the unpacked module folder.
    if (!options.certificate.isEmpty()) {
        conf << QStringLiteral("ModulePath %1/usr/lib/proftpd").arg(unpacked()) << "LoadModule mod_tls.c"
             << "TLSEngine on"
             << "TLSRequired on" << QStringLiteral("TLSProtocol %1").arg(options.tlsProtocols)
             << QStringLiteral("TLSECCertificateFile %1").arg(options.certificate)
             << QStringLiteral("TLSECCertificateKeyFile %1").arg(options.key)
             << QStringLiteral("TLSLog %1").arg(m_dir.filePath(QStringLiteral("tls.log")));
    }
    const QString confFile = m_dir.filePath(QStringLiteral("proftpd.conf"));
    QFile f(confFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(conf.join(u'\n').toUtf8() + '\n');
    f.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), libraryPath());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -n: in the foreground, never as a service; -q: no banner on the terminal.
    m_process.start(program(), {QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-c"), confFile});
    // If proftpd does not greet within the deadline, start() stops it and retries with newly
    // probed ports.
    return ServerProcess::greets(m_process, m_port);
}

void ProftpdTestServer::stop() {
    ServerProcess::stop(m_process);
}

QString ProftpdTestServer::output() {
    QFile tls(m_dir.filePath(QStringLiteral("tls.log")));
    // readAll drains the merged output, so a second call returns only what came since; the TLS log
    // is reread from its file each time.
    QString text = QString::fromLocal8Bit(m_process.readAll());
    if (tls.open(QIODevice::ReadOnly))
        text += QString::fromLocal8Bit(tls.readAll());
    return text;
}
