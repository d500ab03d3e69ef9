/*
 * Tests the SQLite schema the program creates and upgrades: its tables and column layouts,
 * defaults, cascading deletes, id range, case-insensitive names, and catalogue stamp triggers.
 * Other tests check which files an upgrade refuses to touch, the date and pipe-list text formats,
 * and the error messages of catalogue and nutrient imports. Helpers read a query's first column as
 * text, read a whole file, and rewind a fresh TestEnv database to version 1 or 2 so
 * Schema::upgrade has real work to do. Upgrade tests then run upgrade a second time and compare
 * file bytes, showing that an up-to-date file is left untouched. deliveredDatabaseHoldsCatalogue
 * compares the shipped database's schema text with a fresh TestEnv's.
 */
#include "data/CatalogueSource.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void everyTableExists();
    void storeDefaultsAreZero();
    void deletingAPatientCascades();
    void idsAreNotLimitedTo16Bits();
    void upgradeIsIdempotent();
    void patientNamesIgnoreCase_data();
    void patientNamesIgnoreCase();
    void failedUpgradeKeepsVersionAndForeignKeys();
    void articleNamesBecomeUniqueOnUpgrade();
    void catalogueWritesMoveTheStamp_data();
    void catalogueWritesMoveTheStamp();
    void onlyAPelloraFileIsAccepted_data();
    void onlyAPelloraFileIsAccepted();
    void surveyAndScheduleColumns_data();
    void surveyAndScheduleColumns();
    void dateTextSortsAsTime();
    void pipeLists_data();
    void pipeLists();
    void catalogueSourceNamesTheFault_data();
    void catalogueSourceNamesTheFault();
    void deliveredDatabaseHoldsCatalogue();
    void nutrientSourcesNameTheFault_data();
    void nutrientSourcesNameTheFault();
};

// Leaves out SQLite's own tables, such as sqlite_sequence which AUTOINCREMENT creates. Sorts
// case-insensitively so the result lines up with kTables sorted the same way.
static QStringList tablesOf(Database& db) {
    QStringList names;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'"));
    while (q.next())
        names << q.value(0).toString();
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Returns the first column of every row as text, in the query's own order. A query with no rows
// gives an empty list.
static QStringList column(Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A file that cannot be opened gives an empty array. Byte comparisons of whole files use this to
// show that nothing was written.
static QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The patient table as version 1 declared it, names compared letter by letter.
static void makeVersion1(Database& db) {
    // With foreign keys on, dropping ptdata would first delete its rows as if by DELETE, cascading
    // into the tables that reference it. Turning them off keeps those rows for the rebuilt table.
    db.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    db.exec(QStringLiteral("DROP TABLE ptdata"));
    // ptname has no COLLATE NOCASE here, so this table compares names by letter case, as version 1
    // did.
    db.exec(QStringLiteral("CREATE TABLE ptdata (ptsysid INTEGER PRIMARY KEY AUTOINCREMENT, ptid TEXT, ptname TEXT, "
                           "ptphone TEXT, ptSex INTEGER, ptAgeRef INTEGER, ptVegetarian INTEGER)"));
    db.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    // Marks the file as version 1, so upgrade runs every step from there.
    db.setUserVersion(1);
}

// Version 2: no catalogue stamp.
static void makeVersion2(Database& db) {
    // Drops every trigger in the database, not only the catalogue ones, before removing the
    // CatalogueStamp column.
    for (const QString& trigger : column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")))
        db.exec(QStringLiteral("DROP TRIGGER %1").arg(trigger));
    db.exec(QStringLiteral("ALTER TABLE ProgInfo DROP COLUMN CatalogueStamp"));
    db.setUserVersion(2);
}

// The schema as SQLite keeps it: every table, index and trigger with its statement.
static const QString kSchemaSql =
    QStringLiteral("SELECT type || ' ' || name || ': ' || coalesce(sql, '') FROM sqlite_master ORDER BY type, name");

// All 16 tables a current database has, work tables included.
static const QStringList kTables = {"_CompTotals", "_grouptmp",   "_surveytmp",    "CoData",  "Documents", "Errorfile",
                                    "Groups",      "ProgInfo",    "Protocols",     "ptdata",  "SupSch",    "Survey",
                                    "Vitamins",    "VitNutrient", "NutrientLimit", "PtSafety"};

void TestSchema::everyTableExists() {
    TestEnv env;
    QStringList expected = kTables;
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(tablesOf(env.db), expected);
    QCOMPARE(env.db.userVersion(), Schema::CurrentVersion);
}

// Survey's ForReview and Display default to 0 and qmaj1 stays NULL. _surveytmp's TmpCountS
// defaults to 0 when only TmpCount is given.
void TestSchema::storeDefaultsAreZero() {
    TestEnv env;
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')"));
    env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (1, ?)"), {QString(224, u'-')});
    const QSqlRecord survey = env.db.requireRow(QStringLiteral("SELECT ForReview, Display, qmaj1 FROM Survey"));
    QCOMPARE(survey.value(0).toInt(), 0);
    QCOMPARE(survey.value(1).toInt(), 0);
    QVERIFY(survey.value(2).isNull()); // complaints left empty stay Null
    env.db.exec(QStringLiteral("INSERT INTO _surveytmp (Vit, TmpCount) VALUES ('X', 2)"));
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT TmpCountS FROM _surveytmp")).toInt(), 0);
}

// Each patient gets a survey, a schedule row tied to that survey, a schedule row with no survey,
// and a safety row. Deleting patient 2 must remove all four of its rows and leave patient 1 with 1
// survey and 2 schedule rows. The ids 1 and 2 rely on the fresh table numbering from 1.
void TestSchema::deletingAPatientCascades() {
    TestEnv env;
    for (const char* name : {"Keep Me", "Delete Me"})
        env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES (?)"), {QString::fromLatin1(name)});
    for (int patient : {1, 2}) {
        env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (?, ?)"),
                    {patient, QString(224, u'-')});
        env.db.exec(QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement) VALUES (?, ?, 'X')"),
                    {patient, patient});
        env.db.exec(QStringLiteral("INSERT INTO SupSch (PatID, Supplement) VALUES (?, 'Wizard row')"), {patient});
    }
    for (int patient : {1, 2})
        env.db.exec(QStringLiteral("INSERT INTO PtSafety (PatID, Item, AsOf) VALUES (?, 'pregnant', '')"), {patient});
    env.db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = ?"), {2});
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM PtSafety")).toInt(), 1);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Survey WHERE PT_ID = 2")).toInt(), 0);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM SupSch WHERE PatID = 2")).toInt(), 0);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Survey WHERE PT_ID = 1")).toInt(), 1);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM SupSch WHERE PatID = 1")).toInt(), 2);
}

// 40000 is above 32767, the largest signed 16-bit value. The next generated id must be 40001, and
// the cascade must still remove the survey tied to it.
void TestSchema::idsAreNotLimitedTo16Bits() {
    TestEnv env;
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptsysid, ptname) VALUES (40000, 'Big')"));
    QSqlQuery q = env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Next')"));
    QCOMPARE(env.db.lastInsertId(q), 40001);
    env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (40001, '')"));
    env.db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = 40001"));
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Survey")).toInt(), 0);
}

// Starting from version 0, two upgrades in a row must land on CurrentVersion without losing the
// existing row.
void TestSchema::upgradeIsIdempotent() {
    TestEnv env;
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Kept')"));
    env.db.setUserVersion(0);
    Schema::upgrade(env.db);
    Schema::upgrade(env.db);
    QCOMPARE(env.db.userVersion(), Schema::CurrentVersion);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT ptname FROM ptdata")).toString(), QStringLiteral("Kept"));
}

void TestSchema::patientNamesIgnoreCase_data() {
    QTest::addColumn<bool>("fromVersion1");
    QTest::newRow("new database") << false;
    QTest::newRow("upgraded from version 1") << true;
}

// Runs once on a new database and once on a version 1 table. An extra index is created first to
// check that the upgrade keeps a user's index when it rebuilds ptdata. The ids run ann 1, bob 2,
// Carlson-Smith 3, Gone 4. Gone is then deleted, so New must get 5: the sequence has to survive
// the table copy rather than restart from the largest remaining id.
void TestSchema::patientNamesIgnoreCase() {
    QFETCH(bool, fromVersion1);
    TestEnv env;
    Database& db = env.db;
    if (fromVersion1)
        makeVersion1(db);
    db.exec(QStringLiteral("CREATE INDEX ptdata_ptid ON ptdata(ptid)"));
    const auto add = [&](const QString& name) {
        return int(db.lastInsertId(db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES (?)"), {name})));
    };
    const int ann = add(QStringLiteral("ann carlson"));
    const int bob = add(QStringLiteral("Bob"));
    add(QStringLiteral("Ann Carlson-Smith"));
    // The highest id so far, deleted: a new patient must not get it again.
    const int gone = add(QStringLiteral("Gone"));
    db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = ?"), {gone});
    // ann gets two surveys and bob one, each with a schedule row tied to it. This lets the
    // upgrade's copy be checked for keeping patient ids in Survey and SupSch.
    for (int patient : {ann, ann, bob}) {
        const int survey = int(
            db.lastInsertId(db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (?, '')"), {patient})));
        db.exec(QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement) VALUES (?, ?, 'X')"), {patient, survey});
    }
    const QString byId = QStringLiteral("SELECT ptsysid || ':' || ptname FROM ptdata ORDER BY ptsysid");
    const QStringList rows = column(db, byId);
    const QString equalToUpper = QStringLiteral("SELECT ptsysid FROM ptdata WHERE ptname = 'ANN CARLSON'");
    if (fromVersion1)
        QVERIFY(column(db, equalToUpper).isEmpty()); // the old file really compares by letter case

    Schema::upgrade(db);
    QCOMPARE(db.userVersion(), Schema::CurrentVersion);
    QCOMPARE(column(db, byId), rows);
    // NOCASE order puts ann carlson before Ann Carlson-Smith before Bob. Binary order would put
    // both capitalised names before the lower-case one.
    QCOMPARE(column(db, QStringLiteral("SELECT ptname FROM ptdata ORDER BY ptname")),
             QStringList({"ann carlson", "Ann Carlson-Smith", "Bob"}));
    QCOMPARE(column(db, equalToUpper), QStringList{QString::number(ann)});
    QCOMPARE(column(db, QStringLiteral("SELECT PT_ID FROM Survey ORDER BY Sur_ID")),
             QStringList({QString::number(ann), QString::number(ann), QString::number(bob)}));
    QCOMPARE(column(db, QStringLiteral("SELECT PatID FROM SupSch ORDER BY ID")),
             QStringList({QString::number(ann), QString::number(ann), QString::number(bob)}));
    // Exactly the user's ptdata_ptid index and the folded-name index must remain on ptdata.
    QCOMPARE(column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ptdata' "
                                       "ORDER BY name")),
             QStringList({"ptdata_ptid", "ptdata_ptnamefold"}));
    // No rows means no Survey or SupSch row points at a patient missing from the rebuilt table.
    QVERIFY(column(db, QStringLiteral("PRAGMA foreign_key_check")).isEmpty());

    // A second upgrade must not write at all. Any write would at least change the header's change
    // counter and fail this byte comparison.
    const QByteArray upgraded = fileBytes(env.dbPath());
    Schema::upgrade(db);
    QCOMPARE(fileBytes(env.dbPath()), upgraded);

    // Deletes still cascade, and ids stay unique after the copy.
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = ?"), {ann});
    QCOMPARE(column(db, QStringLiteral("SELECT PT_ID FROM Survey")), QStringList{QString::number(bob)});
    QCOMPARE(column(db, QStringLiteral("SELECT PatID FROM SupSch")), QStringList{QString::number(bob)});
    QCOMPARE(add(QStringLiteral("New")), gone + 1);
}

// Sets up a version 4 file without the unique index, holding the same article name in two
// spellings. The test expects the upgrade to keep one row per name, with the first row's
// description under the lower-case spelling. Afterwards SLEEP must be refused as a duplicate of
// sleep.
void TestSchema::articleNamesBecomeUniqueOnUpgrade() {
    TestEnv env;
    Database& db = env.db;
    // A version 4 file: no unique index, the same name twice in two spellings.
    db.exec(QStringLiteral("DROP INDEX Documents_artname"));
    db.setUserVersion(4);
    for (const char* row : {"'Diet Tips', 'first'", "'sleep', 'rest'", "'diet tips', 'second'"})
        db.exec(QStringLiteral("INSERT INTO Documents (artname, artdesc) VALUES (%1)").arg(QLatin1String(row)));

    Schema::upgrade(db);
    QCOMPARE(db.userVersion(), Schema::CurrentVersion);
    QCOMPARE(column(db, QStringLiteral("SELECT artname || ':' || artdesc FROM Documents ORDER BY rowid")),
             QStringList({"diet tips:first", "sleep:rest"}));
    QVERIFY_THROWS_EXCEPTION(AppError, db.exec(QStringLiteral("INSERT INTO Documents (artname) VALUES ('SLEEP')")));
}

// BEGIN IMMEDIATE on a second connection takes the write lock, so the upgrade must fail with
// RecordLocked. The file must stay at version 1 with foreign keys still on, and once the lock is
// released a retry must succeed.
void TestSchema::failedUpgradeKeepsVersionAndForeignKeys() {
    TestEnv env;
    makeVersion1(env.db);
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Kept')"));
    Database other;
    other.open(env.dbPath());
    other.exec(QStringLiteral("BEGIN IMMEDIATE")); // another workstation is writing
    try {
        Schema::upgrade(env.db);
        QFAIL("upgraded under another workstation's write lock");
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::RecordLocked);
    }
    other.exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(env.db.userVersion(), 1);
    QCOMPARE(env.db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    Schema::upgrade(env.db);
    QCOMPARE(env.db.userVersion(), Schema::CurrentVersion);
    // The match on KEPT finds the row only if the upgrade made ptname compare without regard to
    // case.
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM ptdata WHERE ptname = 'KEPT'")).toInt(), 1);
}

void TestSchema::catalogueWritesMoveTheStamp_data() {
    QTest::addColumn<bool>("fromVersion2");
    QTest::newRow("new database") << false;
    QTest::newRow("upgraded from version 2") << true;
}

// The schema text is captured before any rewinding, so the version 2 path can be checked to get
// the same triggers back. ProgInfo must then list exactly its three columns. Every catalogue write
// that matters must change CatalogueStamp, and work columns must not.
void TestSchema::catalogueWritesMoveTheStamp() {
    QFETCH(bool, fromVersion2);
    TestEnv env;
    Database& db = env.db;
    const QStringList created = column(db, kSchemaSql);
    if (fromVersion2) {
        makeVersion2(db);
        Schema::upgrade(db);
        const QByteArray upgraded = fileBytes(env.dbPath());
        Schema::upgrade(db);
        QCOMPARE(fileBytes(env.dbPath()), upgraded);
    }
    QCOMPARE(db.userVersion(), Schema::CurrentVersion);
    // The ALTER TABLE of an upgrade rewrites the table's statement; its columns must match.
    QCOMPARE(column(db, QStringLiteral("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                                       "coalesce(dflt_value, '~') FROM pragma_table_info('ProgInfo')")),
             QStringList({"ProdSelect INTEGER 0 ~", "progversion TEXT 0 ~", "CatalogueStamp INTEGER 1 0"}));
    QCOMPARE(column(db, kSchemaSql).filter(QStringLiteral("trigger ")), created.filter(QStringLiteral("trigger ")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT progversion FROM ProgInfo")).toString(), QStringLiteral("1.0.0"));

    qint64 last = db.scalar(QStringLiteral("SELECT CatalogueStamp FROM ProgInfo")).toLongLong();
    // Runs the statement and reads the stamp. std::exchange stores the new stamp in last and
    // returns the old one, so the lambda returns true only when the stamp changed.
    const auto moves = [&](const QString& sql) {
        db.exec(sql);
        const qint64 stamp = db.scalar(QStringLiteral("SELECT CatalogueStamp FROM ProgInfo")).toLongLong();
        return std::exchange(last, stamp) != stamp;
    };
    QVERIFY(moves(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES ('A')")));
    // Every column, so that a column added later and left out of the trigger is caught.
    for (const QString& name : column(db, QStringLiteral("SELECT name FROM pragma_table_info('Vitamins')"))) {
        // Vitfold is the name folded for searching, written with Vit, which moves the stamp.
        const bool workColumn =
            name == QLatin1String("TmpCount") || name == QLatin1String("TmpCountS") || name == QLatin1String("Vitfold");
        // Each column is set to its own value, which still counts as an UPDATE of that column.
        // TmpCount, TmpCountS and Vitfold must leave the stamp alone and every other column must
        // move it, so the update triggers have to tell these columns apart. On failure QVERIFY2
        // names the column.
        QVERIFY2(moves(QStringLiteral("UPDATE Vitamins SET %1 = %1").arg(name)) != workColumn, qPrintable(name));
    }
    QVERIFY(moves(QStringLiteral("INSERT INTO Protocols (ProtocolName) VALUES ('P')")));
    QVERIFY(moves(QStringLiteral("UPDATE Protocols SET AlertText = 'x'")));
    QVERIFY(moves(QStringLiteral("DELETE FROM Protocols")));
    QVERIFY(moves(QStringLiteral("DELETE FROM Vitamins")));
}

// Every file but the last is a real SQLite file, or an empty one, that is not a database of this
// program. The rows include one with a table named Groups, one with the current version number,
// and one with a bare ptdata. The setup entry pellora is a marker for Schema::create, not SQL.
void TestSchema::onlyAPelloraFileIsAccepted_data() {
    QTest::addColumn<QStringList>("setup"); // statements that make the file
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty file") << QStringList{} << false;
    QTest::newRow("SQLite file without tables") << QStringList{"CREATE TABLE t (x)", "DROP TABLE t"} << false;
    QTest::newRow("unrelated tables") << QStringList{"CREATE TABLE recipes (name TEXT)",
                                                     "INSERT INTO recipes VALUES ('bread')",
                                                     "CREATE TABLE Groups (groupname TEXT)",
                                                     "INSERT INTO Groups VALUES ('bakers')"}
                                      << false;
    QTest::newRow("unrelated tables, current version number")
        << QStringList{"CREATE TABLE recipes (name TEXT)",
                       QStringLiteral("PRAGMA user_version=%1").arg(Schema::CurrentVersion)}
        << false;
    QTest::newRow("unrelated tables in WAL mode")
        << QStringList{"PRAGMA journal_mode=WAL", "CREATE TABLE recipes (name TEXT)"} << false;
    QTest::newRow("only a patient table")
        << QStringList{"CREATE TABLE ptdata (ptsysid INTEGER PRIMARY KEY, ptname TEXT)",
                       "INSERT INTO ptdata VALUES (1, 'Ann')"}
        << false;
    QTest::newRow("Pellora database") << QStringList{"pellora"} << true;
}

// A refused file must raise CannotOpenDatabase with the exact message. The connection must end up
// closed, the file unchanged byte for byte, and no journal or WAL side file left in the folder.
void TestSchema::onlyAPelloraFileIsAccepted() {
    QFETCH(QStringList, setup);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qn.mdb"));
    {
        // The block ends maker's life before the file's bytes and the folder listing are recorded.
        Database maker;
        maker.create(path);
        for (const QString& statement : setup) {
            // The marker builds a complete current schema in place of running a statement.
            if (statement == QLatin1String("pellora"))
                Schema::create(maker);
            else
                maker.exec(statement);
        }
    }
    const QByteArray before = fileBytes(path);
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    Database db;
    try {
        db.open(path);
        Schema::upgrade(db);
        QVERIFY2(accepted, "a file that is not a Pellora database was accepted");
        QVERIFY(db.isOpen());
        QCOMPARE(db.userVersion(), Schema::CurrentVersion);
    } catch (const AppError& e) {
        QVERIFY2(!accepted, qPrintable(e.description()));
        QCOMPARE(e.number(), ErrorNumber::CannotOpenDatabase);
        QCOMPARE(e.description(), QStringLiteral("The file '%1' is not a Pellora database.").arg(path));
        QVERIFY(!db.isOpen());
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
}

// Each entry is a column's name and declared type, listed in table order.
void TestSchema::surveyAndScheduleColumns_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns"); // name and declared type, in order
    QTest::newRow("Survey") << "Survey"
                            << QStringList{"Sur_ID INTEGER", "PT_ID INTEGER",     "Surv_Dat TEXT",   "Surv_Ans TEXT",
                                           "qmaj1 TEXT",     "qmaj2 TEXT",        "qmaj3 TEXT",      "qmaj4 TEXT",
                                           "qmaj5 TEXT",     "ForReview INTEGER", "Display INTEGER", "qprot1 TEXT",
                                           "qprot2 TEXT",    "qprot3 TEXT",       "qprot4 TEXT",     "qprot5 TEXT"};
    QTest::newRow("SupSch") << "SupSch"
                            << QStringList{"ID INTEGER",
                                           "PatID INTEGER",
                                           "SurID INTEGER",
                                           "Supplement TEXT",
                                           "VitInfo TEXT",
                                           "BotCount INTEGER",
                                           "Numperday INTEGER",
                                           "Timesperday INTEGER",
                                           "Instructions TEXT",
                                           "expdate TEXT",
                                           "Tabsheet TEXT",
                                           "UA TEXT",
                                           "BF TEXT",
                                           "TenAM TEXT",
                                           "Lunch TEXT",
                                           "ThreePM TEXT",
                                           "Supper TEXT",
                                           "SevenPM TEXT",
                                           "BS TEXT"};
}

void TestSchema::surveyAndScheduleColumns() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    TestEnv env;
    // Names compare exactly: the program reads fields by name.
    QCOMPARE(column(env.db, QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('%1')").arg(table)),
             columns);
}

// The stored text is fixed-width and zero-padded, so comparing the strings orders them by time. A
// round trip gives back the same QDateTime. An invalid QDateTime maps to a fixed text with a zero
// time, and a date without a time reads back as the start of that day.
void TestSchema::dateTextSortsAsTime() {
    const QDateTime a(QDate(2026, 9, 1), QTime(9, 5, 0));
    const QDateTime b(QDate(2026, 10, 1), QTime(8, 0, 0));
    QCOMPARE(DateText::toDb(a), QStringLiteral("2026-09-01 09:05:00"));
    QVERIFY(DateText::toDb(a) < DateText::toDb(b));
    QCOMPARE(DateText::fromDb(DateText::toDb(a)), a);
    QCOMPARE(DateText::toDb(QDateTime()), QStringLiteral("1899-12-30 00:00:00"));
    QCOMPARE(DateText::fromDb(QStringLiteral("2026-09-01")), QDate(2026, 9, 1).startOfDay());
}

// Valid means bars at both ends and whole numbers between single bars, each from 1 to max: with
// max 224, |21|25| passes while |0| and |225| fail. A missing closing bar, an empty entry, a space
// or an empty string also fail. The one row where 0 is allowed is |0| with max 0.
void TestSchema::pipeLists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("valid");
    QTest::newRow("two questions") << "|21|25|" << 224 << true;
    QTest::newRow("loose product") << "|0|" << 0 << true;
    QTest::newRow("question 0") << "|0|" << 224 << false;
    QTest::newRow("question 225") << "|225|" << 224 << false;
    QTest::newRow("no closing bar") << "|21|25" << 224 << false;
    QTest::newRow("empty entry") << "|21||25|" << 224 << false;
    QTest::newRow("spaces") << "| 21|" << 224 << false;
    QTest::newRow("empty") << "" << 224 << false;
}

void TestSchema::pipeLists() {
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(bool, valid);
    QCOMPARE(CatalogueSource::isPipeList(text, max), valid);
}

// Each message must point at the fault. Records are counted from 1, and a misspelt field is
// reported as unknown rather than ignored. AnswerLink's 300 falls outside the pipe-list range, and
// broken JSON is reported by file name.
void TestSchema::catalogueSourceNamesTheFault_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("typo in a field") << QByteArray(R"({"Vitamins":[{"Vit":"A"},{"Vit":"B","VitDsc":"x"}]})")
                                     << "record 2, field VitDsc: unknown field";
    QTest::newRow("bad pipe list") << QByteArray(R"({"Vitamins":[{"Vit":"A","AnswerLink":"|1|300|"}]})")
                                   << "record 1, field AnswerLink";
    QTest::newRow("text for a number") << QByteArray(R"({"Vitamins":[{"Vit":"A","SupType":"one"}]})")
                                       << "field SupType: expected a whole number";
    QTest::newRow("no name") << QByteArray(R"({"Vitamins":[{"VitDesc":"A"}]})") << "field Vit: a name is required";
    QTest::newRow("broken json") << QByteArray(R"({"Vitamins":[)") << "vitamins.json";
}

// The source is written into the env folder. The import must throw, and the Vitamins table must
// still be empty, so a faulty file adds no records.
void TestSchema::catalogueSourceNamesTheFault() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    TestEnv env;
    const QString file = QDir(env.folder()).filePath(QStringLiteral("vitamins.json"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(json);
    f.close();
    try {
        CatalogueSource::importVitamins(env.db, file);
        QFAIL("a faulty source was accepted");
    } catch (const AppError& e) {
        QVERIFY2(e.description().contains(message), qPrintable(e.description()));
    }
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt(), 0);
}

// The shipped database in the built program folder must have the same tables and schema text as a
// new one. It must hold one ProgInfo row carrying PELLORA_VERSION, at least six products for each
// SupType 0 and 1, and at least three protocols. It must have no patients and no product flagged
// as changed.
void TestSchema::deliveredDatabaseHoldsCatalogue() {
    Database db;
    db.open(QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb")));
    QStringList expected = kTables;
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(tablesOf(db), expected);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ProgInfo")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT ProdSelect FROM ProgInfo")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT progversion FROM ProgInfo")).toString(), QStringLiteral(PELLORA_VERSION));
    for (int line : {0, 1})
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins WHERE SupType = ?"), {line}).toInt() >= 6);
    QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Protocols")).toInt() >= 3);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins WHERE HasChanged <> 0")).toInt(), 0);
    // The same layout as a new database, catalogue stamp and triggers included.
    QCOMPARE(db.userVersion(), Schema::CurrentVersion);
    TestEnv fresh;
    QCOMPARE(column(db, kSchemaSql), column(fresh.db, kSchemaSql));
}

// The limits file holds one nutrient per line, as key, caption, unit and limit separated by bars.
// A # line is a comment, and line numbers count from 1 in the file. Product names must match Vit
// exactly, so zinc one is unknown. A nutrient with no limit line, selenium_ug here, is still
// accepted.
void TestSchema::nutrientSourcesNameTheFault_data() {
    QTest::addColumn<QByteArray>("nutrients");
    QTest::addColumn<QByteArray>("limits");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QByteArray limits("# source\nzinc_mg|Zinc|mg|40\n");
    QTest::newRow("accepted") << QByteArray(R"({"Nutrients":{"Zinc One":{"zinc_mg":30,"selenium_ug":12.5}}})") << limits
                              << QString();
    QTest::newRow("unknown product") << QByteArray(R"({"Nutrients":{"Zinc Uno":{"zinc_mg":30}}})") << limits
                                     << R"(nutrients.json: unknown product "Zinc Uno")";
    QTest::newRow("a name spelt otherwise") << QByteArray(R"({"Nutrients":{"zinc one":{"zinc_mg":30}}})") << limits
                                            << R"(nutrients.json: unknown product "zinc one")";
    QTest::newRow("unknown nutrient") << QByteArray(R"({"Nutrients":{"Zinc One":{"zinc":30}}})") << limits
                                      << R"(nutrients.json: product "Zinc One": unknown nutrient "zinc")";
    QTest::newRow("negative amount") << QByteArray(R"({"Nutrients":{"Zinc One":{"zinc_mg":-1}}})") << limits
                                     << "expected an amount of 0 or more";
    QTest::newRow("unknown limit") << QByteArray(R"({"Nutrients":{}})")
                                   << QByteArray("zinc_mg|Zinc|mg|40\nzink_mg|Zinc|mg|40")
                                   << R"(nutrient-limits.txt: line 2: unknown nutrient "zink_mg")";
    QTest::newRow("limit without unit") << QByteArray(R"({"Nutrients":{}})") << QByteArray("zinc_mg|Zinc||40")
                                        << "nutrient-limits.txt: line 1: a caption, a unit and a limit";
}

// Writes all four source files and imports the folder. A row that expects a message must throw one
// containing it, and then the test returns. The accepted row checks the stored amounts and the
// limit, and that deleting a product removes its amounts.
void TestSchema::nutrientSourcesNameTheFault() {
    QFETCH(QByteArray, nutrients);
    QFETCH(QByteArray, limits);
    QFETCH(QString, message);
    TestEnv env;
    const QDir dir(env.folder());
    // Plain Herb has no nutrient entry, which must not be an error.
    const std::pair<const char*, QByteArray> files[] = {
        {"vitamins.json", R"({"Vitamins":[{"Vit":"Zinc One"},{"Vit":"Plain Herb"}]})"},
        {"protocols.json", R"({"Protocols":[]})"},
        {"nutrients.json", nutrients},
        {"nutrient-limits.txt", limits}};
    for (const auto& [name, content] : files) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    try {
        CatalogueSource::importFolder(env.db, env.folder());
        QVERIFY2(message.isEmpty(), "a faulty source was accepted");
    } catch (const AppError& e) {
        QVERIFY2(!message.isEmpty() && e.description().contains(message), qPrintable(e.description()));
        return;
    }
    QCOMPARE(column(env.db, QStringLiteral("SELECT Vit || ' ' || Nutrient || ' ' || Amount FROM VitNutrient "
                                           "JOIN Vitamins USING (VitID) ORDER BY Nutrient")),
             (QStringList{"Zinc One selenium_ug 12.5", "Zinc One zinc_mg 30.0"}));
    QCOMPARE(column(env.db, QStringLiteral("SELECT Caption || ' ' || Unit || ' ' || UpperLimit FROM NutrientLimit")),
             QStringList{"Zinc mg 40.0"});
    // A product taken out of the catalogue takes its amounts with it.
    env.db.exec(QStringLiteral("DELETE FROM Vitamins WHERE Vit = 'Zinc One'"));
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM VitNutrient")).toInt(), 0);
}

// Builds a main that runs the tests with a QCoreApplication and no GUI. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
