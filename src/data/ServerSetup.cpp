/*
 * Moves a clinic's data between a workstation's SQLite file and a shared PostgreSQL server, and
 * serves the workstations that use that server. moveToServer and MoveDataToWorkstation open both
 * stores and copy every copyable table through copyRows inside a transaction. They then move the
 * id counters so that neither side hands out an id the other already gave. The Path/Server setting
 * is written or removed only after the copy has succeeded. prepare sets up an empty server with
 * the schema and the delivered catalogue, testConnection reports what a server holds, and
 * restoreWatch polls ProgInfo.RestoredAt to restart the program when the server's data was
 * replaced.
 */
#include "data/ServerSetup.h"

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Folders.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Schema.h"
#include "data/SearchText.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>

namespace {

QSet<QString> columnsOf(Database& db, const QString& table) {
    QSet<QString> out;
    QSqlQuery q = db.isServer() ? db.exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                         "table_schema = current_schema() AND table_name = ?"),
                                          {table.toLower()})
                                : db.exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        out.insert(q.value(0).toString().toLower());
    return out;
}

// The next id is past every id the file ever gave out, deleted ones included.
void setSequence(Database& file, Database& server, const Schema::TableColumns& t) {
    // A table without an id column has no sequence to move.
    if (t.idColumn.isEmpty())
        return;
    // The file's high mark is the larger of its AUTOINCREMENT counter in sqlite_sequence and its
    // largest id, each 0 when absent. Example: counter 120 after ids 119 and 120 were deleted, and
    // largest id 118, give 120, so the server's next id is at least 121.
    const qint64 fileHigh =
        file.scalar(QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE "
                                   "NOCASE), 0), coalesce((SELECT max(%1) FROM %2), 0))")
                        .arg(t.idColumn, t.table),
                    {t.table})
            .toLongLong();
    ServerSetup::idsPast(server, t.table, t.idColumn, fileHigh + 1);
}

void loadDeliveredCatalogue(Database& server, const QString& deliveredFile) {
    Database file;
    file.open(deliveredFile);
    // Only these tables of the delivered file are copied; its other tables never reach the server.
    const QStringList catalogue{QStringLiteral("vitamins"), QStringLiteral("protocols"), QStringLiteral("vitnutrient"),
                                QStringLiteral("nutrientlimit"), QStringLiteral("proginfo")};
    server.immediateTransaction([&] {
        for (const Schema::TableColumns& t : Schema::copyableTables()) {
            if (!catalogue.contains(t.table.toLower()))
                continue;
            // Each table is emptied first, so the server ends with exactly the delivered file's
            // rows for it.
            server.exec(QStringLiteral("DELETE FROM %1").arg(t.table));
            ServerSetup::copyRows(file, server, t.table, t.columns);
            setSequence(file, server, t);
        }
    });
}

QString dataFile(const Services& s) {
    // The file is looked up in the data folder without regard to case; when it is not found, the
    // path it would have is returned.
    const QString found = Files::findNoCase(s.DataFolder, QStringLiteral("qn.mdb"));
    return found.isEmpty() ? QDir(s.DataFolder).filePath(QStringLiteral("qn.mdb")) : found;
}

bool startPellora(Services& s) {
    // False when no startProgram hook is set or when the hook reports failure.
    return s.startProgram && s.startProgram(Folders::program(QStringLiteral("pellora")), {});
}

// The next id a file gives out is past every id the server ever gave out.
void fileIdsPast(Database& server, Database& file, const Schema::TableColumns& t) {
    if (t.idColumn.isEmpty())
        return;
    // The server's high mark is the larger of the sequence's last value and the table's largest
    // id. pg_sequence_last_value is null for a sequence never used, hence the coalesce to 0.
    const qint64 last =
        server
            .scalar(QStringLiteral("SELECT greatest(coalesce(pg_sequence_last_value(pg_get_serial_sequence(?, ?)::"
                                   "regclass), 0), coalesce((SELECT max(%2) FROM %1), 0))")
                        .arg(t.table, t.idColumn),
                    {t.table.toLower(), t.idColumn.toLower()})
            .toLongLong();
    // The old counter row is deleted rather than updated, because a table that never gave out an
    // id has no row to update. The new seq makes the file's next AUTOINCREMENT id at least last +
    // 1.
    file.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {t.table});
    file.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {t.table, last});
}

} // namespace

namespace ServerSetup {

// Returns a free name beside the file: "<base> (moved to server <ISO day>).mdb", then the same
// name with " 2", " 3" and so on before .mdb while those names exist.
QString movedFileName(const QString& file, const QDate& day) {
    const QFileInfo info(file);
    const QString base = info.dir().filePath(
        QStringLiteral("%1 (moved to server %2)").arg(info.completeBaseName(), day.toString(Qt::ISODate)));
    QString name = base + QStringLiteral(".mdb");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral(" %1.mdb").arg(n);
    return name;
}

// Checks first that the server has citext or may add it. Any AppError up to the end of the copy
// becomes a failed outcome carrying its description, and neither the setting nor the file has been
// touched by then.
MoveOutcome moveToServer(Services& s, const ServerAddress& address, const std::function<void()>& release) {
    const QString file = dataFile(s);
    MoveResult result = MoveResult::Moved;
    try {
        Database server;
        server.openServer(address);
        if (const QString problem = citextProblem(server); !problem.isEmpty())
            throw AppError(ErrorNumber::CannotOpenDatabase, problem);
        result = moveFileToServer(file, server);
    } catch (const AppError& e) {
        return {false, QStringLiteral("The data could not be moved to the server. %1 Your data has not been changed.")
                           .arg(e.description())};
    }
    // A server that already holds patients is left as it is, and the setting is not changed.
    if (result == MoveResult::ServerHoldsPatients)
        return {false, QStringLiteral("The server database %1 already holds patients. Nothing has been copied.")
                           .arg(address.display())};
    // The setting is written and synced before the file is renamed, so a failed rename still
    // leaves this workstation pointing at the server.
    s.settings.setText(QStringLiteral("Path"), QStringLiteral("Server"), address.toText());
    s.settings.sync();
    // Called, when given, after the setting is saved and before the file is renamed.
    if (release)
        release();
    // Kept, but under a name no one takes for the clinic's live data.
    const QString moved = movedFileName(file, s.clock.today());
    // A failed rename does not undo the move; the message just leaves out where the file was kept.
    const bool renamed = QFile::rename(file, moved);
    return {true, QStringLiteral("The data has been moved to the server %1. Every workstation of the clinic can now "
                                 "use it.%2")
                      .arg(address.display(), renamed ? QStringLiteral(" This workstation's file is kept as %1.")
                                                            .arg(QDir::toNativeSeparators(moved))
                                                      : QString())};
}

void startAgain(Services& s, const QString& text) {
    s.messages.show(text + QStringLiteral(" Pellora will now close and start again."), ErrorTrap::ProductTitle,
                    MsgIcon::Information);
    // endProgram runs whether or not the restart was launched; when it was not, the user is asked
    // to start the program by hand.
    if (!startPellora(s))
        s.messages.show(QStringLiteral("Please start Pellora again."), ErrorTrap::ProductTitle);
    s.endProgram(0);
}

// Moves the data to the configured server and ends the program with 0 on success and 1 on failure.
void MoveRun(Services& s) {
    const ServerAddress address = configured(s.settings);
    if (!address.isValid()) {
        s.messages.show(QStringLiteral("No database server is set. Set Path/Server to the server's address first."),
                        ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        s.endProgram(1);
    }
    const MoveOutcome outcome = moveToServer(s, address);
    s.messages.show(outcome.text, ErrorTrap::ProductTitle, outcome.moved ? MsgIcon::Information : MsgIcon::Exclamation);
    s.endProgram(outcome.moved ? 0 : 1);
}

// Refuses to overwrite a file whose ptdata already has rows. A missing file, or one without the
// program's tables, is replaced.
MoveResult moveServerToFile(Database& server, const QString& file) {
    if (QFileInfo::exists(file)) {
        Database local;
        local.open(file);
        if (Schema::holdsPermanentTables(local) &&
            local.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toLongLong() > 0)
            return MoveResult::FileHoldsPatients;
    }
    const QString folder = QFileInfo(file).absolutePath();
    if (!Files::makePrivateFolder(folder))
        throw AppError(ErrorNumber::FileAccess,
                       QStringLiteral("The folder %1 cannot be written.").arg(QDir::toNativeSeparators(folder)));
    // Made whole beside the target and renamed over it: an interrupted copy leaves the old file.
    Files::SideFile side(file);
    // Any side file left by an earlier attempt is removed, so create starts from a new file.
    QFile::remove(side.path());
    {
        Database local;
        local.create(side.path());
        Schema::create(local);
        local.transaction([&] {
            const QList<Schema::TableColumns> all = Schema::copyableTables();
            // Every copyable table is emptied in reverse order after Schema::create, so only the
            // server's rows end up in the file.
            for (auto t = all.crbegin(); t != all.crend(); ++t)
                local.exec(QStringLiteral("DELETE FROM %1").arg(t->table));
            for (const Schema::TableColumns& t : all) {
                copyRows(server, local, t.table, t.columns);
                // Run after each table's rows, so the file's counter for that table is set past
                // the server's ids.
                fileIdsPast(server, local, t);
            }
        });
    }
    Files::makePrivate(side.path());
    Files::replace(side.path(), file);
    side.keep();
    return MoveResult::Moved;
}

void MoveDataToWorkstation(Services& s) {
    const ServerAddress address = configured(s.settings);
    // Does nothing when no server is configured.
    if (!address.isValid())
        return;
    const QString file = dataFile(s);
    if (!s.messages.askYesNo(
            QStringLiteral("Every patient, survey and schedule on the server %1 will be copied into a new file on this "
                           "workstation, %2, and this workstation will use that file from now on. The server keeps its "
                           "data; the other workstations go on using the server. Do you want to continue?")
                .arg(address.display(), QDir::toNativeSeparators(file)),
            ErrorTrap::ProductTitle, MsgIcon::Question))
        return;
    MoveResult result = MoveResult::Moved;
    try {
        Database server;
        server.openServer(address);
        result = moveServerToFile(server, file);
    } catch (const AppError& e) {
        s.messages.show(QStringLiteral("The data could not be copied to this workstation. %1 Nothing has been "
                                       "changed.")
                            .arg(e.description()),
                        ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return;
    }
    if (result == MoveResult::FileHoldsPatients) {
        s.messages.show(QStringLiteral("This workstation's file %1 already holds patients. Nothing has been copied.")
                            .arg(QDir::toNativeSeparators(file)),
                        ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return;
    }
    // The server setting is removed only once the file is complete; the restart then opens the
    // file.
    s.settings.remove(QStringLiteral("Path"), QStringLiteral("Server"));
    s.settings.sync();
    startAgain(s, QStringLiteral("The data has been copied to this workstation's file %1, which it uses from "
                                 "now on.")
                      .arg(QDir::toNativeSeparators(file)));
}

void copyRows(Database& from, Database& to, const QString& table, const QStringList& columns,
              const std::optional<FoldedCopy>& fold) {
    // Only the requested columns that the source actually has are copied, so a source that lacks
    // an upgraded column still copies; when none is present, nothing is copied.
    const QSet<QString> present = columnsOf(from, table);
    // A file's number column may hold text (an empty entry); a server's holds numbers only.
    QSet<QString> numbers;
    if (to.isServer()) {
        QSqlQuery serverColumns = to.exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                         "table_schema = current_schema() AND table_name = ? AND "
                                                         "udt_name IN ('int2', 'int4', 'int8', 'float4', 'float8')"),
                                          {table.toLower()});
        while (serverColumns.next())
            numbers.insert(serverColumns.value(0).toString().toLower());
    }

    QStringList copied;
    for (const QString& c : columns)
        if (present.contains(c.toLower()))
            copied << c;
    if (copied.isEmpty())
        return;
    // With a FoldedCopy, one more column, fold->folded, is inserted. It holds SearchText::folded
    // of the fold->name value, and is null when that column is not copied or its value is null.
    const qsizetype nameAt = fold ? copied.indexOf(fold->name) : -1;
    QStringList inserted = copied;
    if (fold)
        inserted << fold->folded;
    QStringList marks;
    for (qsizetype i = 0; i < inserted.size(); ++i)
        marks << QStringLiteral("?");
    // Prepared once, the rows bound one by one.
    QSqlQuery insert(to.connection());
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, inserted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!insert.prepare(sql))
        throw Database::toAppError(insert.lastError(), sql);
    // A file's rows in the order it holds them; a server's ids say all there is to keep.
    QSqlQuery rows = from.exec(QStringLiteral("SELECT %1 FROM %2%3")
                                   .arg(copied.join(QStringLiteral(", ")), table,
                                        from.isServer() ? QString() : QStringLiteral(" ORDER BY rowid")));
    while (rows.next()) {
        for (int i = 0; i < copied.size(); ++i) {
            const QVariant v = rows.value(i);
            // A text value that is empty or only spaces becomes null when the target is one of the
            // server's number columns. Example: " " bound for an int4 column goes in as null,
            // while the same text is kept for a text column.
            const bool blank = v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
            insert.bindValue(i, blank && numbers.contains(copied[i].toLower()) ? QVariant() : v);
        }
        if (fold) {
            const QVariant name = nameAt < 0 ? QVariant() : rows.value(int(nameAt));
            insert.bindValue(int(copied.size()),
                             name.isNull() ? QVariant() : QVariant(SearchText::folded(name.toString())));
        }
        // The first row that fails throws, and the rows after it are not copied. Each caller shown
        // runs this inside a transaction.
        if (!insert.exec())
            throw Database::toAppError(insert.lastError(), sql);
    }
}

// Example: atLeast 121, largest id 90 and nextval 40 give setval(121, false), so the next id
// handed out is 121.
void idsPast(Database& server, const QString& table, const QString& idColumn, qint64 atLeast) {
    // setval(..., false) makes the value itself the next one; nextval keeps any id given out before.
    server.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), greatest(?, (SELECT coalesce(max(%2), 0) + "
                               "1 FROM %1), nextval(pg_get_serial_sequence(?, ?))), false)")
                    .arg(table, idColumn),
                {table.toLower(), idColumn.toLower(), atLeast, table.toLower(), idColumn.toLower()});
}

// Empty when citext is installed in the database, when the query gives no row, or when citext is
// available and the current user may CREATE in the database. Otherwise the text names what is
// missing: the server's contrib package, or the privilege to add the extension.
QString citextProblem(Database& server) {
    QSqlQuery q = server.exec(QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'citext'), EXISTS (SELECT 1 FROM "
        "pg_available_extensions WHERE name = 'citext'), has_database_privilege(current_database(), 'CREATE'), "
        "current_database(), current_user"));
    if (!q.next() || q.value(0).toBool())
        return {};
    const QString database = q.value(3).toString();
    if (!q.value(1).toBool())
        return QStringLiteral("The server lacks the case-insensitive text type citext. Install the server's "
                              "contrib package (postgresql-contrib) on the server.");
    if (!q.value(2).toBool())
        return QStringLiteral("The database %1 lacks the case-insensitive text type citext, and %2 may not add it. "
                              "Ask the server's administrator to run CREATE EXTENSION citext; in the database %1.")
            .arg(database, q.value(4).toString());
    return {};
}

// ok is true only for an empty database or one holding the program's tables, and holdsPatients
// only when ptdata has rows. An AppError's description becomes the text.
ConnectionTest testConnection(const ServerAddress& address) {
    ConnectionTest result;
    if (!address.isValid()) {
        result.text = QStringLiteral("Enter the server's name and the database.");
        return result;
    }
    try {
        Database server;
        server.openServer(address);
        if (const QString problem = citextProblem(server); !problem.isEmpty()) {
            result.text = problem;
            return result;
        }
        const QString login = server.scalar(QStringLiteral("SELECT current_user")).toString();
        const QString connected = QStringLiteral("Connected to %1 as %2.").arg(address.display(), login);
        if (Schema::isEmpty(server)) {
            result.ok = true;
            result.text = connected + QStringLiteral(" The database is empty; Pellora will set it up.");
            return result;
        }
        // A database that is neither empty nor holding the program's permanent tables is reported,
        // not used.
        if (!Schema::holdsPermanentTables(server)) {
            result.text = connected + QStringLiteral(" The database holds another program's tables, not Pellora's.");
            return result;
        }
        const qlonglong patients = server.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toLongLong();
        result.ok = true;
        result.holdsPatients = patients > 0;
        result.text = connected + QStringLiteral(" It holds Pellora's data with %1 patient(s).").arg(patients);
    } catch (const AppError& e) {
        result.text = e.description();
    }
    return result;
}

QString dataInUse(const Database& db) {
    if (!db.isOpen())
        return QStringLiteral("Data: none open");
    return db.isServer()
               ? QStringLiteral("Data: the clinic's server, %1").arg(db.location())
               : QStringLiteral("Data: this workstation's file %1").arg(QDir::toNativeSeparators(db.location()));
}

// Empty for a file. On a server, the newest RestoredAt as text, which a server restore's load
// script sets.
QString restoredAt(Database& db) {
    if (!db.isServer())
        return {};
    return db.scalar(QStringLiteral("SELECT max(RestoredAt) FROM ProgInfo")).toString();
}

// Returns a poll to be called repeatedly. It queries at most once per intervalMs and skips while
// no database is open, a transaction is running, or a restart is under way. The first call always
// queries, because the timer starts out invalid. The shared timer and flag are common to every
// copy of the returned function, and s and db must outlive it.
std::function<void()> restoreWatch(Services& s, Database& db, QString stamp, int intervalMs) {
    auto looked = std::make_shared<QElapsedTimer>();
    auto busy = std::make_shared<bool>(false);
    return [&s, &db, stamp, looked, busy, intervalMs] {
        if (*busy || !db.isOpen() || db.inTransaction() || (looked->isValid() && looked->elapsed() < intervalMs))
            return;
        looked->start();
        QString now;
        try {
            now = restoredAt(db);
        } catch (const AppError&) {
            // A failed query is ignored; the next poll after the interval tries again.
            return;
        }
        // Any difference from the stamp given at start, including one that only appears or
        // disappears, counts as a restore.
        if (now == stamp)
            return;
        *busy = true;
        // A stamp that DateText cannot read is shown as it is stored.
        const QDateTime when = DateText::fromDb(now);
        s.messages.show(QStringLiteral("The clinic's data was restored from a backup at %1. Pellora will reload.")
                            .arg(when.isValid() ? QLocale().toString(when, QLocale::ShortFormat) : now),
                        ErrorTrap::ProductTitle, MsgIcon::Information);
        if (!startPellora(s))
            s.messages.show(QStringLiteral("Please start Pellora again."), ErrorTrap::ProductTitle);
        s.endProgram(0);
    };
}

ServerAddress configured(const Settings& settings) {
    return ServerAddress::parse(settings.text(QStringLiteral("Path"), QStringLiteral("Server")));
}

// Only an empty server gets the citext check, the schema and the delivered catalogue. A server
// that has tables is only upgraded, so its catalogue is never reloaded here.
void prepare(Database& server, const QString& deliveredFile) {
    if (Schema::isEmpty(server)) {
        if (const QString problem = citextProblem(server); !problem.isEmpty())
            throw AppError(ErrorNumber::CannotOpenDatabase, problem);
        Schema::create(server);
        loadDeliveredCatalogue(server, deliveredFile);
        return;
    }
    Schema::upgrade(server);
}

MoveResult moveFileToServer(const QString& filePath, Database& server) {
    Database file;
    file.open(filePath);
    // The file is upgraded first, so its columns match those the server gets from create or
    // upgrade.
    Schema::upgrade(file);
    if (Schema::isEmpty(server))
        Schema::create(server);
    else
        Schema::upgrade(server);
    MoveResult result = MoveResult::Moved;
    server.immediateTransaction([&] {
        // Patients are counted inside the same transaction as the deletes and copies; when there
        // are any, nothing is deleted or copied.
        if (server.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toLongLong() > 0) {
            result = MoveResult::ServerHoldsPatients;
            return;
        }
        const QList<Schema::TableColumns> all = Schema::copyableTables();
        // Emptied in reverse, so no row is left pointing at a deleted patient.
        for (auto t = all.crbegin(); t != all.crend(); ++t)
            server.exec(QStringLiteral("DELETE FROM %1").arg(t->table));
        for (const Schema::TableColumns& t : all) {
            copyRows(file, server, t.table, t.columns);
            // Run after each table's rows, so the server's sequence is set past every id the file
            // gave out.
            setSequence(file, server, t);
        }
    });
    return result;
}

} // namespace ServerSetup
