/*
 * Brings a clinic's data up to the running program's version at start-up. For a local file, the
 * version recorded in ProgInfo is compared with the program's; when they differ, a lock file makes
 * workstations take turns. The clinic's tables are then carried into the delivered empty database,
 * which replaces the old file, and a delivered catalogue update is checked, confirmed and imported
 * in one transaction. Only after all this is the new version recorded, so an interrupted run
 * repeats at the next start. A server database goes through the same steps under an advisory lock
 * instead of the lock file, and PrgUpdateVits and PrgUpdateProt read the staging tables that stage
 * creates.
 */
#include "data/DataUpdate.h"

#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/TextRules.h"
#include "data/Backup.h"
#include "data/CatalogueSource.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerSetup.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <optional>
#include <sqlite3.h>

namespace DataUpdate {

namespace {

const QString kModule = QStringLiteral("DataUpdate");
// Found in the data folder whatever its letter case; see databaseFile.
const QString kDatabaseName = QStringLiteral("qn.mdb");
// Recognised only under exactly these names.
const QString kDeliveredDatabase = QStringLiteral("_qn.mdb");
const QString kCatalogueUpdate = QStringLiteral("_update.mdb");
const QString kOldDatabase = QStringLiteral("qn.old");
const QString kLockFile = QStringLiteral("qn.lck");
// The highest question number allowed in AnswerLink and AnswerLinkS lists.
constexpr int kQuestionCount = 224;

// The clinic's tables in the order they are carried, with the key that identifies a row.
struct CarriedTable {
    // message and bar are shown as the table's copy begins, and key is the column used afterwards
    // to count the carried rows.
    const char* message;
    int bar;
    const char* table;
    const char* key;
};
// Bar values rise from 10 to 97 in this order. A table the old file lacks is skipped, but the new
// file must have every listed table that the old file has.
const CarriedTable kCarried[] = {
    {"Updating Table [CoData]", 10, "CoData", "ID"},       {"Updating Table [Vitamins]", 25, "Vitamins", "VitID"},
    {"Updating Table [Protocols]", 45, "Protocols", "ID"}, {"Updating Table [PTData]", 65, "ptdata", "ptsysid"},
    {"Updating Table [SupSch]", 85, "SupSch", "ID"},       {"Updating Table [Survey]", 95, "Survey", "Sur_ID"},
    {"Updating Table [PtSafety]", 97, "PtSafety", "ID"},
};

// The supplement columns a catalogue update must have; AnswerLinkS is taken when it is there.
const char* const kVitaminColumns[] = {
    "VitID",         "Vit",          "VitDesc", "AnswerLink", "TmpCount",   "VitsperDay", "NumberperDay",
    "VitSugestions", "TabSheetName", "Alert",   "AlertText",  "HasChanged", "Vegetarian", "SupType",
    "SupBotQuans",   "DefBotQuan",   "CRGInfo", "UA",         "BF",         "TenAM",      "Lunch",
    "ThreePM",       "Supper",       "SevenPM", "BS",
};
// These are required in a catalogue update, but PrgUpdateProt and importToServer leave ID out of
// the insert.
const char* const kProtocolColumns[] = {
    "ID", "ProtocolName", "ProtocolVits", "ProtocolHits", "Alert", "AlertText", "HasChanged", "Add_Comments",
};
// Values in these columns must be blank or digits with optional surrounding spaces, as
// checkSupplement tests.
const char* const kWholeNumberColumns[] = {"DefBotQuan", "UA",     "BF",      "TenAM", "Lunch",
                                           "ThreePM",    "Supper", "SevenPM", "BS"};

// An empty callback shows nothing, so a Progress with unset members is allowed.
void say(const std::function<void(int)>& f, int value) {
    if (f)
        f(value);
}
void say(const std::function<void(const QString&)>& f, const char* text) {
    if (f)
        f(QString::fromLatin1(text));
}

// Each step shows its message with the bar set back to 10.
void step(const Progress& p, const char* message) {
    say(p.message, message);
    say(p.bar, 10);
}

// Quotes an SQL identifier and doubles any inner quotes: my"col becomes "my""col".
QString quoted(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Returns the existing file matched without regard to letter case, or the data-folder path of
// qn.mdb when there is none.
QString databaseFile(const Services& s) {
    const QString found = Files::findNoCase(s.DataFolder, kDatabaseName);
    return found.isEmpty() ? QDir(s.DataFolder).filePath(kDatabaseName) : found;
}

QString programFile(const Services& s, const QString& name) {
    return QDir(s.ProgramFolder).filePath(name);
}

QString dataFile(const Services& s, const QString& name) {
    return QDir(s.DataFolder).filePath(name);
}

// The program folder may be read-only once installed; a file that cannot go stays, harmlessly,
// because the version check sends it away again at every start.
void removeIfThere(const QString& path) {
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

QStringList columnsOf(Database& db, const QString& table, const QString& schema = QStringLiteral("main")) {
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table, schema});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool hasTable(Database& db, const QString& table, const QString& schema = QStringLiteral("main")) {
    return !columnsOf(db, table, schema).isEmpty();
}

// The columns both files have, spelled as the new file spells them: every column the new
// layout kept is carried, not only those the old one was known to have.
QStringList sharedColumns(Database& db, const QString& table) {
    // Names are compared in lower case, so an old "vit" matches a new "Vit" and is carried as
    // "Vit".
    QSet<QString> old;
    for (const QString& name : columnsOf(db, table, QStringLiteral("old")))
        old.insert(name.toLower());
    QStringList shared;
    for (const QString& name : columnsOf(db, table))
        if (old.contains(name.toLower()))
            shared << quoted(name);
    return shared;
}

// The version the database records; nothing when it cannot be read (a file from before the
// version was kept), which counts as a different version.
std::optional<QString> recordedVersion(const QString& file) {
    // Any open or query failure counts as no version, so the caller goes on to update.
    try {
        Database db;
        db.open(file);
        const QVariant v = db.scalar(QStringLiteral("SELECT progversion FROM ProgInfo ORDER BY rowid LIMIT 1"));
        if (v.isNull())
            return std::nullopt;
        return v.toString();
    } catch (const AppError&) {
        return std::nullopt;
    }
}

// True when the file opens and its table names include the permanent tables Schema checks for; any
// AppError gives false.
bool isPelloraDatabase(const QString& file) {
    try {
        Database db;
        db.open(file);
        QStringList names;
        QSqlQuery q = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (q.next())
            names << q.value(0).toString();
        return Schema::holdsPermanentTables(names);
    } catch (const AppError&) {
        return false;
    }
}

// Adds progversion when the layout lacks it, then writes the version into the lowest-rowid row, or
// inserts a row with ProdSelect 0 when the table is empty.
void recordVersion(const QString& file, const QString& version) {
    Database db;
    db.open(file);
    db.immediateTransaction([&] {
        if (!columnsOf(db, QStringLiteral("ProgInfo")).contains(QStringLiteral("progversion"), Qt::CaseInsensitive))
            db.exec(QStringLiteral("ALTER TABLE ProgInfo ADD COLUMN progversion TEXT"));
        if (db.scalar(QStringLiteral("SELECT count(*) FROM ProgInfo")).toInt() == 0)
            db.exec(QStringLiteral("INSERT INTO ProgInfo (ProdSelect, progversion) VALUES (0, ?)"), {version});
        else
            db.exec(QStringLiteral("UPDATE ProgInfo SET progversion = ? WHERE rowid = (SELECT min(rowid) FROM "
                                   "ProgInfo)"),
                    {version});
    });
}

// Tries once without showing anything. Only when the lock is busy does it show the wait message
// with the bar at 0; it then retries every 250 ms with no time limit, running the event loop in
// between so the window keeps handling events.
template <typename Lock> void waitForLock(Lock& lock, const Progress& progress) {
    if (lock.tryAcquire())
        return;
    say(progress.show, 1);
    if (progress.message)
        progress.message(WaitMessage);
    say(progress.bar, 0);
    while (!lock.tryAcquire()) {
        QEventLoop pause;
        QTimer::singleShot(250, &pause, &QEventLoop::quit);
        pause.exec();
    }
    say(progress.show, 0);
}

// Into the side file itself, not a new one in its place: its maker's lock stays on it, so another
// workstation's start-up does not take it for a killed process's leftover and remove it.
void copyFile(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    const auto fail = [&](const QString& why) {
        throw AppError(ErrorNumber::FileAccess,
                       QStringLiteral("%1 could not be copied: %2").arg(QDir::toNativeSeparators(from), why));
    };
    if (!in.open(QIODevice::ReadOnly))
        fail(in.errorString());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(out.errorString());
    QByteArray chunk;
    // Copies in 1 MiB pieces, and a short write fails at once.
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size())
            fail(out.errorString());
    // An empty read also ends the loop when reading fails, so the read error is checked after the
    // loop.
    if (in.error() != QFileDevice::NoError)
        fail(in.errorString());
    // Flushed before closing so that a failed write of Qt's buffer is still reported.
    if (!out.flush())
        fail(out.errorString());
    out.close();
    Files::sync(to);
}

// ids of deleted rows are not given out again in the new file either.
void carrySequence(Database& db, const QString& table) {
    if (!hasTable(db, QStringLiteral("sqlite_sequence"), QStringLiteral("old")))
        return;
    // A row with seq 0 is made only when the old file has one for the table and the new file does
    // not. The update then keeps the higher of the two values: new 12 and old 40 give 40, while
    // new 50 and old 40 keep 50.
    db.exec(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?, 0 WHERE NOT EXISTS (SELECT 1 FROM "
                           "main.sqlite_sequence WHERE name = ? COLLATE NOCASE) AND EXISTS (SELECT 1 FROM "
                           "old.sqlite_sequence WHERE name = ? COLLATE NOCASE)"),
            {table, table, table});
    db.exec(QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, coalesce((SELECT seq FROM "
                           "old.sqlite_sequence WHERE name = ? COLLATE NOCASE), 0)) WHERE name = ? COLLATE NOCASE"),
            {table, table});
}

// The product-line choice is the clinic's, not the layout's; the version stays the old one until
// the whole update is done, so an interrupted update runs again at the next start.
void carryProgInfo(Database& db) {
    const QStringList old = columnsOf(db, QStringLiteral("ProgInfo"), QStringLiteral("old"));
    // A column the old layout lacks gives a null value. coalesce then keeps the current ProdSelect
    // (or 0 for a new row), while progversion becomes NULL.
    const auto oldValue = [&](const QString& column) -> QVariant {
        if (!old.contains(column, Qt::CaseInsensitive))
            return {};
        return db.scalar(QStringLiteral("SELECT %1 FROM old.ProgInfo ORDER BY rowid LIMIT 1").arg(quoted(column)));
    };
    const QVariant prodSelect = oldValue(QStringLiteral("ProdSelect"));
    const QVariant version = oldValue(QStringLiteral("progversion"));
    if (db.scalar(QStringLiteral("SELECT count(*) FROM main.ProgInfo")).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO main.ProgInfo (ProdSelect, progversion) VALUES (coalesce(?, 0), ?)"),
                {prodSelect, version});
    else
        db.exec(QStringLiteral("UPDATE main.ProgInfo SET ProdSelect = coalesce(?, ProdSelect), progversion = ? "
                               "WHERE rowid = (SELECT min(rowid) FROM main.ProgInfo)"),
                {prodSelect, version});
}

// Runs on a connection to the new file with the old file attached as "old". Everything is copied
// and then counted inside one transaction, and the integrity check runs only after the old file is
// detached.
void copyTables(Database& db, const QString& oldFile, const Progress& progress, const MigrationHook& hook) {
    // Rows are carried as they are, even a schedule whose patient is gone.
    db.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    db.exec(QStringLiteral("ATTACH DATABASE ? AS old"), {oldFile});
    // Not an immediate transaction: nobody else writes the private copy, and one would put the
    // old file in the write transaction too, so SQLite would write a super-journal that a kill
    // can leave behind for good.
    db.transaction([&] {
        for (const CarriedTable& t : kCarried) {
            const QString table = QString::fromLatin1(t.table);
            say(progress.message, t.message);
            say(progress.bar, t.bar);
            if (!hasTable(db, table, QStringLiteral("old")))
                continue;
            if (!hasTable(db, table))
                throw AppError(ErrorNumber::EngineFailure,
                               QStringLiteral("The new database has no table %1.").arg(table));
            // Only columns that both layouts have are named, so a column dropped from the new
            // layout is left behind, and a column new to it is not filled from the old file.
            const QString columns = sharedColumns(db, table).join(QStringLiteral(", "));
            // A row the new file ships with under the same key gives way to the clinic's.
            db.exec(QStringLiteral("INSERT OR REPLACE INTO main.%1 (%2) SELECT %2 FROM old.%1")
                        .arg(quoted(table), columns));
            carrySequence(db, table);
            // The hook runs after each carried table that the old file has.
            if (hook)
                hook(MigrationStep::Copying);
        }
        // The titles of the clinic's own articles, whose files stay in the data folder.
        if (hasTable(db, QStringLiteral("Documents"), QStringLiteral("old"))) {
            const QString columns = sharedColumns(db, QStringLiteral("Documents")).join(QStringLiteral(", "));
            // Delivered titles whose name the clinic also uses are removed first, so the clinic's
            // row wins even when its key differs.
            db.exec(QStringLiteral("DELETE FROM main.Documents WHERE artname IN (SELECT artname FROM old.Documents)"));
            db.exec(
                QStringLiteral("INSERT OR IGNORE INTO main.Documents (%1) SELECT %1 FROM old.Documents").arg(columns));
        }
        carryProgInfo(db);

        // Checked before anything is committed, on the same reading of the old file.
        for (const CarriedTable& t : kCarried) {
            const QString table = QString::fromLatin1(t.table);
            if (!hasTable(db, table, QStringLiteral("old")))
                continue;
            const QString key = quoted(QString::fromLatin1(t.key));
            // Counts the old rows and the new rows whose key occurs among them: 120 old rows with
            // only 118 keys found throws.
            const qlonglong before =
                db.scalar(QStringLiteral("SELECT count(*) FROM old.%1").arg(quoted(table))).toLongLong();
            const qlonglong carried =
                db.scalar(QStringLiteral("SELECT count(*) FROM main.%1 WHERE %2 IN (SELECT %2 FROM old.%1)")
                              .arg(quoted(table), key))
                    .toLongLong();
            if (carried != before)
                throw AppError(ErrorNumber::EngineFailure,
                               QStringLiteral("The table %1 holds %2 rows in the new database instead of %3.")
                                   .arg(table)
                                   .arg(carried)
                                   .arg(before));
        }
    });
    db.exec(QStringLiteral("DETACH DATABASE old"));
    db.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    // The first row of integrity_check is the text "ok" when nothing is wrong; otherwise its first
    // problem goes into the message.
    const QVariant integrity = db.scalar(QStringLiteral("PRAGMA integrity_check"));
    if (integrity.toString() != QLatin1String("ok"))
        throw AppError(ErrorNumber::EngineFailure,
                       QStringLiteral("The new database did not pass its check: %1").arg(integrity.toString()));
}

QString text(const QSqlRecord& row, const char* column) {
    return row.value(QString::fromLatin1(column)).toString();
}

bool blank(const QSqlRecord& row, const char* column) {
    return text(row, column).trimmed().isEmpty();
}

// Names the row by Vit, or by its VitID when the name is blank.
QString supplementName(const QSqlRecord& row) {
    if (!blank(row, "Vit"))
        return QStringLiteral("the supplement \"%1\"").arg(text(row, "Vit"));
    return QStringLiteral("the supplement with VitID %1").arg(text(row, "VitID"));
}

// Returns the first fault of one catalogue row as a phrase for tellRefused, or an empty string
// when the row passes. ids holds the VitIDs of rows already checked, so a repeated id is reported
// on its second row.
QString checkSupplement(const QSqlRecord& row, bool hasSecondaryLinks, QSet<qlonglong>& ids) {
    bool whole = false;
    // A value that does not convert to a whole number, or a NULL, counts as no VitID.
    const qlonglong id = row.value(QStringLiteral("VitID")).toLongLong(&whole);
    if (!whole || row.value(QStringLiteral("VitID")).isNull())
        return supplementName(row) + QStringLiteral(" has no VitID");
    if (ids.contains(id))
        return supplementName(row) + QStringLiteral(" has the VitID %1 of another supplement").arg(id);
    ids.insert(id);
    if (blank(row, "Vit"))
        return supplementName(row) + QStringLiteral(" has no name");
    QStringList links{QStringLiteral("AnswerLink")};
    if (hasSecondaryLinks)
        links << QStringLiteral("AnswerLinkS");
    for (const QString& column : links) {
        const QString list = row.value(column).toString();
        // An empty list is allowed; otherwise "|3|17|" passes, while "|0|" and "|225|" fail.
        if (!list.isEmpty() && !CatalogueSource::isPipeList(list, kQuestionCount))
            return supplementName(row) +
                   QStringLiteral(" has a question list %1 that is not well formed (%2)").arg(column, list);
    }
    if (!BottleSizes(text(row, "SupBotQuans")))
        return supplementName(row) +
               QStringLiteral(" has a bottle size list that is not well formed (%1)").arg(text(row, "SupBotQuans"));
    if (!blank(row, "TabSheetName") && !Files::isPlainName(text(row, "TabSheetName")))
        return supplementName(row) + QStringLiteral(" has a tab sheet name that is not a plain file name (%1)")
                                         .arg(text(row, "TabSheetName"));
    // Digits with optional spaces around them: " 12 " passes, while "1.5" and "-3" fail.
    static const QRegularExpression number(QStringLiteral(R"(^\s*\d+\s*$)"));
    for (const char* column : kWholeNumberColumns) {
        if (!blank(row, column) && !number.match(text(row, column)).hasMatch())
            return supplementName(row) + QStringLiteral(" has %1 that is not a whole number (%2)")
                                             .arg(QLatin1String(column), text(row, column));
    }
    return {};
}

// Returns a phrase naming the missing table or the first required column the table lacks (compared
// without letter case), or an empty string when all are present.
QString missingColumn(Database& db, const QString& table, const char* const* first, const char* const* last) {
    const QStringList present = columnsOf(db, table);
    if (present.isEmpty())
        return QStringLiteral("it has no table %1").arg(table);
    for (auto it = first; it != last; ++it)
        if (!present.contains(QLatin1String(*it), Qt::CaseInsensitive))
            return QStringLiteral("its table %1 has no column %2").arg(table, QLatin1String(*it));
    return {};
}

QStringList names(const char* const* first, const char* const* last) {
    QStringList out;
    for (auto it = first; it != last; ++it)
        out << QString::fromLatin1(*it);
    return out;
}

// The staging tables live only inside the import's transaction.
void stage(Database& db) {
    QStringList vitamins = names(std::begin(kVitaminColumns), std::end(kVitaminColumns));
    // AnswerLinkS is staged only when both the update file and this database have it, because
    // PrgUpdateVits inserts every staged column.
    if (columnsOf(db, QStringLiteral("Vitamins"), QStringLiteral("upd"))
            .contains(QStringLiteral("AnswerLinkS"), Qt::CaseInsensitive) &&
        columnsOf(db, QStringLiteral("Vitamins")).contains(QStringLiteral("AnswerLinkS"), Qt::CaseInsensitive))
        vitamins << QStringLiteral("AnswerLinkS");
    const QStringList protocols = names(std::begin(kProtocolColumns), std::end(kProtocolColumns));
    // Dropped first so that staging tables left by an earlier run do not make CREATE fail.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS _tmpVits"));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS _tmpProts"));
    db.exec(QStringLiteral("CREATE TABLE _tmpVits AS SELECT %1 FROM upd.Vitamins")
                .arg(vitamins.join(QStringLiteral(", "))));
    db.exec(QStringLiteral("CREATE TABLE _tmpProts AS SELECT %1 FROM upd.Protocols")
                .arg(protocols.join(QStringLiteral(", "))));
}

// The nutrient amounts of the delivered products and the upper limits, when both files have
// the tables. Products are matched by name: their ids are new. A product the clinic changed
// keeps the amounts it had.
void carryNutrients(Database& db) {
    const QString amounts = QStringLiteral("VitNutrient");
    const QString limits = QStringLiteral("NutrientLimit");
    // Amounts go only to rows whose Vit matches by exact spelling and whose HasChanged is 0 or
    // NULL. INSERT OR IGNORE skips any amount that conflicts with one already there.
    if (hasTable(db, amounts) && hasTable(db, amounts, QStringLiteral("upd")))
        db.exec(QStringLiteral("INSERT OR IGNORE INTO VitNutrient (VitID, Nutrient, Amount) "
                               "SELECT v.VitID, n.Nutrient, n.Amount FROM upd.VitNutrient n "
                               "JOIN upd.Vitamins u ON u.VitID = n.VitID "
                               "JOIN Vitamins v ON v.Vit = u.Vit COLLATE BINARY AND coalesce(v.HasChanged, 0) = 0"));
    if (hasTable(db, limits) && hasTable(db, limits, QStringLiteral("upd"))) {
        // Limits are replaced outright, in the update file's row order.
        db.exec(QStringLiteral("DELETE FROM NutrientLimit"));
        db.exec(QStringLiteral("INSERT INTO NutrientLimit (Nutrient, Caption, Unit, UpperLimit) "
                               "SELECT Nutrient, Caption, Unit, UpperLimit FROM upd.NutrientLimit ORDER BY rowid"));
    }
}

// Joins column names with commas, each preceded by prefix: ["a","b"] with "t." gives "t.a, t.b".
QString join(const QStringList& columns, const QString& prefix = {}) {
    QStringList out;
    for (const QString& c : columns)
        out << prefix + c;
    return out.join(QStringLiteral(", "));
}

// Shows the fault phrase inside a fixed message; the caller decides what happens to the file.
void tellRefused(Services& s, const QString& fault) {
    s.messages.show(QStringLiteral("The new supplement and protocol lists were refused: %1.\n"
                                   "The supplement and protocol lists have not been changed.")
                        .arg(fault),
                    ErrorTrap::ProductTitle, MsgIcon::Exclamation);
}

// A yes to either question deletes every row of that table before the import, while a no keeps the
// rows whose HasChanged is set.
const QString kOverwriteVitamins =
    QStringLiteral("Would you like to overwrite all Vitamin information?\n"
                   "If you have made any changes or additions to the supplements, answering YES will discard these "
                   "changes.\n"
                   "Answering NO will leave your changes and add new information.");
const QString kOverwriteProtocols =
    QStringLiteral("Would you like to overwrite all Protocol information?\n"
                   "If you have made any changes or additions to the protocols, answering YES will discard these "
                   "changes.\n"
                   "Answering NO will leave your changes and add new information.");

// One workstation updates a server's catalogue at a time, as the lock file does for a file. A
// lock of its own rather than the write lock, so that workstations already at work go on saving
// while this one asks its questions.
class ServerUpdateLock {
public:
    // The connection is held by reference and must outlive the lock, because the destructor
    // unlocks through it.
    explicit ServerUpdateLock(Database& db) : m_db(db) {}
    ~ServerUpdateLock() {
        if (!m_held)
            return;
        try {
            m_db.exec(QStringLiteral("SELECT pg_advisory_unlock(726844, hashtext(current_schema()))"));
        } catch (const AppError&) {
            // The server ends the lock with the connection anyway.
        }
    }
    ServerUpdateLock(const ServerUpdateLock&) = delete;
    ServerUpdateLock& operator=(const ServerUpdateLock&) = delete;
    // Returns true once the lock is held, without asking the server again. pg_try_advisory_lock
    // returns at once instead of waiting, and its second key hashes the current schema, so
    // different schemas on one server lock separately.
    bool tryAcquire() {
        if (!m_held)
            m_held =
                m_db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(726844, hashtext(current_schema()))")).toBool();
        return m_held;
    }

private:
    Database& m_db;
    bool m_held = false;
};

// The version in the first ProgInfo row; a NULL gives an empty string.
QString serverVersion(Database& server) {
    return server.scalar(QStringLiteral("SELECT progversion FROM ProgInfo ORDER BY rowid LIMIT 1")).toString();
}

// The server's side of PrgUpdateVits, PrgUpdateProt and carryNutrients, inside the caller's
// transaction; the update file is read through a connection of its own.
void importToServer(Database& file, Database& server, bool vitamins, bool protocols, const Progress& progress) {
    // AnswerLinkS is copied whenever the update file has it.
    QStringList vitaminColumns = names(std::begin(kVitaminColumns), std::end(kVitaminColumns));
    if (columnsOf(file, QStringLiteral("Vitamins")).contains(QStringLiteral("AnswerLinkS"), Qt::CaseInsensitive))
        vitaminColumns << QStringLiteral("AnswerLinkS");
    if (vitamins) {
        step(progress, "Deleting Records from table [Vitamins]");
        server.exec(QStringLiteral("DELETE FROM Vitamins"));
    } else {
        step(progress, "Deleting non-changed Records from table [Vitamins]");
        server.exec(QStringLiteral("DELETE FROM Vitamins WHERE coalesce(HasChanged, 0) = 0"));
        // When the clinic's rows are kept, the delivered VitIDs are left out so that the new rows
        // get ids that do not clash with the kept ones.
        vitaminColumns.removeAll(QStringLiteral("VitID"));
        // New ids, past those of the clinic's own products however they were made.
        ServerSetup::idsPast(server, QStringLiteral("Vitamins"), QStringLiteral("VitID"));
    }
    step(progress, "Adding new Records to table [Vitamins]");
    ServerSetup::copyRows(file, server, QStringLiteral("Vitamins"), vitaminColumns,
                          ServerSetup::FoldedCopy{QStringLiteral("Vit"), QStringLiteral("Vitfold")});
    ServerSetup::idsPast(server, QStringLiteral("Vitamins"), QStringLiteral("VitID"));
    server.exec(QStringLiteral("UPDATE Vitamins SET HasChanged = 0 WHERE HasChanged IS NULL"));

    QStringList protocolColumns = names(std::begin(kProtocolColumns), std::end(kProtocolColumns));
    protocolColumns.removeAll(QStringLiteral("ID"));
    if (protocols) {
        step(progress, "Deleting Records from table [Protocols]");
        server.exec(QStringLiteral("DELETE FROM Protocols"));
    } else {
        step(progress, "Deleting non-changed Records from table [Protocols]");
        server.exec(QStringLiteral("DELETE FROM Protocols WHERE coalesce(HasChanged, 0) = 0"));
    }
    ServerSetup::idsPast(server, QStringLiteral("Protocols"), QStringLiteral("ID"));
    step(progress, "Adding new Records to table [Protocols]");
    ServerSetup::copyRows(file, server, QStringLiteral("Protocols"), protocolColumns,
                          ServerSetup::FoldedCopy{QStringLiteral("ProtocolName"), QStringLiteral("ProtocolNamefold")});
    server.exec(QStringLiteral("UPDATE Protocols SET HasChanged = 0 WHERE HasChanged IS NULL"));

    if (hasTable(file, QStringLiteral("VitNutrient"))) {
        // Amounts are matched to server products by name through the update file's own VitIDs.
        // Only unchanged products receive them, and conflicting rows are skipped.
        QSqlQuery amounts = file.exec(QStringLiteral("SELECT u.Vit, n.Nutrient, n.Amount FROM VitNutrient n "
                                                     "JOIN Vitamins u ON u.VitID = n.VitID ORDER BY n.rowid"));
        while (amounts.next())
            server.exec(QStringLiteral("INSERT INTO VitNutrient (VitID, Nutrient, Amount) SELECT VitID, ?, ? FROM "
                                       "Vitamins WHERE Vit::text = ? AND coalesce(HasChanged, 0) = 0 "
                                       "ON CONFLICT DO NOTHING"),
                        {amounts.value(1), amounts.value(2), amounts.value(0)});
    }
    if (hasTable(file, QStringLiteral("NutrientLimit"))) {
        // Limits are replaced outright, in the update file's row order.
        server.exec(QStringLiteral("DELETE FROM NutrientLimit"));
        QSqlQuery limits =
            file.exec(QStringLiteral("SELECT Nutrient, Caption, Unit, UpperLimit FROM NutrientLimit ORDER BY rowid"));
        while (limits.next())
            server.exec(QStringLiteral("INSERT INTO NutrientLimit (Nutrient, Caption, Unit, UpperLimit) "
                                       "VALUES (?, ?, ?, ?)"),
                        {limits.value(0), limits.value(1), limits.value(2), limits.value(3)});
    }
}

} // namespace

// The lock file lives beside the data, so every workstation using that folder competes for the
// same file.
UpdateLock::UpdateLock(const QString& dataFolder) : m_path(QDir(dataFolder).filePath(kLockFile)) {}

// Releasing first ends the transaction before the connection closes.
UpdateLock::~UpdateLock() {
    release();
    if (m_db)
        sqlite3_close(m_db);
}

// Holds the lock as an open exclusive transaction on a SQLite file made for the purpose, so
// SQLite's file locking keeps any other process out until release or exit. Returns false while
// someone else holds it and throws on any other error.
bool UpdateLock::tryAcquire() {
    if (m_held)
        return true;
    if (!m_db) {
        const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_open_v2 can return a handle even when it fails, and that handle must still
            // be closed; no handle at all means none could be allocated.
            const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
            sqlite3_close(m_db);
            m_db = nullptr;
            throw AppError(ErrorNumber::FileAccess,
                           QStringLiteral("Cannot make %1: %2").arg(QDir::toNativeSeparators(m_path), why));
        }
    }
    const int rc = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return m_held = true;
    // The low byte is the primary result code, so extended codes such as SQLITE_BUSY_RECOVERY also
    // count as busy.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return false;
    throw AppError(ErrorNumber::FileAccess,
                   QStringLiteral("Cannot lock %1: %2")
                       .arg(QDir::toNativeSeparators(m_path), QString::fromUtf8(sqlite3_errmsg(m_db))));
}

// Rolling back ends the exclusive transaction and with it the lock, while the connection stays
// open for the next tryAcquire.
void UpdateLock::release() {
    if (!m_held)
        return;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_held = false;
}

void StartDataUpdate(Services& s, const QString& programVersion, const Progress& progress, const MigrationHook& hook) {
    // The version is checked once without the lock, so a start with nothing to do never waits. The
    // lock is taken only when an update may be due, and it is held until the lambda returns.
    ErrorTrap::guard(s, kModule, QStringLiteral("Sub StartDataUpdate"), [&] {
        // The delivered files are removed once the data is current, whichever path led there.
        const auto deleteDelivered = [&] {
            removeIfThere(programFile(s, kDeliveredDatabase));
            removeIfThere(programFile(s, kCatalogueUpdate));
        };
        const QString file = databaseFile(s);
        if (!QFileInfo(file).isFile())
            return; // the open that follows asks for the data folder
        // A file with no readable version compares unequal and is therefore updated.
        if (recordedVersion(file) == programVersion) {
            deleteDelivered();
            return;
        }
        UpdateLock lock(s.DataFolder);
        waitForLock(lock, progress);
        // Another workstation may have done the work while this one waited.
        if (recordedVersion(file) == programVersion) {
            deleteDelivered();
            return;
        }
        if (!isPelloraDatabase(file))
            return; // refused, with its own message, by the open that follows
        // The migration must succeed before any catalogue import; when it fails, neither the
        // import nor recordVersion runs.
        if (QFileInfo::exists(programFile(s, kDeliveredDatabase)) && !MigrateDatabase(s, progress, hook))
            return; // the program starts on the old data and tries again next time
        const QString delivered = programFile(s, kCatalogueUpdate);
        const QString update = dataFile(s, kCatalogueUpdate);
        if (QFileInfo::exists(delivered)) {
            // canonicalFilePath is empty for a path that does not exist, so a missing update in
            // the data folder always compares unequal. Equal paths mean the program folder and the
            // data folder are the same, and nothing needs copying.
            if (QFileInfo(delivered).canonicalFilePath() != QFileInfo(update).canonicalFilePath()) {
                // The delivered file is copied into a side file first and moved to the update path
                // only when complete, and only after that is the delivered file removed.
                Files::SideFile side(update);
                copyFile(delivered, side.path());
                Files::replace(side.path(), update);
                side.keep();
                removeIfThere(delivered);
            }
        }
        // Also one an interrupted import left in the data folder.
        if (QFileInfo::exists(update) && !ImportCatalogue(s, progress))
            return;
        // The version is recorded last, so any earlier return leaves the old version in place and
        // the work is retried at the next start.
        recordVersion(file, programVersion);
    });
}

// Builds the new database in a side file, starting from the delivered one, with the clinic's rows
// carried in. It then keeps a copy of the live file as qn.old and renames the side file over
// qn.mdb. Any AppError is shown and gives false, and the delivered file is removed only on
// success, so a failed migration is tried again at the next start.
bool MigrateDatabase(Services& s, const Progress& progress, const MigrationHook& hook) {
    const QString file = databaseFile(s);
    const QString delivered = programFile(s, kDeliveredDatabase);
    say(progress.show, 1);
    try {
        if (Backup::checkDatabaseFile(delivered) != Backup::FileCheck::Ok)
            throw AppError(ErrorNumber::FileAccess,
                           QStringLiteral("The new database delivered with this version is damaged or is not a "
                                          "Pellora database."));
        Files::SideFile side(file);
        copyFile(delivered, side.path());
        {
            Database db;
            db.open(side.path());
            copyTables(db, file, progress, hook);
            // Closed before the sync and the rename, so no connection of this program holds the
            // new file.
            db.close();
        }
        Files::sync(side.path());
        if (hook)
            hook(MigrationStep::Checked);
        // The copy of the live file is taken after the new file is checked and before it replaces
        // the old one.
        Backup::copyLiveDatabase(file, dataFile(s, kOldDatabase));
        if (hook)
            hook(MigrationStep::KeptOld);
        Files::makePrivate(side.path());
        Backup::commitRestore(side.path(), file);
        side.keep();
        if (hook)
            hook(MigrationStep::Replaced);
    } catch (const AppError& e) {
        say(progress.show, 0);
        s.messages.show(QStringLiteral("The data could not be carried over to the new version's database: %1\n"
                                       "Your data has not been changed; Pellora starts with it as it was.")
                            .arg(e.description()),
                        ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return false;
    }
    say(progress.bar, 100);
    say(progress.show, 0);
    removeIfThere(delivered);
    return true;
}

// Returns the first reason to refuse the update file as a phrase, or an empty string. NotPellora
// is accepted because an update needs only Vitamins and Protocols with the required columns.
// Supplements are checked row by row in rowid order, and then each protocol is checked for a name.
QString checkCatalogueFile(const QString& updateFile) {
    const Backup::FileCheck check = Backup::checkDatabaseFile(updateFile);
    if (check != Backup::FileCheck::Ok && check != Backup::FileCheck::NotPellora)
        return QStringLiteral("the file is damaged or is no database");
    // A read error during the checks becomes the reason for refusal instead of escaping as an
    // exception.
    try {
        Database db;
        db.open(updateFile);
        for (const QString& missing :
             {missingColumn(db, QStringLiteral("Vitamins"), std::begin(kVitaminColumns), std::end(kVitaminColumns)),
              missingColumn(db, QStringLiteral("Protocols"), std::begin(kProtocolColumns), std::end(kProtocolColumns))})
            if (!missing.isEmpty())
                return missing;
        const bool secondary =
            columnsOf(db, QStringLiteral("Vitamins")).contains(QStringLiteral("AnswerLinkS"), Qt::CaseInsensitive);
        QSet<qlonglong> ids;
        QSqlQuery vitamins = db.exec(QStringLiteral("SELECT * FROM Vitamins ORDER BY rowid"));
        while (vitamins.next()) {
            const QString fault = checkSupplement(vitamins.record(), secondary, ids);
            if (!fault.isEmpty())
                return fault;
        }
        QSqlQuery protocols = db.exec(QStringLiteral("SELECT ID, ProtocolName FROM Protocols ORDER BY rowid"));
        while (protocols.next()) {
            if (protocols.value(1).toString().trimmed().isEmpty())
                return QStringLiteral("the protocol with ID %1 has no name").arg(protocols.value(0).toString());
        }
    } catch (const AppError& e) {
        return QStringLiteral("the file cannot be read (%1)").arg(e.description());
    }
    return {};
}

// Returns true after an import and also after a refusal, in which case the file is deleted, so the
// caller records the version either way. A failed import returns false and keeps the file for the
// next start.
bool ImportCatalogue(Services& s, const Progress& progress) {
    const QString update = dataFile(s, kCatalogueUpdate);
    say(progress.show, 1);
    say(progress.message, "Importing New Vitamins");
    say(progress.bar, 10);
    // Checked before anything is asked or deleted.
    const QString fault = checkCatalogueFile(update);
    say(progress.bar, 100);
    say(progress.show, 0);
    if (!fault.isEmpty()) {
        tellRefused(s, fault);
        QFile::remove(update);
        return true;
    }
    // Both questions are asked before the database is opened.
    const bool vitamins = s.messages.askYesNo(kOverwriteVitamins, ErrorTrap::ProductTitle, MsgIcon::Question);
    const bool protocols = s.messages.askYesNo(kOverwriteProtocols, ErrorTrap::ProductTitle, MsgIcon::Question);

    // Names the routine that was running, for the error report; it changes once the protocols
    // begin.
    QString routine = QStringLiteral("Sub PrgUpdateVits");
    try {
        Database db;
        db.open(databaseFile(s));
        db.exec(QStringLiteral("ATTACH DATABASE ? AS upd"), {update});
        // The update file is only read; without a journal of its own it takes no part in the
        // commit, so SQLite writes no super-journal beside qn.mdb that a kill could leave behind.
        db.exec(QStringLiteral("PRAGMA upd.journal_mode=OFF"));
        say(progress.show, 1);
        // One transaction: an interrupted import leaves the old catalogue whole.
        db.immediateTransaction([&] {
            stage(db);
            PrgUpdateVits(db, vitamins, progress);
            routine = QStringLiteral("Sub PrgUpdateProt");
            PrgUpdateProt(db, protocols, progress);
            carryNutrients(db);
        });
        db.exec(QStringLiteral("DETACH DATABASE upd"));
    } catch (const AppError& e) {
        say(progress.show, 0);
        ErrorTrap::ReportError(s, e, kModule, routine);
        return false;
    }
    say(progress.show, 0);
    QFile::remove(update);
    return true;
}

void StartServerUpdate(Services& s, Database& server, const QString& programVersion, const Progress& progress) {
    ErrorTrap::guard(s, kModule, QStringLiteral("Sub StartDataUpdate"), [&] {
        // Uses the same check, lock and recheck order as StartDataUpdate.
        if (serverVersion(server) == programVersion)
            return;
        ServerUpdateLock lock(server);
        waitForLock(lock, progress);
        // Another workstation may have done the work while this one waited.
        if (serverVersion(server) == programVersion)
            return;
        // A release's catalogue stays in the program folder: other clinics' servers may still need it.
        const QString update = programFile(s, kCatalogueUpdate);
        std::optional<Database> release; // open when there is a sound catalogue to import
        bool vitamins = false;
        bool protocols = false;
        if (QFileInfo::exists(update)) {
            // A refused catalogue is reported, but the version is still written, so the refusal is
            // not repeated at every start; release stays empty and only the version changes.
            if (const QString fault = checkCatalogueFile(update); !fault.isEmpty()) {
                tellRefused(s, fault);
            } else {
                vitamins = s.messages.askYesNo(kOverwriteVitamins, ErrorTrap::ProductTitle, MsgIcon::Question);
                protocols = s.messages.askYesNo(kOverwriteProtocols, ErrorTrap::ProductTitle, MsgIcon::Question);
                release.emplace();
                release->open(update);
                say(progress.show, 1);
                say(progress.message, "Importing New Vitamins");
            }
        }
        // Hides the progress shown for an import however the lambda ends, including by a throw.
        const auto closeProgress = qScopeGuard([&] {
            if (release)
                say(progress.show, 0);
        });
        // One transaction: an interrupted import leaves the old catalogue whole.
        server.immediateTransaction([&] {
            if (release)
                importToServer(*release, server, vitamins, protocols, progress);
            // Sets the version on every ProgInfo row, in the same transaction as the import.
            server.exec(QStringLiteral("UPDATE ProgInfo SET progversion = ?"), {programVersion});
        });
    });
}

// Inserts the rows of _tmpVits, which stage must already have made on this connection, then drops
// it. With overwrite every row goes and the delivered VitIDs are kept. Otherwise only rows whose
// HasChanged is 0 or NULL go, and VitID is left out so the new rows get fresh ids that cannot
// clash with the clinic's.
void PrgUpdateVits(Database& db, bool overwrite, const Progress& progress) {
    QStringList columns = columnsOf(db, QStringLiteral("_tmpVits"));
    if (overwrite) {
        step(progress, "Deleting Records from table [Vitamins]");
        db.exec(QStringLiteral("DELETE FROM Vitamins"));
    } else {
        step(progress, "Deleting non-changed Records from table [Vitamins]");
        // A row without a flag is as delivered too.
        db.exec(QStringLiteral("DELETE FROM Vitamins WHERE coalesce(HasChanged, 0) = 0"));
        columns.removeIf([](const QString& c) { return c.compare(QLatin1String("VitID"), Qt::CaseInsensitive) == 0; });
    }
    say(progress.bar, 100);
    step(progress, "Adding new Records to table [Vitamins]");
    // Ordering by rowid keeps the update file's order of rows.
    db.exec(QStringLiteral("INSERT INTO Vitamins (%1) SELECT %1 FROM _tmpVits ORDER BY rowid").arg(join(columns)));
    say(progress.bar, 100);
    step(progress, "Changing Flags");
    db.exec(QStringLiteral("UPDATE Vitamins SET HasChanged = 0 WHERE HasChanged IS NULL"));
    db.exec(QStringLiteral("DROP TABLE _tmpVits"));
    say(progress.bar, 100);
}

// Follows the same pattern over _tmpProts, except that ID is dropped in both cases, so even an
// overwrite gives every protocol a new id.
void PrgUpdateProt(Database& db, bool overwrite, const Progress& progress) {
    // Protocol ids are always new; the comments come along either way.
    QStringList columns = columnsOf(db, QStringLiteral("_tmpProts"));
    columns.removeIf([](const QString& c) { return c.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0; });
    if (overwrite) {
        step(progress, "Deleting Records from table [Protocols]");
        db.exec(QStringLiteral("DELETE FROM Protocols"));
    } else {
        step(progress, "Deleting non-changed Records from table [Protocols]");
        db.exec(QStringLiteral("DELETE FROM Protocols WHERE coalesce(HasChanged, 0) = 0"));
    }
    say(progress.bar, 100);
    step(progress, "Adding new Records to table [Protocols]");
    db.exec(QStringLiteral("INSERT INTO Protocols (%1) SELECT %1 FROM _tmpProts ORDER BY rowid").arg(join(columns)));
    say(progress.bar, 100);
    step(progress, "Changing Flags");
    db.exec(QStringLiteral("UPDATE Protocols SET HasChanged = 0 WHERE HasChanged IS NULL"));
    db.exec(QStringLiteral("DROP TABLE _tmpProts"));
    say(progress.bar, 100);
}

} // namespace DataUpdate
