#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// vsftpd on a free port of 127.0.0.1, serving one folder to anonymous users with upload
// rights. Given a certificate and its key, it speaks only explicit TLS, on the control and
// the data connections, and demands that each data connection resume the control
// connection's TLS session. It runs until the object goes.
class VsftpdTestServer {
public:
    ~VsftpdTestServer();

    // The installed vsftpd; empty when there is none.
    static QString program();
    bool start(const QString& root, const QString& certificate = QString(), const QString& key = QString());

    int port() const { return m_port; }
    // What vsftpd wrote to its error output, for a failure message.
    QString output();

    static QString user() { return QStringLiteral("anonymous"); }
    static QString password() { return QStringLiteral("tests@pellora.invalid"); }

private:
    bool launch(const QString& root, const QString& certificate, const QString& key);
    void stop();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
