/*
 * Qt Test cases for DataUpdate's start-up work: importing a delivered catalogue (_update.mdb),
 * moving the clinic's data into a delivered layout (_qn.mdb), and recording the program version.
 * Each test builds a World. Its TestEnv holds the working qn.mdb, and its own temporary program
 * folder receives the delivered files. World::run closes env.db, calls StartDataUpdate and reopens
 * the file. Results are read back through the rows and dump helpers, the messages recorded in
 * env.messages, and the progress lines the recorder collects. Started with --migrate-child, the
 * same executable runs a migration in a child process, which killedMigrationLeavesAWholeDatabase
 * stops at a chosen MigrationStep.
 */
#include "core/Files.h"
#include "core/Services.h"
#include "data/Backup.h"
#include "data/DataUpdate.h"
#include "data/Schema.h"
#include "support/PatientFixture.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>

using namespace DataUpdate;
using namespace PatientFixture;

namespace {

// kOld is the version recorded before an update, and kNew is the one passed to StartDataUpdate. A
// World starts at kOld, and run defaults to kNew.
const QString kOld = QStringLiteral("1.0.0");
const QString kNew = QStringLiteral("2.0.0");

// These are the exact question texts. importCatalogue expects asked() to return them in this
// order, supplements first.
const QString kAskVitamins =
    QStringLiteral("Would you like to overwrite all Vitamin information?\nIf you have made any changes or additions "
                   "to the supplements, answering YES will discard these changes.\nAnswering NO will leave your "
                   "changes and add new information.");
const QString kAskProtocols =
    QStringLiteral("Would you like to overwrite all Protocol information?\nIf you have made any changes or additions "
                   "to the protocols, answering YES will discard these changes.\nAnswering NO will leave your "
                   "changes and add new information.");

// Every row of a table as text, in key order: what "the same data" means here.
QStringList rows(Database& db, const QString& sql) {
    // Each row becomes its fields joined by |, with NULL written as <null> so that a NULL and an
    // empty string differ. Rows keep the order the query gives.
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        QStringList fields;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            fields << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
        out << fields.join(u'|');
    }
    return out;
}

// Reads through a fresh connection opened on the file, not through env.db.
QStringList rowsIn(const QString& file, const QString& sql) {
    Database db;
    db.open(file);
    return rows(db, sql);
}

// A file that cannot be opened yields an empty array, which never equals a real SHA-256 hash.
QByteArray hashOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A failed open records a test failure and returns from this helper only; the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A delivered catalogue: three supplements (ids 101-103) and two protocols (ids 51, 52).
void makeUpdateFile(const QString& path) {
    Database db;
    db.create(path);
    Schema::create(db);
    // One prepared insert serves all three supplements. Its fixed values give each row AnswerLinkS
    // '|5|', bottle sizes '|90|180|', and UA and Lunch set to '1'. importCatalogue reads these
    // back for Update One as "|5|||90|180||1|1".
    const QString vit = QStringLiteral(
        "INSERT INTO Vitamins (VitID, Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, NumberperDay, TabSheetName, "
        "HasChanged, SupType, SupBotQuans, DefBotQuan, UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS) "
        "VALUES (?, ?, ?, ?, '|5|', 1, 2, ?, ?, 0, '|90|180|', '90', '1', '0', '0', '1', '0', '0', '0', '0')");
    db.exec(vit, {101, QStringLiteral("Alpha Complex"), QStringLiteral("Delivered alpha"), QStringLiteral("|1|2|"),
                  QStringLiteral("AlphaComplex.pdf"), 0});
    // Beta Enzyme is delivered with a NULL HasChanged. importCatalogue expects no NULL flag after
    // the import.
    db.exec(vit, {102, QStringLiteral("Beta Enzyme"), QStringLiteral("Delivered beta"), QStringLiteral("|11|"),
                  QStringLiteral("BetaEnzyme.pdf"), QVariant()});
    db.exec(vit, {103, QStringLiteral("Update One"), QStringLiteral("New product"), QString(), QVariant(), 0});
    const QString prot = QStringLiteral(
        "INSERT INTO Protocols (ID, ProtocolName, ProtocolVits, Add_Comments, HasChanged) VALUES (?, ?, ?, ?, 0)");
    db.exec(prot, {51, QStringLiteral("Fatigue"), QStringLiteral("Alpha Complex"), QStringLiteral("Rest well")});
    db.exec(prot, {52, QStringLiteral("Headache"), QStringLiteral("Beta Enzyme"), QStringLiteral("Drink water")});
    // Amounts are keyed by the delivered ids 101 and 102, and the delivered limit is 40.
    // importCatalogue expects these to replace the local amounts and the local limit of 25.
    db.exec(QStringLiteral("INSERT INTO VitNutrient VALUES (101, 'zinc_mg', 30), (102, 'zinc_mg', 5)"));
    db.exec(QStringLiteral("INSERT INTO NutrientLimit VALUES ('zinc_mg', 'Zinc', 'mg', 40)"));
}

// In a fresh table these become ids 1 and 2. That is why importCatalogue edits the protocol with
// ID 2 to make Insomnia a local change.
void addProtocols(TestEnv& env) {
    const QString sql =
        QStringLiteral("INSERT INTO Protocols (ProtocolName, ProtocolVits, HasChanged) VALUES (?, ?, 0)");
    env.db.exec(sql, {QStringLiteral("Fatigue"), QStringLiteral("Old list")});
    env.db.exec(sql, {QStringLiteral("Insomnia"), QStringLiteral("Old list")});
}

// A world of one workstation: the test database as the data folder's qn.mdb, and a program
// folder of its own, since delivered files are deleted from it.
struct World {
    TestEnv env;
    QTemporaryDir program;
    QStringList progress;

    // The session's program folder points at this World's own temporary folder. The version starts
    // at kOld, so run sees a version change by default.
    World() {
        env.session->ProgramFolder = program.path();
        env.db.exec(QStringLiteral("UPDATE ProgInfo SET progversion = ?"), {kOld});
    }
    QString programFile(const QString& name) const { return QDir(program.path()).filePath(name); }
    QString dataFile(const QString& name) const { return QDir(env.folder()).filePath(name); }
    // Progress is built from three values in order: a show handler that records "show <flag>", a
    // message handler that records the text, and a third left default.
    Progress recorder() {
        return {[this](int flag) { progress << QStringLiteral("show %1").arg(flag); },
                [this](const QString& text) { progress << text; },
                {}};
    }
    // The test's connection is closed while StartDataUpdate works on the file and reopened on the
    // same path afterwards, so the checks read the file the update left.
    void run(const QString& version = kNew) {
        env.db.close();
        StartDataUpdate(*env.session, version, recorder());
        env.db.open(env.dbPath());
    }
    QString version() { return env.db.scalar(QStringLiteral("SELECT progversion FROM ProgInfo")).toString(); }
    // Any message whose kind starts with "ask" counts as a question, whatever answers it offers.
    QStringList asked() const {
        QStringList out;
        for (const auto& e : env.messages.entries)
            if (e.kind.startsWith(QLatin1String("ask")))
                out << e.text;
        return out;
    }
    QStringList shown() const {
        QStringList out;
        for (const auto& e : env.messages.entries)
            if (e.kind == QLatin1String("show"))
                out << e.text;
        return out;
    }
};

// Key-ordered views used to compare the catalogue and protocols before and after a run.
const QString kVitamins = QStringLiteral("SELECT VitID, Vit, VitDesc, HasChanged FROM Vitamins ORDER BY VitID");
const QString kProtocols =
    QStringLiteral("SELECT ID, ProtocolName, ProtocolVits, Add_Comments, HasChanged FROM Protocols ORDER BY ID");

// The clinic's data in every table the migration carries, with the columns the old list of
// copied columns left out (AnswerLinkS, bottle sizes, times of day, Display) filled in.
void fillClinic(TestEnv& env) {
    // Beta Enzyme is marked as changed, so the migration must carry a local edit as well as
    // unchanged rows.
    env.loadSmallCatalogue();
    env.db.exec(QStringLiteral("UPDATE Vitamins SET VitDesc = 'Our own', HasChanged = 1 WHERE Vit = 'Beta Enzyme'"));
    addProtocols(env);
    env.db.exec(QStringLiteral("INSERT INTO CoData (CoName, CoCity, CoPrac1) VALUES ('Clinic', 'Town', 'Dr A')"));
    const int ann = addPatient(env, QStringLiteral("Ann Smith"));
    const int bob = addPatient(env, QStringLiteral("Bob Jones"), QStringLiteral("(555) 010-2000"), 1, 3, 1);
    // A third patient is added and then deleted. Only two patients remain, but an id has been used
    // beyond them; migrationCarriesEveryRow expects the next patient to get id 4.
    const int gone = addPatient(env, QStringLiteral("Gone Patient"));
    env.db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = ?"), {gone});
    // s1 is Ann's survey with an answer string of 224 characters.
    const int s1 = addSurvey(env, ann, 0, QString(224, u'1'));
    addSurvey(env, bob, 1);
    env.db.exec(QStringLiteral("UPDATE Survey SET Display = 1, qmaj1 = 'Tired' WHERE Sur_ID = ?"), {s1});
    addSchedule(env, ann, s1, QStringLiteral("Alpha Complex"));
    env.db.exec(QStringLiteral("UPDATE SupSch SET UA = '2', BS = '1', expdate = '2026-07-01 12:00:00'"));
    env.db.exec(QStringLiteral("INSERT INTO Documents (artname, artdesc) VALUES ('Sleep', 'Sleeping well')"));
    env.db.exec(QStringLiteral("UPDATE ProgInfo SET ProdSelect = 2"));
    // Both safety rows belong to Bob. One has a NULL detail and one holds an apostrophe, so NULLs
    // and quotes must survive the copy.
    env.db.exec(QStringLiteral("INSERT INTO PtSafety (PatID, Item, Detail, AsOf) VALUES (?, 'anticoagulants', NULL, "
                               "'2026-01-05 00:00:00'), (?, 'other', 'St John''s wort', '2026-01-05 00:00:00')"),
                {bob, bob});
}

// The tables compared before and after a migration, each in key order. Index 1 is Vitamins, where
// the delivered layout adds a row of its own.
const QStringList kCarriedQueries = {
    QStringLiteral("SELECT * FROM CoData ORDER BY ID"),         QStringLiteral("SELECT * FROM Vitamins ORDER BY VitID"),
    QStringLiteral("SELECT * FROM Protocols ORDER BY ID"),      QStringLiteral("SELECT * FROM ptdata ORDER BY ptsysid"),
    QStringLiteral("SELECT * FROM SupSch ORDER BY ID"),         QStringLiteral("SELECT * FROM Survey ORDER BY Sur_ID"),
    QStringLiteral("SELECT * FROM Documents ORDER BY artname"), QStringLiteral("SELECT * FROM PtSafety ORDER BY ID"),
};

// Returns one list of row texts per query, in kCarriedQueries order.
QList<QStringList> dump(Database& db) {
    QList<QStringList> out;
    for (const QString& sql : kCarriedQueries)
        out << rows(db, sql);
    return out;
}

// A delivered layout: the schema, its ProgInfo row with the new version, a marker table, and
// catalogue rows of its own, one under a key the clinic's catalogue uses too.
void makeDeliveredDatabase(const QString& path, const QStringList& extra = {}) {
    Database db;
    db.create(path);
    Schema::create(db);
    // Here ProdSelect is 0, while the clinic's is 2. migrationCarriesEveryRow can therefore tell
    // that the clinic's ProgInfo row was carried.
    db.exec(QStringLiteral("INSERT INTO ProgInfo (ProdSelect, progversion) VALUES (0, ?)"), {kNew});
    // NewLayout exists only in this file. Finding it in the working file shows the delivered
    // layout took its place.
    db.exec(QStringLiteral("CREATE TABLE NewLayout (x INTEGER)"));
    // The clinic's catalogue also uses VitID 1. After migration the clinic's row keeps that key,
    // and of the delivered rows only 900 remains.
    db.exec(QStringLiteral("INSERT INTO Vitamins (VitID, Vit) VALUES (1, 'Shipped under a used key')"));
    db.exec(QStringLiteral("INSERT INTO Vitamins (VitID, Vit) VALUES (900, 'Shipped')"));
    // Extra statements, such as triggers, let a test make the new layout refuse or lose rows
    // during the copy.
    for (const QString& sql : extra)
        db.exec(sql);
}

// Child mode: runs the update and stops dead (killed by the parent) at one step.
int migrateChild(const QString& dataFolder, const QString& programFolder, int stopAt) {
    // The child builds its own Services from a settings file in the data folder and queues No for
    // both catalogue questions.
    Settings settings(QDir(dataFolder).filePath(QStringLiteral("child.conf")));
    RecordingMessages messages;
    messages.answers << Messages::Answer::No << Messages::Answer::No;
    Clock clock;
    Services s(settings, messages, clock);
    s.DataFolder = dataFolder;
    s.ProgramFolder = programFolder;
    // The last argument is called at each MigrationStep. At the chosen step the child prints
    // "reached" and flushes so the parent sees it at once. It then sleeps until it is killed,
    // leaving the files exactly as they were at that step.
    StartDataUpdate(s, kNew, {}, [stopAt](MigrationStep step) {
        if (int(step) != stopAt)
            return;
        std::printf("reached\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    });
    // Reached only if the chosen step never comes.
    return 0;
}

} // namespace

class TestDataUpdate : public QObject {
    Q_OBJECT
private slots:
    void versionCheck_data();
    void versionCheck();
    void importCatalogue_data();
    void importCatalogue();
    void badCatalogueIsRefused_data();
    void badCatalogueIsRefused();
    void migrationCarriesEveryRow();
    void failedMigrationLeavesTheDataAsItWas_data();
    void failedMigrationLeavesTheDataAsItWas();
    void killedMigrationLeavesAWholeDatabase_data();
    void killedMigrationLeavesAWholeDatabase();
    void migrationInProgressSurvivesAnotherStart();
    void anotherWorkstationWaits();
};

void TestDataUpdate::versionCheck_data() {
    // recorded is the version in ProgInfo before the run; a null QVariant stands for a file with
    // no version. delivered says whether both delivered files are placed.
    QTest::addColumn<QVariant>("recorded");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("same version: delivered files deleted, nothing imported") << QVariant(kNew) << true;
    QTest::newRow("new version, no delivered files: only the version") << QVariant(kOld) << false;
    QTest::newRow("a file from before the version was kept") << QVariant() << false;
}

// In every row the run must end with kNew recorded, the catalogue unchanged, no delivered file
// left, no qn.old, and no message or exit code. When the version already matches, the delivered
// files are deleted without being used.
void TestDataUpdate::versionCheck() {
    QFETCH(QVariant, recorded);
    QFETCH(bool, delivered);
    World w;
    w.env.loadSmallCatalogue();
    w.env.db.exec(QStringLiteral("UPDATE ProgInfo SET progversion = ?"), {recorded});
    if (delivered) {
        makeUpdateFile(w.programFile(QStringLiteral("_update.mdb")));
        makeDeliveredDatabase(w.programFile(QStringLiteral("_qn.mdb")));
    }
    const QStringList before = rows(w.env.db, kVitamins);

    w.run();

    QCOMPARE(w.version(), kNew);
    QCOMPARE(rows(w.env.db, kVitamins), before);
    QVERIFY(!QFile::exists(w.programFile(QStringLiteral("_update.mdb"))));
    QVERIFY(!QFile::exists(w.programFile(QStringLiteral("_qn.mdb"))));
    QVERIFY(!QFile::exists(w.dataFile(QStringLiteral("qn.old"))));
    QVERIFY(w.env.messages.entries.isEmpty());
    QVERIFY(w.env.exitCodes.isEmpty());
}

void TestDataUpdate::importCatalogue_data() {
    QTest::addColumn<bool>("overwriteVitamins");
    QTest::addColumn<bool>("overwriteProtocols");
    QTest::addColumn<bool>("localChanges");
    QTest::newRow("keep, nothing changed here: as delivered, new ids") << false << false << false;
    QTest::newRow("keep: local changes stay beside the delivered rows") << false << false << true;
    QTest::newRow("overwrite: delivered supplement ids, local changes gone") << true << true << true;
    QTest::newRow("supplements overwritten, protocols kept") << true << false << true;
}

void TestDataUpdate::importCatalogue() {
    QFETCH(bool, overwriteVitamins);
    QFETCH(bool, overwriteProtocols);
    QFETCH(bool, localChanges);
    World w;
    w.env.loadSmallCatalogue(); // ids 1-4
    addProtocols(w.env);        // ids 1-2
    if (localChanges) {
        w.env.db.exec(QStringLiteral("UPDATE Vitamins SET VitDesc = 'Our own', HasChanged = 1 WHERE VitID = 2"));
        w.env.db.exec(QStringLiteral("UPDATE Protocols SET ProtocolVits = 'Our list', HasChanged = 1 WHERE ID = 2"));
    }
    // A row with no flag at all counts as delivered.
    w.env.db.exec(QStringLiteral("UPDATE Vitamins SET HasChanged = NULL WHERE VitID = 4"));
    // Row 2 is captured after its edit, so the kept case can compare it field by field.
    const QStringList localVitamin = rows(w.env.db, QStringLiteral("SELECT * FROM Vitamins WHERE VitID = 2"));
    // Local amounts for ids 2 and 3 and a local limit of 25 show which amounts and limits survive
    // the import.
    w.env.db.exec(QStringLiteral("INSERT INTO VitNutrient VALUES (2, 'zinc_mg', 99), (3, 'zinc_mg', 7)"));
    w.env.db.exec(QStringLiteral("INSERT INTO NutrientLimit VALUES ('zinc_mg', 'Zinc', 'mg', 25)"));
    makeUpdateFile(w.programFile(QStringLiteral("_update.mdb")));
    // The answers are consumed in order: the supplements question first, the protocols question
    // second.
    w.env.messages.answers << (overwriteVitamins ? Messages::Answer::Yes : Messages::Answer::No)
                           << (overwriteProtocols ? Messages::Answer::Yes : Messages::Answer::No);

    w.run();

    QCOMPARE(w.asked(), (QStringList{kAskVitamins, kAskProtocols}));
    QVERIFY(w.shown().isEmpty());
    QCOMPARE(w.version(), kNew);
    QVERIFY(!QFile::exists(w.programFile(QStringLiteral("_update.mdb"))));
    QVERIFY(!QFile::exists(w.dataFile(QStringLiteral("_update.mdb"))));
    // No table whose name starts with _tmp may remain; ESCAPE makes the underscore literal.
    QCOMPARE(w.env.db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '\\_tmp%' ESCAPE '\\'"))
                 .toInt(),
             0);
    // Rows with a NULL flag, like VitID 4 above, must come out flagged.
    QCOMPARE(w.env.db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins WHERE HasChanged IS NULL")).toInt(), 0);

    const bool keepLocalVitamin = localChanges && !overwriteVitamins;
    // The delivered names are the only rows flagged 0 in every case. The local unflagged rows,
    // including VitID 4 with its NULL flag, do not survive.
    QStringList names = rowsIn(w.env.dbPath(), QStringLiteral("SELECT Vit FROM Vitamins WHERE HasChanged = 0 "
                                                              "ORDER BY Vit"));
    QCOMPARE(names, (QStringList{"Alpha Complex", "Beta Enzyme", "Update One"}));
    // Row 2 survives unchanged only when it was edited and the supplements were not overwritten;
    // otherwise no row has id 2.
    QCOMPARE(rows(w.env.db, QStringLiteral("SELECT * FROM Vitamins WHERE VitID = 2")),
             keepLocalVitamin ? localVitamin : QStringList());
    const QStringList deliveredIds =
        rows(w.env.db, QStringLiteral("SELECT VitID FROM Vitamins WHERE HasChanged = 0 ORDER BY VitID"));
    if (overwriteVitamins) {
        QCOMPARE(deliveredIds, (QStringList{"101", "102", "103"}));
    } else {
        // When kept, delivered rows get fresh ids above the local 1-4 and below their delivered
        // 101-103.
        for (const QString& id : deliveredIds)
            QVERIFY2(id.toInt() > 4 && id.toInt() < 101, qPrintable(id)); // new ids, never reused ones
    }
    // Every delivered column arrives, the secondary links too.
    QCOMPARE(rows(w.env.db, QStringLiteral("SELECT AnswerLinkS, SupBotQuans, UA, Lunch FROM Vitamins WHERE Vit = "
                                           "'Update One'")),
             QStringList{"|5|||90|180||1|1"});

    const bool keepLocalProtocol = localChanges && !overwriteProtocols;
    // The local Fatigue row gives way to the delivered one. A kept Insomnia row sorts first
    // because its ID 2 is lower than the ids the delivered rows receive.
    QStringList expected{"Fatigue|Alpha Complex|Rest well|0", "Headache|Beta Enzyme|Drink water|0"};
    if (keepLocalProtocol)
        expected.prepend(QStringLiteral("Insomnia|Our list|<null>|1"));
    QCOMPARE(rows(w.env.db, QStringLiteral("SELECT ProtocolName, ProtocolVits, Add_Comments, HasChanged FROM "
                                           "Protocols ORDER BY ID")),
             expected);
    // Unlike supplements on overwrite, protocols never take their delivered ids 51 and 52.
    QCOMPARE(w.env.db.scalar(QStringLiteral("SELECT count(*) FROM Protocols WHERE ID IN (51, 52)")).toInt(), 0);

    // The nutrient amounts come with the delivered products, found by name; a product changed
    // here keeps its own amounts. The limits are the delivered ones.
    QStringList amounts{"Alpha Complex|30|0", "Beta Enzyme|5|0"};
    if (keepLocalVitamin)
        amounts << QStringLiteral("Beta Enzyme|99|1");
    QCOMPARE(rows(w.env.db, QStringLiteral("SELECT Vit, Amount, HasChanged FROM VitNutrient JOIN Vitamins "
                                           "USING (VitID) ORDER BY Vit, HasChanged")),
             amounts);
    // The local limit of 25 is replaced by the delivered 40.
    QCOMPARE(rows(w.env.db, QStringLiteral("SELECT Nutrient, UpperLimit FROM NutrientLimit")),
             QStringList{"zinc_mg|40"});
}

void TestDataUpdate::badCatalogueIsRefused_data() {
    // spoil is a statement that damages one value or column of the delivered file, or is empty for
    // a file that is no database. named is text the refusal message must contain.
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<QString>("named");
    QTest::newRow("question list not well formed") << "UPDATE Vitamins SET AnswerLink = '|3|x|' WHERE VitID = 103"
                                                   << "\"Update One\"";
    QTest::newRow("question beyond the survey") << "UPDATE Vitamins SET AnswerLinkS = '|225|' WHERE VitID = 101"
                                                << "\"Alpha Complex\"";
    QTest::newRow("bottle sizes not a pipe list") << "UPDATE Vitamins SET SupBotQuans = '90|180' WHERE VitID = 102"
                                                  << "\"Beta Enzyme\"";
    QTest::newRow("tab sheet outside its folder")
        << "UPDATE Vitamins SET TabSheetName = '../../notes.pdf' WHERE VitID = 103"
        << "\"Update One\"";
    QTest::newRow("time of day not a number") << "UPDATE Vitamins SET BS = 'two' WHERE VitID = 101"
                                              << "\"Alpha Complex\"";
    QTest::newRow("supplement without a name") << "UPDATE Vitamins SET Vit = ' ' WHERE VitID = 102"
                                               << "VitID 102";
    QTest::newRow("protocol without a name") << "UPDATE Protocols SET ProtocolName = NULL WHERE ID = 52"
                                             << "protocol with ID 52";
    QTest::newRow("a required column missing") << "ALTER TABLE Protocols DROP COLUMN Add_Comments"
                                               << "Add_Comments";
    QTest::newRow("not a database") << ""
                                    << "damaged";
}

void TestDataUpdate::badCatalogueIsRefused() {
    QFETCH(QString, spoil);
    QFETCH(QString, named);
    World w;
    w.env.loadSmallCatalogue();
    addProtocols(w.env);
    const QString update = w.programFile(QStringLiteral("_update.mdb"));
    // An empty spoil stands for a file of plain text in place of the catalogue.
    if (spoil.isEmpty()) {
        writeFile(update, QByteArray("not a catalogue at all"));
    } else {
        makeUpdateFile(update);
        Database db;
        db.open(update);
        db.exec(spoil);
    }
    // Both tables are captured as row texts, so the refusal can be shown to leave every row as it
    // was.
    const QStringList vitamins = rows(w.env.db, QStringLiteral("SELECT * FROM Vitamins ORDER BY VitID"));
    const QStringList protocols = rows(w.env.db, QStringLiteral("SELECT * FROM Protocols ORDER BY ID"));

    w.run();

    // A refused file asks nothing and shows one message, which names the bad row or column and
    // says nothing was changed.
    QVERIFY(w.asked().isEmpty());
    QCOMPARE(w.shown().size(), 1);
    QVERIFY2(w.shown().first().contains(named), qPrintable(w.shown().first()));
    QVERIFY(w.shown().first().contains(QLatin1String("have not been changed")));
    QCOMPARE(rows(w.env.db, QStringLiteral("SELECT * FROM Vitamins ORDER BY VitID")), vitamins);
    QCOMPARE(rows(w.env.db, QStringLiteral("SELECT * FROM Protocols ORDER BY ID")), protocols);
    // A bad file is not tried again at every start.
    QVERIFY(!QFile::exists(w.dataFile(QStringLiteral("_update.mdb"))));
    // The new version is recorded even though the catalogue was refused.
    QCOMPARE(w.version(), kNew);
}

void TestDataUpdate::migrationCarriesEveryRow() {
    World w;
    fillClinic(w.env);
    const QList<QStringList> before = dump(w.env.db);
    // There is no _update.mdb here, so the run only migrates.
    makeDeliveredDatabase(w.programFile(QStringLiteral("_qn.mdb")));

    w.run();

    QVERIFY2(w.shown().isEmpty(), qPrintable(w.shown().join(u'\n')));
    // The delivered layout is now the working file.
    QCOMPARE(w.env.db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'NewLayout'")).toInt(), 1);
    QVERIFY(!QFile::exists(w.programFile(QStringLiteral("_qn.mdb"))));
    const QList<QStringList> after = dump(w.env.db);
    // Every table must match its earlier rows. In Vitamins, the delivered row 900 sorts last by
    // key and is taken off first; only its first two fields are checked.
    for (int i = 0; i < before.size(); ++i) {
        QStringList carried = after[i];
        if (i == 1) // the delivered row under a new key stays; the one under the clinic's key gave way
            QCOMPARE(carried.takeLast().section(u'|', 0, 1), QStringLiteral("900|Shipped"));
        QCOMPARE(carried, before[i]);
    }
    // ProdSelect 2 is the clinic's value, not the delivered 0.
    QCOMPARE(w.env.db.scalar(QStringLiteral("SELECT ProdSelect FROM ProgInfo")).toInt(), 2);
    QCOMPARE(w.version(), kNew);
    // The id of a deleted patient is not given out again.
    QCOMPARE(addPatient(w.env, QStringLiteral("New Patient")), 4);
    // The old file is kept as it was.
    {
        Database old;
        old.open(w.dataFile(QStringLiteral("qn.old")));
        QCOMPARE(dump(old), before);
    }
    // Table progress lines appear in copy order. Documents is compared in kCarriedQueries but gets
    // no such line.
    QStringList tables;
    for (const QString& line : w.progress)
        if (line.startsWith(QLatin1String("Updating Table")))
            tables << line;
    QCOMPARE(tables, (QStringList{"Updating Table [CoData]", "Updating Table [Vitamins]", "Updating Table [Protocols]",
                                  "Updating Table [PTData]", "Updating Table [SupSch]", "Updating Table [Survey]",
                                  "Updating Table [PtSafety]"}));
    // The run ends by passing flag 0 to the show handler.
    QCOMPARE(w.progress.last(), QStringLiteral("show 0"));
}

void TestDataUpdate::failedMigrationLeavesTheDataAsItWas_data() {
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<bool>("garbage");
    // garbage writes 4096 bytes of 'x' in place of the delivered file. The other rows add a
    // trigger to a real delivered layout.
    QTest::newRow("delivered file is no database") << QStringList() << true;
    // The trigger aborts the insert of any ptdata row with ptSex 1, so copying that row fails.
    QTest::newRow("a row the new layout refuses")
        << QStringList{"CREATE TRIGGER no_men BEFORE INSERT ON ptdata WHEN NEW.ptSex = 1 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"}
        << false;
    // The trigger deletes each survey row as soon as it is inserted. Each insert succeeds, but the
    // copy ends with fewer rows.
    QTest::newRow("a copy that loses rows")
        << QStringList{"CREATE TRIGGER lose AFTER INSERT ON Survey BEGIN DELETE FROM Survey WHERE Sur_ID = "
                       "NEW.Sur_ID; END"}
        << false;
}

void TestDataUpdate::failedMigrationLeavesTheDataAsItWas() {
    QFETCH(QStringList, layout);
    QFETCH(bool, garbage);
    World w;
    fillClinic(w.env);
    const QString delivered = w.programFile(QStringLiteral("_qn.mdb"));
    if (garbage)
        writeFile(delivered, QByteArray(4096, 'x'));
    else
        makeDeliveredDatabase(delivered, layout);
    // A catalogue is also waiting, yet no question may be asked: the failed migration ends the run
    // before any import.
    makeUpdateFile(w.programFile(QStringLiteral("_update.mdb")));
    w.env.db.close();
    // The hash is taken with env.db closed, so any change at all to the working file shows up.
    const QByteArray before = hashOf(w.env.dbPath());

    // StartDataUpdate is called directly instead of run, so env.db stays closed for the hash check
    // that follows.
    StartDataUpdate(*w.env.session, kNew, w.recorder());

    QCOMPARE(hashOf(w.env.dbPath()), before);
    QVERIFY(!QFile::exists(w.dataFile(QStringLiteral("qn.old"))));
    QCOMPARE(w.shown().size(), 1);
    QVERIFY2(w.shown().first().contains(QLatin1String("Your data has not been changed")),
             qPrintable(w.shown().first()));
    QVERIFY(w.asked().isEmpty());
    QVERIFY(w.env.exitCodes.isEmpty());
    // Everything stays for the next start to try again.
    QVERIFY(QFile::exists(delivered));
    QVERIFY(QFile::exists(w.programFile(QStringLiteral("_update.mdb"))));
    QCOMPARE(rowsIn(w.env.dbPath(), QStringLiteral("SELECT progversion FROM ProgInfo")), QStringList{kOld});
    // No file whose name contains .qn.mdb. may be left in the data folder, hidden ones included.
    const QStringList leftovers =
        QDir(w.env.folder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".qn.mdb."));
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(u' ')));
}

void TestDataUpdate::killedMigrationLeavesAWholeDatabase_data() {
    // The steps follow the order of the migration; only from Replaced on is the new layout in
    // place.
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("while copying the tables") << int(MigrationStep::Copying) << false;
    QTest::newRow("copy checked, old file not yet kept") << int(MigrationStep::Checked) << false;
    QTest::newRow("old file kept, new one not yet in place") << int(MigrationStep::KeptOld) << false;
    QTest::newRow("new file just in place") << int(MigrationStep::Replaced) << true;
}

void TestDataUpdate::killedMigrationLeavesAWholeDatabase() {
    QFETCH(int, step);
    QFETCH(bool, replaced);
    World w;
    fillClinic(w.env);
    const QList<QStringList> before = dump(w.env.db);
    makeDeliveredDatabase(w.programFile(QStringLiteral("_qn.mdb")));
    w.env.db.close();

    // Merged channels let the parent read the child's "reached" line from a single stream.
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--migrate-child"), w.env.folder(), w.program.path(), QString::number(step)});
    // The guard kills the child even when a check below returns early, so no child outlives the
    // test.
    const auto killChild = qScopeGuard([&] {
        child.kill();
        child.waitForFinished();
    });
    QVERIFY(child.waitForStarted());
    QByteArray output;
    // Reads until "reached" appears, the child stops running, or 20 seconds pass without output.
    while (!output.contains("reached") && child.state() == QProcess::Running && child.waitForReadyRead(20000))
        output += child.readAll();
    QVERIFY2(output.contains("reached"), output.constData());
    child.kill();
    QVERIFY(child.waitForFinished());
    // CrashExit confirms the child was killed rather than returning normally.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // Whole, with all its data, in the old layout or the new one.
    QCOMPARE(Backup::checkDatabaseFile(w.env.dbPath()), Backup::FileCheck::Ok);
    {
        Database db;
        db.open(w.env.dbPath());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'NewLayout'")).toInt(),
                 replaced ? 1 : 0);
        QList<QStringList> now = dump(db);
        // After Replaced, the Vitamins dump has the delivered row 900 last; removing it leaves the
        // clinic's rows.
        if (replaced)
            now[1].removeLast(); // the delivered product under a key of its own
        QCOMPARE(now, before);
        // The version stays kOld at every step, so the next start still sees a version change.
        QCOMPARE(db.scalar(QStringLiteral("SELECT progversion FROM ProgInfo")).toString(), kOld);
    }

    // The next start finishes the work.
    w.run();
    QCOMPARE(w.version(), kNew);
    QList<QStringList> now = dump(w.env.db);
    now[1].removeLast();
    QCOMPARE(now, before);
}

// Another workstation's start removes the side files of killed processes; the copy a running
// migration is making must not look like one.
void TestDataUpdate::migrationInProgressSurvivesAnotherStart() {
    World w;
    fillClinic(w.env);
    const QList<QStringList> before = dump(w.env.db);
    makeDeliveredDatabase(w.programFile(QStringLiteral("_qn.mdb")));
    w.env.db.close();
    // -1 means the cleanup has not run yet, so it runs exactly once, at the first Copying step.
    int removed = -1;
    // MigrateDatabase is called directly with an empty Progress. Its step callback runs the other
    // workstation's cleanup in the middle of the copy.
    const bool migrated = MigrateDatabase(*w.env.session, {}, [&](MigrationStep step) {
        if (step == MigrationStep::Copying && removed < 0)
            removed = Files::removeStaleSideFiles(w.env.folder());
    });
    // Zero files removed: the copy in progress was not taken for a stale side file.
    QCOMPARE(removed, 0);
    QVERIFY(migrated);
    QVERIFY(w.shown().isEmpty());
    w.env.db.open(w.env.dbPath());
    QList<QStringList> now = dump(w.env.db);
    now[1].removeLast(); // the delivered product under a key of its own
    QCOMPARE(now, before);
}

void TestDataUpdate::anotherWorkstationWaits() {
    World w;
    w.env.loadSmallCatalogue();
    const QStringList catalogue = rows(w.env.db, kVitamins);
    makeUpdateFile(w.programFile(QStringLiteral("_update.mdb")));
    // A second UpdateLock on the same data folder acts as another workstation that is already
    // updating.
    UpdateLock other(w.env.folder());
    QVERIFY(other.tryAcquire());
    // The other workstation finishes its update once this one is seen waiting.
    Progress progress = w.recorder();
    // The recorder's message handler is kept and wrapped, so each message is still recorded.
    const auto recordMessage = progress.message;
    progress.message = [&](const QString& text) {
        recordMessage(text);
        if (text == WaitMessage)
            QTimer::singleShot(0, [&] {
                w.env.db.exec(QStringLiteral("UPDATE ProgInfo SET progversion = ?"), {kNew});
                other.release();
            });
    };
    StartDataUpdate(*w.env.session, kNew, progress);

    // The first two progress entries are the show handler with flag 1, then the wait message.
    QCOMPARE(w.progress.mid(0, 2), (QStringList{QStringLiteral("show 1"), WaitMessage}));
    QCOMPARE(w.progress.last(), QStringLiteral("show 0"));
    // Found the work done: nothing asked, nothing imported, the delivered file sent away.
    QVERIFY(w.env.messages.entries.isEmpty());
    QCOMPARE(rows(w.env.db, kVitamins), catalogue);
    QVERIFY(!QFile::exists(w.programFile(QStringLiteral("_update.mdb"))));
}

// The same binary serves as the child process. With exactly four arguments after the program name,
// the first being --migrate-child, it runs migrateChild instead of the tests.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--migrate-child") == 0)
        return migrateChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    TestDataUpdate test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dataupdate.moc"
