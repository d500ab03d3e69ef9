#include "VsftpdTestServer.h"

#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

int freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

} // namespace

VsftpdTestServer::~VsftpdTestServer() {
    stop();
}

QString VsftpdTestServer::program() {
    // A user's PATH often leaves out the sbin folders where the package puts it.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("vsftpd"));
    return onPath.isEmpty()
               ? QStandardPaths::findExecutable(QStringLiteral("vsftpd"), {"/usr/sbin", "/usr/local/sbin", "/sbin"})
               : onPath;
}

bool VsftpdTestServer::start(const QString& root, const QString& certificate, const QString& key) {
    if (!m_dir.isValid() || program().isEmpty())
        return false;
    // Another program may take the probed port before vsftpd binds it; a new one then.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (launch(root, certificate, key))
            return true;
        stop();
    }
    return false;
}

bool VsftpdTestServer::launch(const QString& root, const QString& certificate, const QString& key) {
    m_port = freePort();
    const int passive = freePort();
    if (m_port == 0 || passive == 0)
        return false;
    const QString emptyDir = m_dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(emptyDir);

    QStringList conf{
        "listen=YES",
        "listen_ipv6=NO",
        "listen_address=127.0.0.1",
        QStringLiteral("listen_port=%1").arg(m_port),
        "background=NO",
        // No privilege separation, no chroot: needs neither root nor a system account.
        "run_as_launching_user=YES",
        // Namespaces and the syscall filter are often unavailable inside CI containers.
        "isolate=NO",
        "isolate_network=NO",
        "seccomp_sandbox=NO",
        QStringLiteral("secure_chroot_dir=%1").arg(emptyDir),
        "local_enable=NO",
        "anonymous_enable=YES",
        "no_anon_password=YES",
        QStringLiteral("anon_root=%1").arg(root),
        "write_enable=YES",
        "anon_upload_enable=YES",
        "anon_mkdir_write_enable=YES",
        "anon_other_write_enable=YES",
        "anon_world_readable_only=NO",
        "anon_umask=022",
        // Active transfers come from any port, not the privileged port 20.
        "connect_from_port_20=NO",
        "pasv_enable=YES",
        QStringLiteral("pasv_min_port=%1").arg(passive),
        QStringLiteral("pasv_max_port=%1").arg(qMin(passive + 63, 65535)),
        "xferlog_enable=NO",
        "syslog_enable=NO",
    };
    if (!certificate.isEmpty()) {
        conf << "ssl_enable=YES" << QStringLiteral("rsa_cert_file=%1").arg(certificate)
             << QStringLiteral("rsa_private_key_file=%1").arg(key)
             // The built-in default is a single cipher current TLS libraries no longer offer.
             << "ssl_ciphers=HIGH"
             << "require_ssl_reuse=YES"
             << "allow_anon_ssl=YES"
             << "force_anon_logins_ssl=YES"
             << "force_anon_data_ssl=YES";
    }
    const QString confFile = m_dir.filePath(QStringLiteral("vsftpd.conf"));
    QFile f(confFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(conf.join(u'\n').toUtf8() + '\n');
    f.close();

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program(), {confFile});
    // vsftpd says nothing when it is ready; it is once it greets a connection.
    return ServerProcess::greets(m_process, m_port);
}

void VsftpdTestServer::stop() {
    ServerProcess::stop(m_process);
}

QString VsftpdTestServer::output() {
    return QString::fromLocal8Bit(m_process.readAll());
}
