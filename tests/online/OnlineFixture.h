#pragma once

#include "../ftp/FtpTestServer.h"
#include "online/OnlineConfig.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

// An update server on 127.0.0.1 serving the folder "updates" of a temporary root to the test
// account, and a download folder of the test's own.
struct OnlineFixture {
    QTemporaryDir root;
    QTemporaryDir downloads;
    FtpTestServer server;

    bool start() {
        return root.isValid() && downloads.isValid() && QDir(root.path()).mkpath(QStringLiteral("updates")) &&
               server.start(root.path());
    }
    // The test server speaks plain FTP; the program's default of explicit TLS is switched off.
    OnlineConfig config() const {
        OnlineConfig c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = server.port();
        c.folder = QStringLiteral("updates");
        c.userName = FtpTestServer::user();
        c.password = FtpTestServer::password();
        c.requireTls = false;
        return c;
    }
    // The same account on a port where nothing listens.
    static OnlineConfig offline() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        OnlineConfig c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = probe.serverPort();
        c.folder = QStringLiteral("updates");
        c.userName = FtpTestServer::user();
        c.password = FtpTestServer::password();
        c.requireTls = false;
        return c;
    }
    QString serverFile(const QString& name) const {
        return QDir(root.path()).filePath(QStringLiteral("updates/") + name);
    }
    void put(const QString& name, const QByteArray& content) const {
        QFile f(serverFile(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    }
    QString downloaded(const QString& name) const { return QDir(downloads.path()).filePath(name); }
};
