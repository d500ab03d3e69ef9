#pragma once

#include "core/AppError.h"
#include "data/ServerAddress.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>

// One connection to a database file, or to a database server shared by several
// workstations. Every statement is prepared with bound values; failures become AppError
// with the numbers the error trap knows.
class Database {
public:
    enum class Engine { SQLite, PostgreSQL };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file; never creates one. A missing or unreadable file, or
    // one that is no SQLite database, is error -2147467259. Whether it holds Pellora's
    // tables is for Schema::upgrade to say; until then the file is only read.
    void open(const QString& filePath);
    // Creates a new empty database file (the build tool and tests only).
    void create(const QString& filePath);
    // Connects to a database server. The password comes from the user's ~/.pgpass, never
    // from the program. A server that cannot be reached is error -2147467259.
    void openServer(const ServerAddress& address);
    void close();
    bool isOpen() const;
    // Whether a transaction this object began is still open.
    bool inTransaction() const { return m_transactions > 0; }
    // A server connection that broke: one attempt to connect again, true when it is back.
    // Never inside a transaction, whose work the break has lost.
    bool tryReconnect();
    QString filePath() const { return m_filePath; }
    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Engine::PostgreSQL; }
    const ServerAddress& server() const { return m_server; }
    // The file path, or the server's host:port/database.
    QString location() const { return isServer() ? m_server.display() : m_filePath; }
    QSqlDatabase connection() const;

    // Runs one statement with its values bound in order.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {});
    // The first row, or nothing.
    std::optional<QSqlRecord> firstRow(const QString& sql, const QVariantList& values = {});
    // The first row; error 3021 when there is none.
    QSqlRecord requireRow(const QString& sql, const QVariantList& values = {});
    // The first column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // The same for a statement without values that stays prepared while the connection is
    // open: for one run so often that preparing it each time would cost more than running it.
    QVariant keptScalar(const QString& sql);
    // The id the last INSERT on this connection assigned.
    qint64 lastInsertId(const QSqlQuery& query) const;

    // Runs f inside one transaction; rolls back and rethrows on failure.
    template <typename F> void transaction(F&& f) { run(false, std::forward<F>(f)); }
    // The same, taking the write lock at the start: for work that reads and then writes, so
    // another workstation's write lock means the busy wait, not a failure half-way.
    template <typename F> void immediateTransaction(F&& f) { run(true, std::forward<F>(f)); }
    void begin(bool immediate = false);
    void commit();
    void rollback();

    // Takes a file out of WAL mode for good; a file in any other mode is left as it is.
    void useRollbackJournal();

    int userVersion();
    void setUserVersion(int version);

    // Escapes % _ and \ so that a LIKE pattern built from user text with ESCAPE '\'
    // matches the text itself.
    static QString likeEscape(const QString& text);
    // Error -2147467259 for a file that is not a Pellora database.
    static AppError notAPelloraDatabase(const QString& filePath);
    // Maps an engine error to the system's error numbers.
    static AppError toAppError(const QSqlError& error, const QString& context = {});

    static constexpr int BusyTimeoutMs = 4000;
    // The text shown when the server connection has gone; the next statement connects again.
    static QString connectionLostText();

private:
    template <typename F> void run(bool immediate, F&& f) {
        begin(immediate);
        try {
            f();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }
    void configure();
    void connectServer();
    void reconnectIfLost();
    AppError failure(const QSqlError& error, const QString& context);

    QString m_connectionName;
    QString m_filePath;
    Engine m_engine = Engine::SQLite;
    ServerAddress m_server;
    bool m_lost = false;              // the server connection broke; the next statement reconnects
    int m_transactions = 0;           // begun and not yet ended, so a reconnect never hides a lost transaction
    QHash<QString, QSqlQuery> m_kept; // emptied before the connection closes
};
