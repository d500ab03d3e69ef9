#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Where a clinic's shared database server is: the setting Path/Server, written as
// postgresql://[user@]host[:port]/database[?option=value&...]. The password never lives
// in the settings: the client library reads it from the user's ~/.pgpass (or PGPASSFILE).
struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
    QString user;                           // empty: the login name of this user
    QList<QPair<QString, QString>> options; // libpq connection options, e.g. sslmode

    bool isValid() const { return !host.isEmpty() && !database.isEmpty(); }
    // The address as the settings keep it; never holds a password.
    QString toText() const;
    // host:port/database, for messages.
    QString display() const;
    // The options as libpq's "key=value" words, each value quoted.
    QString connectOptions() const;

    // Reads the setting. An empty text is no server (isValid() false). A text that is no
    // postgresql:// address, or that carries a password, is error -2147467259 with a message
    // saying what is wrong; a password is refused, never used.
    static ServerAddress parse(const QString& text);
};
