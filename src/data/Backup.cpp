#include "data/Backup.h"

#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Folders.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerBackup.h"
#include "data/ServerSetup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>

namespace Backup {

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kBackupKey = QStringLiteral("Backup");
const QString kDatabaseName = QStringLiteral("qn.mdb");

AppError fileError(const QString& text) {
    return AppError(ErrorNumber::FileAccess, text);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// One raw SQLite connection; the backup API and the checks need the C interface.
class Connection {
public:
    Connection(const QString& path, int flags) {
        m_rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (m_db)
            sqlite3_busy_timeout(m_db, Database::BusyTimeoutMs);
    }
    // Read as the bytes on disk are, without locks, journals or WAL files: nothing is
    // created beside a file that is only looked at.
    struct Immutable {};
    Connection(const QString& path, Immutable) {
        const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
        m_rc = sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (m_db)
            sqlite3_busy_timeout(m_db, Database::BusyTimeoutMs);
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3* handle() const { return m_db; }
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory"); }
    bool close() {
        if (!m_db)
            return true;
        const int rc = sqlite3_close(m_db);
        m_db = nullptr;
        return rc == SQLITE_OK;
    }

    // Every row's first column; nothing when the statement fails.
    std::optional<QStringList> column(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return std::nullopt;
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            return std::nullopt;
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

bool passesIntegrityCheck(const Connection& c) {
    const auto rows = c.column("PRAGMA integrity_check");
    return rows && rows->size() == 1 && rows->first() == QLatin1String("ok");
}

bool holdsPelloraTables(const Connection& c) {
    const auto names = c.column("SELECT name FROM sqlite_master WHERE type = 'table'");
    return names && Schema::holdsPermanentTables(*names);
}

using Rows = std::function<QStringList(const QString& sql)>;

// What the checks compare: "column" -> "TYPE" per permanent table, and the sql of every
// trigger and view by name.
struct Shape {
    QHash<QString, QHash<QString, QString>> columns;
    // Per table, what limits its rows beyond the columns: unique keys, foreign keys, CHECKs.
    QHash<QString, QStringList> constraints;
    QHash<QString, QString> triggersAndViews;
};

Shape shapeOf(const Rows& rows) {
    Shape shape;
    for (const QString& table : Schema::permanentTables()) {
        auto& columns = shape.columns[table];
        // The table name is one of ours, never the file's. A column is its type, whether it is
        // (part of) the primary key, NOT NULL, and its default: a key that is gone gives new
        // patients no id, a NOT NULL nobody fills refuses every save.
        for (const QString& row : rows(
                 QStringLiteral("SELECT lower(name) || ' ' || upper(type) || ' ' || pk || ' ' || \"notnull\" || ' ' || "
                                "coalesce(dflt_value, '') FROM pragma_table_info('%1')")
                     .arg(table))) {
            const qsizetype space = row.indexOf(u' ');
            columns.insert(row.left(space), row.mid(space + 1));
        }
        QStringList limits = rows(
            QStringLiteral("SELECT 'unique ' || il.origin || ' ' || (SELECT group_concat(lower(ii.name)) FROM "
                           "pragma_index_info(il.name) ii) FROM pragma_index_list('%1') il WHERE il.\"unique\" = 1")
                .arg(table));
        limits << rows(
            QStringLiteral("SELECT 'references ' || lower(\"table\") || ' ' || lower(\"from\") || ' ' || "
                           "lower(coalesce(\"to\", '')) || ' ' || on_delete FROM pragma_foreign_key_list('%1')")
                .arg(table));
        // No table of ours has a CHECK; one in a file would refuse rows the program writes.
        limits << rows(QStringLiteral("SELECT 'check' FROM sqlite_master WHERE type = 'table' AND lower(name) = '%1' "
                                      "AND upper(sql) LIKE '%CHECK%'")
                           .arg(table));
        limits.sort();
        shape.constraints.insert(table, limits);
    }
    for (const QString& row : rows(QStringLiteral("SELECT lower(name) || char(1) || coalesce(sql, '') FROM "
                                                  "sqlite_master WHERE type IN ('trigger', 'view')")))
        shape.triggersAndViews.insert(row.section(QChar(1), 0, 0), row.section(QChar(1), 1).simplified());
    return shape;
}

// The shape this program's own schema makes, built once in memory.
const Shape& programShape() {
    static const Shape shape = [] {
        Database db;
        db.create(QStringLiteral(":memory:"));
        Schema::create(db);
        return shapeOf([&db](const QString& sql) {
            QStringList out;
            QSqlQuery q = db.exec(sql);
            while (q.next())
                out << q.value(0).toString();
            return out;
        });
    }();
    return shape;
}

bool shapedAsPellora(const Connection& candidate) {
    const Shape& ours = programShape();
    const Shape theirs = shapeOf([&candidate](const QString& sql) {
        return candidate.column(sql.toUtf8().constData()).value_or(QStringList());
    });
    for (const QString& table : Schema::permanentTables()) {
        const auto& expected = ours.columns[table];
        auto actual = theirs.columns[table];
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const auto found = actual.find(it.key());
            if (found == actual.end()) {
                if (!Schema::addedByUpgrade(table, it.key()))
                    return false;
                continue;
            }
            if (*found != *it)
                return false;
            actual.erase(found);
        }
        if (!actual.isEmpty())
            return false; // a column the program does not know, perhaps NOT NULL
        if (theirs.constraints.value(table) != ours.constraints.value(table))
            return false;
    }
    // A trigger runs with the program's rights on every write, a view is read as if ours.
    for (auto it = theirs.triggersAndViews.begin(); it != theirs.triggersAndViews.end(); ++it)
        if (ours.triggersAndViews.value(it.key()) != *it)
            return false;
    return true;
}

bool inRollbackJournalMode(const QByteArray& header) {
    return header.size() >= 20 && header[18] == 1 && header[19] == 1;
}

QByteArray headerOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(100) : QByteArray();
}

// A copy taken from a database in WAL mode says so in its header, and would make SQLite
// create WAL files beside it, which do not work on network folders. The copy holds every
// page, so it is put back in rollback-journal mode by those two header bytes.
void useRollbackJournalHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const QByteArray header = file.read(20);
    if (header.size() < 20 || inRollbackJournalMode(header))
        return;
    if (header[18] == 2 && header[19] == 2) {
        file.seek(18);
        file.write(QByteArray("\x01\x01", 2));
        file.flush();
        ::fsync(file.handle());
    }
}

quint32 bigEndian(const QByteArray& bytes, int at) {
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) |
           (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

// A file cut short (an interrupted copy, a full disk) is shorter than its header says.
bool shorterThanHeaderSays(const QByteArray& header, qint64 fileSize) {
    const quint32 pageSizeField = (quint32(quint8(header[16])) << 8) | quint8(header[17]);
    const qint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    // The page count is only kept up to date when these two counters agree.
    if (bigEndian(header, 24) != bigEndian(header, 92))
        return false;
    return qint64(bigEndian(header, 28)) * pageSize > fileSize;
}

// A journal left by a writer that stopped half-way belongs to the old file; SQLite would
// apply it to whatever file carries the name next, so it is rolled back first.
void settleJournal(const QString& databaseFile) {
    const QString journal = databaseFile + QStringLiteral("-journal");
    if (!QFileInfo::exists(journal))
        return;
    {
        Connection c(databaseFile, SQLITE_OPEN_READWRITE);
        if (c.ok())
            c.column("SELECT count(*) FROM sqlite_master");
    }
    if (QFileInfo(journal).size() > 0)
        throw AppError(ErrorNumber::RecordLocked,
                       QStringLiteral("The data is being changed on another workstation. Please Try again Later."));
}

bool startPellora(Services& s, const QStringList& arguments) {
    return s.startProgram && s.startProgram(Folders::program(QStringLiteral("pellora")), arguments);
}

QString refusal(FileCheck check, const QString& file) {
    const QString unchanged = QStringLiteral(" Your data has not been changed.");
    switch (check) {
    case FileCheck::Missing:
        return QStringLiteral("The file %1 could not be found.").arg(native(file)) + unchanged;
    case FileCheck::Damaged:
        return QStringLiteral("The file %1 is damaged and cannot be restored.").arg(native(file)) + unchanged;
    case FileCheck::NotADatabase:
    case FileCheck::NotPellora:
    case FileCheck::Ok:
        break;
    }
    return QStringLiteral("The file %1 is not a Pellora backup.").arg(native(file)) + unchanged;
}

// The restore of a server's data: the same checks and promises as for the file, with the
// server's own tools doing the copy in one transaction.
// The end of every restore, with every window closed: replace() puts the backup's data in place
// or throws leaving the old data whole; the user hears which, and the program starts again on it.
void replaceAndRestart(Services& s, const std::function<void()>& replace) {
    Messages& m = s.messages;
    try {
        replace();
    } catch (const AppError& e) {
        m.show(QStringLiteral("Pellora's data could not be restored. ") + e.description() +
                   QStringLiteral(" Your data has not been changed."),
               ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        startPellora(s, {});
        s.endProgram(1);
    }
    m.show(QStringLiteral("Pellora's data has been Restored successfully."), ErrorTrap::ProductTitle,
           MsgIcon::Information);
    if (!startPellora(s, {}))
        m.show(QStringLiteral("Please restart Pellora."), ErrorTrap::ProductTitle);
    s.endProgram(0);
}

void restoreServer(Services& s, const ServerAddress& server, const QString& file,
                   const std::function<void()>& shutDown) {
    Messages& m = s.messages;
    if (const FileCheck check = ServerBackup::check(server, file); check != FileCheck::Ok) {
        m.show(refusal(check, file), ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return;
    }
    shutDown();
    replaceAndRestart(s, [&] { ServerBackup::restore(server, file); });
}

void saveRunsSinceBackup(Services& s, int runs) {
    s.settings.setNumber(kOptions, kBackupKey, runs);
    s.settings.sync();
}

} // namespace

QString backupFolder() {
    // A folder that does not exist would send the file dialogs elsewhere; the home folder is always there.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void removeStaleCopies(const QString& dataFolder, const QString& lastBackupFolder) {
    Files::removeStaleSideFiles(dataFolder);
    // Only backups here: the folder is the user's own.
    Files::removeStaleSideFiles(backupFolder(), QStringLiteral(R"(.*dbk)"));
    // A backup killed in a folder of the user's choosing left its hidden copy of the patients there.
    if (!lastBackupFolder.isEmpty() && QFileInfo(lastBackupFolder).isDir())
        Files::removeStaleSideFiles(lastBackupFolder, QStringLiteral(R"(.*dbk)"));
}

QString defaultBackupName(const QDate& today) {
    return QStringLiteral("%1%2%3qn.dbk").arg(today.day()).arg(today.month()).arg(today.year());
}

QString withBackupExtension(const QString& chosen) {
    if (chosen.endsWith(QLatin1String("dbk"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".dbk");
}

FileCheck checkDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return FileCheck::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileCheck::Missing;
    const QByteArray header = file.read(100);
    file.close();
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return FileCheck::NotADatabase;
    if (shorterThanHeaderSays(header, info.size()))
        return FileCheck::Damaged;
    Connection c(path, Connection::Immutable{});
    if (!c.ok() || !passesIntegrityCheck(c))
        return FileCheck::Damaged;
    return holdsPelloraTables(c) ? FileCheck::Ok : FileCheck::NotPellora;
}

FileCheck checkBackupFile(const QString& path) {
    const FileCheck check = checkDatabaseFile(path);
    if (check != FileCheck::Ok)
        return check;
    Connection c(path, Connection::Immutable{});
    return c.ok() && shapedAsPellora(c) ? FileCheck::Ok : FileCheck::NotPellora;
}

void copyLiveDatabase(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile())
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("File not found: %1").arg(native(source)));
    Files::SideFile side(target);
    {
        Connection from(source, SQLITE_OPEN_READWRITE);
        if (!from.ok())
            throw fileError(QStringLiteral("Cannot read %1: %2").arg(native(source), from.error()));
        Connection to(side.path(), SQLITE_OPEN_READWRITE);
        if (!to.ok())
            throw fileError(QStringLiteral("Cannot write %1: %2").arg(native(side.path()), to.error()));
        sqlite3_backup* copy = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
        if (!copy)
            throw fileError(to.error());
        // One step copies every page under one read transaction, so writers on other
        // connections wait and the copy is one consistent state.
        QDeadlineTimer deadline(20000);
        int rc;
        while ((rc = sqlite3_backup_step(copy, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (deadline.hasExpired())
                break;
            QThread::msleep(100);
        }
        sqlite3_backup_finish(copy);
        if (rc != SQLITE_DONE)
            throw fileError(
                QStringLiteral("The data could not be copied: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
        from.close();
        if (!passesIntegrityCheck(to))
            throw fileError(QStringLiteral("The copy did not pass its check."));
        if (!to.close())
            throw fileError(QStringLiteral("The copy could not be finished."));
    }
    Files::sync(side.path());
    Files::replace(side.path(), target);
    side.keep();
}

QString stageRestore(const QString& backupFile, const QString& databaseFile, const StepHook& hook) {
    Files::SideFile side(databaseFile);
    {
        QFile in(backupFile);
        QFile out(side.path());
        if (!in.open(QIODevice::ReadOnly))
            throw fileError(QStringLiteral("Cannot read %1: %2").arg(native(backupFile), in.errorString()));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw fileError(QStringLiteral("Cannot write %1: %2").arg(native(side.path()), out.errorString()));
        constexpr qint64 chunk = 1 << 20;
        do {
            const QByteArray bytes = in.read(chunk);
            if (bytes.isEmpty() && !in.atEnd())
                throw fileError(QStringLiteral("Cannot read %1: %2").arg(native(backupFile), in.errorString()));
            if (out.write(bytes) != bytes.size())
                throw fileError(QStringLiteral("Cannot write %1: %2").arg(native(side.path()), out.errorString()));
            if (hook)
                hook(RestoreStep::Copying);
        } while (!in.atEnd());
        if (!out.flush() || ::fsync(out.handle()) != 0)
            throw fileError(QStringLiteral("Cannot write %1.").arg(native(side.path())));
    }
    useRollbackJournalHeader(side.path());
    // The file may have changed since it was checked, and the copy may have failed silently.
    if (!inRollbackJournalMode(headerOf(side.path())) || checkBackupFile(side.path()) != FileCheck::Ok)
        throw fileError(QStringLiteral("The copy of %1 did not pass its check.").arg(native(backupFile)));
    Files::makePrivate(side.path());
    if (hook)
        hook(RestoreStep::Copied);
    return side.keep();
}

void commitRestore(const QString& staged, const QString& databaseFile, const StepHook& hook) {
    settleJournal(databaseFile);
    Files::replace(staged, databaseFile);
    if (hook)
        hook(RestoreStep::Replaced);
}

void BackupData(Services& s) {
    if (!s.messages.askYesNo(
            QStringLiteral("This will end your session and backup your files are you sure you want to do this?\n\n"
                           "Pellora will close while the backup is made; start it again afterwards."),
            ErrorTrap::ProductTitle, MsgIcon::Question))
        return;
    if (!startPellora(s, {QStringLiteral("/DOBU")})) {
        s.messages.show(QStringLiteral("The backup could not be started. Your session goes on."),
                        ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return;
    }
    s.endProgram(0);
}

void RestoreData(Services& s, const std::function<void()>& shutDown) {
    Messages& m = s.messages;
    const ServerAddress server = ServerSetup::configured(s.settings);
    // On a server the data is every workstation's, not only this one's.
    const QString question =
        server.isValid()
            ? QStringLiteral("This replaces the clinic's data on the server %1 with the backup's, for every "
                             "workstation. Workstations that are open are told and start again on the restored "
                             "data. Pellora will close and start again. Are you sure you want to do this?")
                  .arg(server.display())
            : QStringLiteral("This will over write your existing data restore your files are you sure you want to do "
                             "this?");
    if (!m.askYesNo(question, ErrorTrap::ProductTitle, MsgIcon::Question))
        return;
    const QString file =
        m.openFileName(QStringLiteral("Restore Program Data"), backupFolder(), QStringLiteral("*.dbk"));
    if (file.isEmpty())
        return;
    if (server.isValid()) {
        restoreServer(s, server, file, shutDown);
        return;
    }
    if (const FileCheck check = checkBackupFile(file); check != FileCheck::Ok) {
        m.show(refusal(check, file), ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return;
    }
    const QString databaseFile = QDir(s.DataFolder).filePath(kDatabaseName);
    QString staged;
    try {
        staged = stageRestore(file, databaseFile);
    } catch (const AppError& e) {
        m.show(QStringLiteral("Pellora's data could not be restored. ") + e.description() +
                   QStringLiteral(" Your data has not been changed."),
               ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return;
    }

    try {
        shutDown();
    } catch (...) {
        QFile::remove(staged); // not left behind in the data folder
        throw;
    }
    replaceAndRestart(s, [&] {
        try {
            commitRestore(staged, databaseFile);
        } catch (const AppError&) {
            QFile::remove(staged);
            throw;
        }
    });
}

void BackupRun(Services& s) {
    Messages& m = s.messages;
    const QString dataFolder = s.settings.text(QStringLiteral("Path"), QStringLiteral("DataPath"));
    const QString proposed = QDir(backupFolder()).filePath(defaultBackupName(s.clock.today()));
    const QString chosen = m.saveFileName(QStringLiteral("Backup Name"), proposed, QStringLiteral("*.dbk"));
    if (chosen.isEmpty())
        s.endProgram(0);
    const QString target = withBackupExtension(chosen);
    // Remembered first, so that the next start cleans up after a run killed in that folder.
    s.settings.setText(QStringLiteral("Path"), QStringLiteral("LastBackupFolder"), QFileInfo(target).absolutePath());
    s.settings.sync();
    Files::removeStaleSideFiles(QFileInfo(target).absolutePath(),
                                QRegularExpression::escape(QFileInfo(target).fileName()));
    const ServerAddress server = ServerSetup::configured(s.settings);
    try {
        if (server.isValid())
            ServerBackup::dump(server, target);
        else
            copyLiveDatabase(QDir(dataFolder).filePath(kDatabaseName), target);
    } catch (const AppError& e) {
        if (e.number() == ErrorNumber::FileNotFound)
            throw; // the error trap asks for the data folder
        m.show(QStringLiteral("Pellora's data could not be backed up to %1.\n%2").arg(native(target), e.description()),
               ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        s.endProgram(1);
    }
    m.show(QStringLiteral("Pellora's data has been backed up successfully."), ErrorTrap::ProductTitle,
           MsgIcon::Information);
    saveRunsSinceBackup(s, 0);
    s.endProgram(0);
}

void ReminderRun(Services& s) {
    const int runs = s.settings.number(kOptions, kBackupKey);
    if (s.messages.askYesNo(QStringLiteral("Pellora has been executed ") + QString::number(runs) +
                                QStringLiteral(" times since the last backup.  It is highly recommended that you "
                                               "backup your data.  Would you like to backup now?"),
                            ErrorTrap::ProductTitle, MsgIcon::Question))
        BackupRun(s);
    saveRunsSinceBackup(s, std::min(runs + 1, int(std::numeric_limits<qint16>::max())));
    s.endProgram(0);
}

void BackupReminder(Services& s) {
    const int runs = s.settings.number(kOptions, kBackupKey);
    if (runs < 5) {
        saveRunsSinceBackup(s, runs + 1);
        return;
    }
    startPellora(s, {QStringLiteral("/BU")});
}

} // namespace Backup
