#pragma once

#include "../ftp/FtpTestServer.h"
#include "online/OnlineConfig.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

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

// A server on 127.0.0.1 that greets every caller forever, two bytes a second, never finishing
// its first reply: what a connection to a server that is slow on purpose looks like.
struct TricklingServer {
    QTcpServer server;
    int connections = 0;

    bool start() {
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                auto* timer = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(0);
                QObject::connect(timer, &QTimer::timeout, socket, [socket, sent] {
                    static const QByteArray greeting("220-Welcome, please wait\r\n");
                    socket->write(greeting.mid(*sent % greeting.size(), 1));
                    ++*sent;
                });
                timer->start(500);
            }
        });
        return server.listen(QHostAddress::LocalHost);
    }
    OnlineConfig config() const {
        OnlineConfig c = OnlineFixture::offline();
        c.port = server.serverPort();
        return c;
    }
};
