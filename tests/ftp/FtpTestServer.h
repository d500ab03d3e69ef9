#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// A real FTP server on 127.0.0.1, serving one folder to one account on two free ports:
// port() offers MLSD, legacyPort() only LIST. It runs until the object goes.
class FtpTestServer : public QObject {
    Q_OBJECT
public:
    ~FtpTestServer() override;

    // With a PEM file holding key and certificate, the server offers explicit TLS.
    bool start(const QString& root, const QString& certificateFile = QString());

    int port() const { return m_port; }
    int legacyPort() const { return m_legacyPort; }
    // Control connections the server holds open right now (as far as it has told us).
    int openConnections() const { return m_open; }
    // Control connections opened since the start.
    int connectionsOpened() const { return m_opened; }
    // Names of the uploads stored completely, in order. A connection opened for an upload
    // is counted in connectionsOpened() before its name shows here.
    QStringList received() const { return m_received; }

    static QString user() { return QStringLiteral("pellora"); }
    static QString password() { return QStringLiteral("s3cret-Pw"); }

private:
    void readLines();

    QProcess m_process;
    int m_port = 0;
    int m_legacyPort = 0;
    int m_open = 0;
    int m_opened = 0;
    QStringList m_received;
};
