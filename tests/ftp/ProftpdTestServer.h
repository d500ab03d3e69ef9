#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// proftpd on a free port of 127.0.0.1 in the foreground, serving one folder to one account
// with MLSD. Debian's package conflicts with vsftpd's, so fetch-proftpd unpacks it into the
// build tree instead of installing it. Given a certificate, it speaks only explicit TLS and
// demands that each data connection resume the control connection's TLS session. It runs
// until the object goes.
class ProftpdTestServer {
public:
    struct Options {
        QString certificate; // PEM; with its key, TLS is required
        QString key;
        QString tlsProtocols = QStringLiteral("TLSv1.2 TLSv1.3");
        int idleSeconds = 0;          // 0: the server's default
        qint64 maxStoreBytes = 0;     // 0: no limit on uploads
        bool listWithoutMlsd = false; // MLSD left out of FEAT, so clients list with LIST
    };

    ~ProftpdTestServer();

    // The unpacked proftpd, fetched on first use; empty with the reason in *why when there is none.
    static QString program(QString* why = nullptr);
    bool start(const QString& root, const Options& options);
    bool start(const QString& root) { return start(root, Options()); }

    int port() const { return m_port; }
    // What proftpd logged, for a failure message.
    QString output();

    static QString user() { return QStringLiteral("pellora"); }
    static QString password() { return QStringLiteral("s3cret-Pw"); }
    // The account's user id: an unprivileged one, so that files of other owners are out of its
    // reach. proftpd needs root to confine the account to its folder and switch to it.
    static uint accountUid();

private:
    bool launch(const QString& root, const Options& options);
    void stop();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
