#include "data/Database.h"

#include "core/StorageErrors.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <algorithm>
#include <sqlite3.h>

namespace {

QAtomicInt g_connectionCounter;

enum class FileKind { Unreadable, NotSqlite, Sqlite };

FileKind kindOf(const QString& filePath) {
    QFile f(filePath);
    if (!QFileInfo(filePath).isFile() || !f.open(QIODevice::ReadOnly))
        return FileKind::Unreadable;
    return f.read(16) == QByteArray("SQLite format 3\0", 16) ? FileKind::Sqlite : FileKind::NotSqlite;
}

void caseFold(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toCaseFolded().toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

sqlite3* nativeHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.data()) : nullptr;
}

// A write the folder or file refuses names the data folder; one on a file a restore replaced
// says so. Everything else as toAppError has it.
AppError fileFailure(const QSqlError& error, const QString& context, const QSqlDatabase& db) {
    const QString databaseFile = db.databaseName();
    bool numeric = false;
    int code = error.nativeErrorCode().toInt(&numeric);
    // The extended code tells a replaced file from a read-only one; the driver may give the plain one.
    if (sqlite3* native = numeric ? nativeHandle(db) : nullptr;
        native && (sqlite3_extended_errcode(native) & 0xff) == code)
        code = sqlite3_extended_errcode(native);
    // SQLITE_READONLY_DBMOVED: the file this connection opened was renamed over by a restore.
    if (numeric && code == 1032)
        return AppError(ErrorNumber::DatabaseReplaced,
                        QStringLiteral("The database was restored at another workstation. Please restart Pellora."));
    // SQLITE_READONLY with its other extended codes (a read-only folder or file), and
    // SQLITE_CANTOPEN, which a journal that cannot be made gives.
    if (numeric && ((code & 0xff) == 8 || (code & 0xff) == 14)) {
        const QString folder =
            databaseFile.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(databaseFile).absolutePath());
        return AppError(ErrorNumber::DataFolderReadOnly,
                        QStringLiteral("Pellora cannot write to its data folder %1.").arg(folder));
    }
    return Database::toAppError(error, context);
}

const char* kCannotOpen = "Could not find or open the database file '%1'.";

// The write lock every immediate transaction on a server takes: the same one writer at a
// time that a database file gives, so read-then-write work never interleaves. One lock per
// schema, the set of tables it guards.
const char* kWriteLock = "SELECT pg_advisory_xact_lock(726843, hashtext(current_schema()))";

// What a failed connection means for the user, from the client library's text: the login,
// the database, or (anything else) the server itself.
// Where the client library looks for the password.
QString passwordFile() {
    const QString set = qEnvironmentVariable("PGPASSFILE");
    return set.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : set;
}

// What to put right when the server wanted a password and got none or a wrong one.
QString passwordHint(const ServerAddress& a, const QString& user, const QString& text) {
    const QString file = QDir::toNativeSeparators(passwordFile());
    const QString line = QStringLiteral("%1:%2:%3:%4:<password>")
                             .arg(a.host.isEmpty() ? QStringLiteral("localhost") : a.host)
                             .arg(a.port)
                             .arg(a.database, user);
    if (text.contains(QLatin1String("password authentication failed"), Qt::CaseInsensitive))
        return QStringLiteral("The password for %1 in the file %2 is not the one the server has.").arg(user, file);
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("The password file %1 does not exist. Create it with the line %2 and make it private "
                              "(chmod 600).")
            .arg(file, line);
    if (info.permissions() &
        (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther))
        return QStringLiteral("The password file %1 may be read by other users, so it is not used. Make it "
                              "private: chmod 600 %1.")
            .arg(file);
    return QStringLiteral("The password file %1 has no line for this address. Add the line %2; the host, port, "
                          "database and user must be exactly as in the address.")
        .arg(file, line);
}

QString serverFailureText(const ServerAddress& a, const QString& text) {
    const QString host = a.host.isEmpty() ? QStringLiteral("localhost") : a.host;
    auto has = [&text](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
    if (has("database \"") && has("does not exist"))
        return QStringLiteral("The database %1 does not exist on %2. Check the database name, or ask the server's "
                              "administrator to create it.")
            .arg(a.database, host);
    if (has("password") || has("authentication") || has("role \"") || has("pg_hba.conf") || has("permission denied")) {
        const QString user = a.user.isEmpty() ? qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME")) : a.user;
        const QString refused = QStringLiteral("The server refused the login for %1.").arg(user);
        if (has("role \"") && has("does not exist"))
            return refused + QStringLiteral(" The server has no user of that name.");
        if (has("pg_hba.conf"))
            return refused + QStringLiteral(" The server's pg_hba.conf has no line that lets this workstation in.");
        if (has("password"))
            return refused + u' ' + passwordHint(a, user, text);
        return refused;
    }
    return QStringLiteral("The database server %1 cannot be reached. Check the server's name and port, that it is "
                          "running, and that it accepts connections from the network.")
        .arg(host);
}

// A failure of the server connection itself rather than of the statement: no server
// answer at all (the client library's own message carries no SQLSTATE), a connection
// failure (class 08), or the server going down (57P01..57P03).
bool connectionFailed(const QString& state, const QString& text) {
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02") ||
        state == QLatin1String("57P03"))
        return true;
    return state.isEmpty() && (text.contains(QLatin1String("connection"), Qt::CaseInsensitive) ||
                               text.contains(QLatin1String("server"), Qt::CaseInsensitive));
}

} // namespace

Database::Database() : m_connectionName(QStringLiteral("pellora-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
    close();
}

void Database::open(const QString& filePath) {
    close();
    m_engine = Engine::SQLite;
    m_server = {};
    const FileKind kind = kindOf(filePath);
    if (kind == FileKind::Unreadable)
        throw AppError(ErrorNumber::CannotOpenDatabase, QString::fromLatin1(kCannotOpen).arg(filePath));
    // An empty file is a valid empty database to SQLite, but never a Pellora one.
    if (kind == FileKind::NotSqlite)
        throw notAPelloraDatabase(filePath);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw AppError(ErrorNumber::CannotOpenDatabase,
                           QString::fromLatin1(kCannotOpen).arg(filePath) + u' ' + text);
        }
    }
    m_filePath = filePath;
    try {
        configure();
        // Reading the catalogue proves the file is a database we can use.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const AppError& e) {
        close();
        if (e.number() == ErrorNumber::RecordLocked)
            throw;
        throw AppError(ErrorNumber::CannotOpenDatabase, QString::fromLatin1(kCannotOpen).arg(filePath));
    }
}

void Database::create(const QString& filePath) {
    close();
    m_engine = Engine::SQLite;
    m_server = {};
    if (QFileInfo::exists(filePath))
        QFile::remove(filePath);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        if (!db.open())
            throw AppError(ErrorNumber::CannotOpenDatabase, db.lastError().text());
    }
    m_filePath = filePath;
    configure();
    useRollbackJournal();
}

void Database::openServer(const ServerAddress& address) {
    close();
    m_engine = Engine::PostgreSQL;
    m_server = address;
    connectServer();
}

void Database::connectServer() {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        db.setHostName(m_server.host);
        db.setPort(m_server.port);
        db.setDatabaseName(m_server.database);
        db.setUserName(m_server.user);
        QString options = QStringLiteral("connect_timeout=5;application_name='pellora'");
        if (!m_server.options.isEmpty())
            options += u';' + m_server.connectOptions();
        db.setConnectOptions(options);
        if (!db.open()) {
            const QString text = db.lastError().text().trimmed();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw AppError(ErrorNumber::CannotOpenDatabase, serverFailureText(m_server, text));
        }
    }
    try {
        configure();
    } catch (const AppError&) {
        close();
        throw;
    }
}

void Database::reconnectIfLost() {
    if (!m_lost || !isServer())
        return;
    // A transaction that was open when the line broke is gone; its owner must hear so and
    // roll back before anything runs outside it.
    if (m_transactions > 0)
        throw AppError(ErrorNumber::ConnectionLost, connectionLostText());
    close();
    try {
        connectServer();
    } catch (const AppError& e) {
        // Still away: the program goes on with what is on screen, and the next statement tries again.
        m_lost = true;
        throw AppError(ErrorNumber::ConnectionLost,
                       e.description() + QStringLiteral(" What you were doing has not been saved; it is still on "
                                                        "the screen. Please try it again when the server is back."));
    }
}

bool Database::tryReconnect() {
    if (!isServer() || m_transactions > 0)
        return false;
    try {
        reconnectIfLost();
        return isOpen();
    } catch (const AppError&) {
        return false;
    }
}

QString Database::connectionLostText() {
    return QStringLiteral("The connection to the database server was lost. What you were doing has not been "
                          "saved; please try it again in a moment.");
}

AppError Database::failure(const QSqlError& error, const QString& context) {
    if (!isServer())
        return fileFailure(error, context, connection());
    if (connectionFailed(error.nativeErrorCode().trimmed(), error.text())) {
        m_lost = true;
        return AppError(ErrorNumber::ConnectionLost, connectionLostText());
    }
    return toAppError(error, context);
}

void Database::configure() {
    if (isServer()) {
        // A lock held longer than this by another workstation is "currently locked", as
        // the busy timeout makes it on a database file.
        exec(QStringLiteral("SET lock_timeout = %1").arg(BusyTimeoutMs));
        exec(QStringLiteral("SET client_min_messages = warning"));
        return;
    }
    exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    // SQLite's default 2 MiB page cache makes every long list read the file again from the
    // system; 32 MiB keeps a clinic's lists in memory. Another workstation's write still empties
    // it, as the file's change counter tells.
    exec(QStringLiteral("PRAGMA cache_size=-32768"));
    // For bringing the case-folded name columns in step in SQL.
    if (sqlite3* native = nativeHandle(connection()))
        sqlite3_create_function(native, "casefold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, caseFold, nullptr,
                                nullptr);
}

void Database::useRollbackJournal() {
    if (isServer())
        return;
    // WAL does not work on network folders.
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    // A journal a killed writer left with nothing to roll back stays beside the file; leaving
    // PERSIST for DELETE removes it, once SQLite has made sure nobody else is writing.
    exec(QStringLiteral("PRAGMA journal_mode=PERSIST"));
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

void Database::close() {
    m_kept.clear();
    m_lost = false;
    m_transactions = 0;
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_filePath.clear();
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase Database::connection() const {
    if (!isOpen())
        throw AppError(ErrorNumber::CannotOpenDatabase, QStringLiteral("The database is not open."));
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& values) {
    reconnectIfLost();
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    // A server prepares only queries, not CREATE or SET: a statement without values goes as it is.
    if (isServer() && values.isEmpty()) {
        if (!query.exec(sql))
            throw failure(query.lastError(), sql);
        return query;
    }
    if (!query.prepare(sql))
        throw failure(query.lastError(), sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw failure(query.lastError(), sql);
    return query;
}

std::optional<QSqlRecord> Database::firstRow(const QString& sql, const QVariantList& values) {
    QSqlQuery q = exec(sql, values);
    if (!q.next())
        return std::nullopt;
    return q.record();
}

QSqlRecord Database::requireRow(const QString& sql, const QVariantList& values) {
    auto row = firstRow(sql, values);
    if (!row)
        throw noCurrentRecord();
    return *row;
}

QVariant Database::scalar(const QString& sql, const QVariantList& values) {
    auto row = firstRow(sql, values);
    return row ? row->value(0) : QVariant();
}

QVariant Database::keptScalar(const QString& sql) {
    reconnectIfLost();
    auto kept = m_kept.find(sql);
    if (kept == m_kept.end()) {
        QSqlQuery query(connection());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw failure(query.lastError(), sql);
        kept = m_kept.insert(sql, query);
    }
    QSqlQuery& query = *kept;
    QVariant value;
    if (query.exec() && query.next())
        value = query.value(0);
    const QSqlError error = query.lastError();
    // Finished at once: a statement left running holds the read lock, and no other
    // workstation could then commit.
    query.finish();
    if (error.isValid())
        throw failure(error, sql);
    return value;
}

qint64 Database::lastInsertId(const QSqlQuery& query) const {
    if (m_engine == Engine::PostgreSQL) {
        // The driver knows no generated keys; the identity's sequence does, per connection.
        QSqlQuery last(connection());
        if (last.exec(QStringLiteral("SELECT lastval()")) && last.next())
            return last.value(0).toLongLong();
        return 0;
    }
    return query.lastInsertId().toLongLong();
}

void Database::begin(bool immediate) {
    if (isServer()) {
        reconnectIfLost();
        if (!connection().transaction())
            throw failure(connection().lastError(), QStringLiteral("BEGIN"));
        ++m_transactions;
        if (immediate) {
            try {
                exec(QString::fromLatin1(kWriteLock));
            } catch (const AppError&) {
                // Not begun, as on a file: the caller's transaction never started.
                rollback();
                throw;
            }
        }
        return;
    }
    if (immediate) {
        // The driver's commit() and rollback() end a transaction begun this way as well.
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    if (!connection().transaction())
        throw failure(connection().lastError(), QStringLiteral("BEGIN"));
}

void Database::commit() {
    m_transactions = std::max(0, m_transactions - 1);
    if (!connection().commit()) {
        const QSqlError error = connection().lastError();
        connection().rollback();
        throw failure(error, QStringLiteral("COMMIT"));
    }
}

void Database::rollback() {
    m_transactions = std::max(0, m_transactions - 1);
    if (isOpen())
        connection().rollback();
}

int Database::userVersion() {
    if (isServer()) {
        if (scalar(QStringLiteral("SELECT to_regclass('pellora_version') IS NOT NULL")).toBool())
            return scalar(QStringLiteral("SELECT max(version) FROM pellora_version")).toInt();
        return 0;
    }
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

void Database::setUserVersion(int version) {
    if (isServer()) {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS pellora_version (version INTEGER NOT NULL)"));
        exec(QStringLiteral("DELETE FROM pellora_version"));
        exec(QStringLiteral("INSERT INTO pellora_version (version) VALUES (?)"), {version});
        return;
    }
    // PRAGMA takes no bound values; the value is our own integer.
    exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
}

QString Database::likeEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

AppError Database::notAPelloraDatabase(const QString& filePath) {
    return AppError(ErrorNumber::CannotOpenDatabase,
                    QStringLiteral("The file '%1' is not a Pellora database.").arg(QDir::toNativeSeparators(filePath)));
}

AppError Database::toAppError(const QSqlError& error, const QString& context) {
    const QString native = error.nativeErrorCode().trimmed();
    const QString text = error.text();
    // A server's SQLSTATE has five characters; SQLite's codes are shorter numbers. A lock
    // wait past lock_timeout, a serialization failure and a deadlock all mean another
    // workstation holds the rows.
    if (native.size() == 5) {
        if (native == QLatin1String("55P03") || native == QLatin1String("40001") || native == QLatin1String("40P01"))
            return AppError(ErrorNumber::RecordLocked, QStringLiteral("Could not update; currently locked."));
        QString description = text.trimmed();
        if (!context.isEmpty())
            description += QStringLiteral(" [") + context.simplified() + u']';
        return AppError(ErrorNumber::EngineFailure, description);
    }
    bool numeric = false;
    const int code = native.toInt(&numeric);
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), with their extended codes.
    if ((numeric && ((code & 0xff) == 5 || (code & 0xff) == 6)) ||
        text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("database is busy"), Qt::CaseInsensitive))
        return AppError(ErrorNumber::RecordLocked, QStringLiteral("Could not update; currently locked."));
    QString description = text.trimmed();
    if (!context.isEmpty())
        description += QStringLiteral(" [") + context.simplified() + u']';
    return AppError(ErrorNumber::EngineFailure, description);
}
