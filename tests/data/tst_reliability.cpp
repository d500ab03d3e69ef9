/*
 * Checks that patient data files stay private under a permissive umask, that a backup restore
 * refuses files whose schema differs from the program's own but accepts WAL-mode and older-version
 * backups, that leftover temporary copies are removed while live side files stay, that write
 * failures produce specific messages, and that name searches fold case across languages. The
 * anonymous-namespace helpers read permission bits and whole file contents, list files nobody
 * expected in a folder, and build a backup from a TestEnv database before altering it with SQL.
 * Each test makes its own TestEnv or temporary folder. Restore tests queue answers and file picks
 * in env.messages before calling Backup::RestoreData, so no prompt waits for a user.
 */
#include "app/Main.h"
#include "app/Startup.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Settings.h"
#include "data/Backup.h"
#include "data/Schema.h"
#include "data/SearchText.h"
#include "patients/Patients.h"
#include "protocols/ProtocolSearch.h"
#include "supplements/CatalogueRows.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Returns only the nine permission bits, so a folder chmodded to 02775 reads as 0775 because the
// setgid bit is masked off. Returns -1 when stat fails. The path goes through QFile::encodeName so
// non-ASCII paths reach stat in the file system's encoding.
int modeOf(const QString& path) {
    // Zero-initialised, so nothing is left undefined if the stat call fails.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// The umask a careless session starts with: everything readable by everyone.
class OpenUmask {
public:
    // umask returns the previous mask, and the destructor puts it back. Under 022 a file created
    // with mode 0666 comes out 0644 and a folder comes out 0755, so every 0600 or 0700 the tests
    // expect has to be set by the program itself.
    OpenUmask() : m_old(::umask(022)) {}
    ~OpenUmask() { ::umask(m_old); }
    // Copying is deleted so the saved mask is restored exactly once, by the object that changed
    // it.
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;

private:
    mode_t m_old;
};

// A file that cannot be opened gives an empty array, so a missing file and an empty file compare
// equal.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything in a folder but the files a user (or the test environment) made there.
QStringList strayFiles(const QString& folder, const QStringList& own) {
    // Hidden and System are included so dot-files such as SQLite journals and temporary copies
    // count as strays. Only the file names of plain files are returned; subfolders are not listed.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : own)
        names.removeAll(name);
    return names;
}

// The files a TestEnv folder holds of its own, the database and the settings file. strayFiles
// treats anything else there as left behind.
const QStringList kEnvFiles{QStringLiteral("qn.mdb"), QStringLiteral("Pellora.conf")};

// A backup of env's database, changed by statements run on it afterwards.
QString backupWith(TestEnv& env, const QString& folder, const QStringList& statements) {
    // The marker row goes in before the copy, and the live table is then reset to a single 'Live'
    // row. After a restore, ptdata therefore shows which file won: 'Backed Up' alone means the
    // backup replaced the live data.
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Backed Up')"));
    const QString file = QDir(folder).filePath(QStringLiteral("offered.dbk"));
    Backup::copyLiveDatabase(env.dbPath(), file);
    env.db.exec(QStringLiteral("DELETE FROM ptdata"));
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Live')"));
    // A separate connection on the copied file, so the statements change only the offered backup
    // and never the live database.
    Database db;
    db.open(file);
    for (const QString& sql : statements)
        db.exec(sql);
    return file;
}

} // namespace

// Each private slot is one QtTest test function. A slot ending in _data supplies the rows for the
// test of the same name, which reads them with QFETCH.
class TestReliability : public QObject {
    Q_OBJECT
private slots:
    void patientDataIsPrivateWhateverTheUmask();
    void restoreRefusesForeignShapes_data();
    void restoreRefusesForeignShapes();
    void restoreTakesOlderAndWalBackups_data();
    void restoreTakesOlderAndWalBackups();
    void staleSideFilesGoLiveOnesStay();
    void writeFailuresSayWhatHappened();
    void nameSearchesFoldCaseInEveryLanguage_data();
    void nameSearchesFoldCaseInEveryLanguage();
    void olderFileGetsFoldedNamesOnUpgrade();
};

// The umask guard lives for the whole test, so every file and folder below is created under 022.
// The test covers the delivered folder and database, tightening an existing 0644 file, the SQLite
// journal, a backup copy, a staged restore, the settings file, and a group-shared folder.
void TestReliability::patientDataIsPrivateWhateverTheUmask() {
    const OpenUmask umask;
    QTemporaryDir root;
    const QString dataFolder = root.filePath(QStringLiteral("data/Pellora"));
    QVERIFY(Startup::provideDeliveredDatabase(builtProgramFolder(), dataFolder));
    const QString database = QDir(dataFolder).filePath(QStringLiteral("qn.mdb"));
    QCOMPARE(modeOf(dataFolder), 0700);
    QCOMPARE(modeOf(database), 0600);

    // A database an older version left open to everyone is closed at the next start...
    ::chmod(QFile::encodeName(database).constData(), 0644);
    // makePrivate has to take the 0644 file down to 0600.
    QVERIFY(Files::makePrivate(database));
    QCOMPARE(modeOf(database), 0600);
    // ...and SQLite gives its journal the database's mode.
    {
        Database db;
        db.open(database);
        // The rollback journal exists only while a write transaction is open, so its mode is
        // checked before the commit.
        db.begin(true);
        db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Ann Baker')"));
        QCOMPARE(modeOf(database + QStringLiteral("-journal")), 0600);
        db.commit();
    }

    const QString backup = root.filePath(QStringLiteral("backup.dbk"));
    Backup::copyLiveDatabase(database, backup);
    QCOMPARE(modeOf(backup), 0600);
    // The staged copy is removed once its mode is checked, so it does not stay in the temporary
    // folder.
    const QString staged = Backup::stageRestore(backup, database);
    QCOMPARE(modeOf(staged), 0600);
    QFile::remove(staged);

    const QString settingsFile = root.filePath(QStringLiteral("Pellora.conf"));
    {
        // The block ends the Settings object's life before the file's mode is read.
        Settings settings(settingsFile);
        settings.setText(QStringLiteral("Prefs"), QStringLiteral("Password"), QStringLiteral("hash"));
    }
    QCOMPARE(modeOf(settingsFile), 0600);

    // A folder the clinic shares with a group keeps the group's access; the world loses its own.
    const QString shared = root.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    const QString sharedFile = QDir(shared).filePath(QStringLiteral("qn.mdb"));
    QFile::copy(database, sharedFile);
    ::chmod(QFile::encodeName(shared).constData(), 02775);
    ::chmod(QFile::encodeName(sharedFile).constData(), 0664);
    // The group keeps its access and the world loses all of it. 0664 becomes 0660, and the
    // folder's 02775 reads back as 0770 through modeOf, which cannot show whether setgid survived.
    QVERIFY(Files::makePrivate(shared));
    QVERIFY(Files::makePrivate(sharedFile));
    QCOMPARE(modeOf(shared), 0770);
    QCOMPARE(modeOf(sharedFile), 0660);
}

// Each row holds SQL that backupWith runs on the offered copy, turning it into a file whose schema
// differs from the program's in one way. The differences are a changed type, a missing or extra
// column, a foreign or rewritten trigger, a view, or a near-valid table with a missing key, a
// CHECK, a unique index or a new NOT NULL.
void TestReliability::restoreRefusesForeignShapes_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("column of another type")
        << QStringList{"DROP TABLE Documents", "CREATE TABLE Documents (artname INTEGER, artdesc TEXT)"};
    QTest::newRow("column missing") << QStringList{"DROP TABLE Documents",
                                                   "CREATE TABLE Documents (artname TEXT COLLATE NOCASE)"};
    QTest::newRow("column the program does not know")
        << QStringList{"ALTER TABLE ptdata ADD COLUMN secret TEXT NOT NULL DEFAULT 'x'"};
    QTest::newRow("foreign trigger") << QStringList{
        "CREATE TRIGGER wipe AFTER INSERT ON Survey BEGIN DELETE FROM ptdata; END"};
    QTest::newRow("our trigger's name, another body")
        << QStringList{"DROP TRIGGER Vitamins_stamp_insert",
                       "CREATE TRIGGER Vitamins_stamp_insert AFTER INSERT ON Vitamins BEGIN DELETE FROM ptdata; END"};
    QTest::newRow("view") << QStringList{"CREATE VIEW everyone AS SELECT * FROM ptdata"};
    // Near-valid: the right columns and types, but rows the program writes no longer fit.
    QTest::newRow("patients without their key")
        << QStringList{"PRAGMA foreign_keys=OFF",
                       "PRAGMA legacy_alter_table=ON",
                       "ALTER TABLE ptdata RENAME TO old_ptdata",
                       "CREATE TABLE ptdata (ptsysid INTEGER, ptid TEXT, ptname TEXT COLLATE NOCASE, ptphone TEXT, "
                       "ptSex INTEGER, ptAgeRef INTEGER, ptVegetarian INTEGER, ptnamefold TEXT)",
                       "INSERT INTO ptdata SELECT * FROM old_ptdata",
                       "DROP TABLE old_ptdata"};
    // As in the row before it, foreign keys off and legacy_alter_table on let ptdata be renamed,
    // rebuilt and refilled without SQLite rewriting other tables' references to old_ptdata. The
    // CHECK demanding more than 40 characters makes every ordinary phone number fail to insert.
    QTest::newRow("a CHECK on patients") << QStringList{
        "PRAGMA foreign_keys=OFF",
        "PRAGMA legacy_alter_table=ON",
        "ALTER TABLE ptdata RENAME TO old_ptdata",
        "CREATE TABLE ptdata (ptsysid INTEGER PRIMARY KEY AUTOINCREMENT, ptid TEXT, ptname TEXT COLLATE "
        "NOCASE, ptphone TEXT CHECK (length(ptphone) > 40), ptSex INTEGER, ptAgeRef INTEGER, "
        "ptVegetarian INTEGER, ptnamefold TEXT)",
        "INSERT INTO ptdata SELECT * FROM old_ptdata",
        "DROP TABLE old_ptdata"};
    // SQLite unique indexes treat NULLs as distinct, so only two patients with the same real phone
    // number would collide.
    QTest::newRow("a unique phone") << QStringList{"CREATE UNIQUE INDEX one_phone ON ptdata(ptphone)"};
    // The re-added ptid keeps its TEXT type but gains NOT NULL, and it moves to the end of the
    // column list.
    QTest::newRow("a NOT NULL nobody fills") << QStringList{
        "ALTER TABLE ptdata DROP COLUMN ptid", "ALTER TABLE ptdata ADD COLUMN ptid TEXT NOT NULL DEFAULT ''"};
}

// Every refusal must show the exact message, never call the shutdown callback, leave the live
// database byte for byte as it was, and leave no new file in either folder.
void TestReliability::restoreRefusesForeignShapes() {
    QFETCH(QStringList, statements);
    TestEnv env;
    QTemporaryDir offered;
    const QString file = backupWith(env, offered.path(), statements);
    const QByteArray before = fileBytes(env.dbPath());
    // Queued so the restore's confirmation and file choice are answered without a user.
    env.messages.answers << Messages::Answer::Yes;
    env.messages.filePicks << file;
    int shutDowns = 0;
    Backup::RestoreData(*env.session, [&] { ++shutDowns; });
    QCOMPARE(env.messages.lastText(),
             QStringLiteral("The file %1 is not a Pellora backup. Your data has not been changed.")
                 .arg(QDir::toNativeSeparators(file)));
    QCOMPARE(shutDowns, 0);
    // Comparing bytes rather than rows shows the refusal never wrote to the live file at all.
    QCOMPARE(fileBytes(env.dbPath()), before);
    QCOMPARE(strayFiles(env.folder(), kEnvFiles), QStringList());
    QCOMPARE(strayFiles(offered.path(), {QStringLiteral("offered.dbk")}), QStringList());
}

// Rows that must be accepted: a backup left in WAL mode, and backups whose schema matches an older
// version. Two of these rows also lower user_version to the version they stand for.
void TestReliability::restoreTakesOlderAndWalBackups_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("WAL mode") << QStringList{"PRAGMA journal_mode=WAL"};
    QTest::newRow("older version, before the catalogue stamp")
        << QStringList{"DROP TRIGGER Vitamins_stamp_insert",
                       "DROP TRIGGER Vitamins_stamp_update",
                       "DROP TRIGGER Vitamins_stamp_delete",
                       "DROP TRIGGER Protocols_stamp_insert",
                       "DROP TRIGGER Protocols_stamp_update",
                       "DROP TRIGGER Protocols_stamp_delete",
                       "ALTER TABLE ProgInfo DROP COLUMN CatalogueStamp"};
    QTest::newRow("older version, before the complaint protocols")
        << QStringList{"ALTER TABLE Survey DROP COLUMN qprot1", "ALTER TABLE Survey DROP COLUMN qprot2",
                       "ALTER TABLE Survey DROP COLUMN qprot3", "ALTER TABLE Survey DROP COLUMN qprot4",
                       "ALTER TABLE Survey DROP COLUMN qprot5", "PRAGMA user_version=6"};
    QTest::newRow("older version, before the safety profiles")
        << QStringList{"DROP TABLE PtSafety", "PRAGMA user_version=8"};
}

// Each accepted restore must end the program, report success, and leave a rollback-journal file
// holding only the backup's rows that the next upgrade can bring up to the current version.
void TestReliability::restoreTakesOlderAndWalBackups() {
    QFETCH(QStringList, statements);
    TestEnv env;
    QTemporaryDir offered;
    const QString file = backupWith(env, offered.path(), statements);
    // Byte 18 of an SQLite header is the write format version: 2 for WAL, 1 for a rollback
    // journal. The check confirms the WAL row really made a WAL file.
    if (statements.first().contains(QLatin1String("WAL")))
        QCOMPARE(int(fileBytes(file).at(18)), 2); // the fixture is what it claims
    env.messages.answers << Messages::Answer::Yes;
    env.messages.filePicks << file;
    // A stub that reports success, so the restart after a restore launches no real process.
    env.session->startProgram = [](const QString&, const QStringList&) { return true; };
    // The callback calls Program::ShutDown, which the test expects to end by throwing
    // ProgramEnded. That exception leaves RestoreData and is caught here.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, Backup::RestoreData(*env.session, [&] { Program::ShutDown(*env.session); }));
    QCOMPARE(env.messages.lastText(), QStringLiteral("Pellora's data has been Restored successfully."));
    const QByteArray restored = fileBytes(env.dbPath());
    // Read and write versions are both 1, so the restored live file is back in rollback-journal
    // mode even when the backup was in WAL mode.
    QCOMPARE(int(restored.at(18)), 1);
    QCOMPARE(int(restored.at(19)), 1);
    QCOMPARE(strayFiles(env.folder(), kEnvFiles), QStringList());
    QCOMPARE(strayFiles(offered.path(), {QStringLiteral("offered.dbk")}), QStringList());
    Database db;
    db.open(env.dbPath());
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(ptname) FROM ptdata")).toString(),
             QStringLiteral("Backed Up"));
    // The next start brings the restored file up to date: the safety table is there again.
    Schema::upgrade(db);
    QCOMPARE(db.userVersion(), Schema::CurrentVersion);
    // This insert succeeds only if the upgrade recreated PtSafety with these columns, which
    // matters for the row that dropped it.
    db.exec(QStringLiteral("INSERT INTO PtSafety (PatID, Item, AsOf) SELECT ptsysid, 'statins', '' FROM ptdata"));
}

// The dead names are a dot, a database name and a six-character suffix, with or without -journal.
// The user's names differ from that pattern, for example .qn.mdb.toolong1 with eight characters
// after the last dot, and must survive.
void TestReliability::staleSideFilesGoLiveOnesStay() {
    QTemporaryDir data;
    const QDir dir(data.path());
    const QStringList userFiles{QStringLiteral("qn.mdb"), QStringLiteral(".notes"), QStringLiteral("qn.mdb.old"),
                                QStringLiteral(".qn.mdb.toolong1")};
    // What a process killed in a restore or a migration leaves: a copy and its journal.
    const QStringList dead{QStringLiteral(".qn.mdb.Ab3xYz"), QStringLiteral(".qn.mdb.Ab3xYz-journal"),
                           QStringLiteral(".qn.mdb.Qq9Qq9-journal"), QStringLiteral(".catalogue.mdb.k2Lm0P")};
    for (const QString& name : userFiles + dead) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Created before the cleanup, so the live side file's own name is in the folder and must be
    // kept.
    Files::SideFile live(dir.filePath(QStringLiteral("qn.mdb")));

    // Returns the number of files removed, which must be exactly the 4 dead ones.
    QCOMPARE(Files::removeStaleSideFiles(data.path()), dead.size());
    QStringList expected = userFiles;
    expected << QFileInfo(live.path()).fileName();
    expected.sort();
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

// Two failures are simulated: a connection that may not write, and a database file swapped
// underneath an open connection. The first only shows a message. The second shows a message, ends
// the program and records exit code 0.
void TestReliability::writeFailuresSayWhatHappened() {
    TestEnv env;
    const auto save = [&] {
        ErrorTrap::guard(*env.session, QStringLiteral("frmPatient"), QStringLiteral("cmdSave_Click"),
                         [&] { env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Ann Baker')")); });
    };

    // A connection that may not write stands for a folder or file that cannot be written.
    env.db.exec(QStringLiteral("PRAGMA query_only=1"));
    save();
    QCOMPARE(
        env.messages.texts(),
        QStringList{
            QStringLiteral("Pellora cannot write to its data folder %1.").arg(QDir::toNativeSeparators(env.folder()))});
    QVERIFY(env.exitCodes.isEmpty());
    // Writing is allowed again, so the next failure comes only from the replaced file.
    env.db.exec(QStringLiteral("PRAGMA query_only=0"));

    // Another workstation restored a backup: the file this one has open is no longer qn.mdb.
    const QString restored = env.dbPath() + QStringLiteral(".restored");
    QVERIFY(QFile::copy(env.dbPath(), restored));
    // The copy takes qn.mdb's place, while env.db still has the file it opened before.
    Files::replace(restored, env.dbPath());
    // Cleared so texts() holds only the message from the second save.
    env.messages.entries.clear();
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, save());
    QCOMPARE(env.messages.texts(),
             QStringList{QStringLiteral("The database was restored at another workstation. Please restart Pellora.")});
    QCOMPARE(env.exitCodes, QList<int>{0});
}

namespace {

// Keeps the list's order, so comparisons check the order in which results come back as well as
// which patients match.
QStringList names(const PatientList& list) {
    QStringList out;
    for (const PatientRecord& p : list)
        out << p.ptname;
    return out;
}

} // namespace

// The Danish rows expect the lower-case query to find both names written in capitals. The NUL row
// expects the NUL to be dropped, leaving ærø. A lone % matches no name because it is searched as
// plain text. The long row is cut to SearchText::MaxLength, but what remains still holds x
// characters no name contains.
void TestReliability::nameSearchesFoldCaseInEveryLanguage_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("patients"); // what the "Like" search finds
    QTest::newRow("Danish, lower case finds capitals") << "ærø" << QStringList{"Anna ÆRØ", "Ærø Hansen"};
    QTest::newRow("Greek") << "σοφία" << QStringList{"ΣΟΦΊΑ Papadaki"};
    QTest::newRow("NUL dropped") << QStringLiteral("æ%1rø").arg(QChar(0)) << QStringList{"Anna ÆRØ", "Ærø Hansen"};
    QTest::newRow("LIKE wildcards are plain text") << "%" << QStringList();
    QTest::newRow("past 100 characters, cut") << QStringLiteral("ærø") + QString(200, u'x') << QStringList();
    // Thousands of wildcard-like characters: SQLite would call the pattern too complex.
    QTest::newRow("very long text") << QString(60000, u'_') << QStringList();
}

// Four patients are added, and Bob Smith must never match. The same query then runs against
// catalogue and protocol names.
void TestReliability::nameSearchesFoldCaseInEveryLanguage() {
    QFETCH(QString, typed);
    QFETCH(QStringList, patients);
    TestEnv env;
    for (const char* name : {"Ærø Hansen", "Anna ÆRØ", "ΣΟΦΊΑ Papadaki", "Bob Smith"}) {
        PatientRecord p;
        p.ptname = QString::fromUtf8(name);
        Patients::AddPatient(env.db, p);
    }
    QCOMPARE(names(Patients::LikeSearch(env.db, typed)), patients);
    // Whatever was typed, the cleaned text never exceeds MaxLength, the 60000-character row
    // included.
    QVERIFY(SearchText::clean(typed).size() <= SearchText::MaxLength);

    // The catalogue and the protocols search their names the same way.
    env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES ('ÆRØ Tonic')"));
    env.db.exec(QStringLiteral("INSERT INTO Protocols (ProtocolName) VALUES ('ÆRØ plan')"));
    Schema::refreshFoldedNames(env.db); // as the next start does for rows written elsewhere
    // True only for the two rows whose query reduces to ærø, the Danish row and the NUL row. Those
    // expect the one ÆRØ catalogue row and the one ÆRØ protocol, and every other row expects none.
    const bool danish = patients.contains(QStringLiteral("Ærø Hansen"));
    QCOMPARE(SearchCatalogue(env.db, CatalogueSearchScope::Any, typed).size(), danish ? 1 : 0);
    QCOMPARE(Protocols::Search(env.db, typed).size(), danish ? 1 : 0);
}

// Rewinds the database to version 4 without the folded name column and its index, then upgrades.
// The test then checks that searches fold case, that a new patient and a rename keep the folded
// copy in step, and that a refresh fills a row inserted by raw SQL.
void TestReliability::olderFileGetsFoldedNamesOnUpgrade() {
    TestEnv env;
    PatientRecord p;
    p.ptname = QStringLiteral("Ærø Hansen");
    Patients::AddPatient(env.db, p);
    // The file as the version before had it: no folded columns, no triggers keeping them.
    for (const char* sql :
         {"DROP INDEX ptdata_ptnamefold", "ALTER TABLE ptdata DROP COLUMN ptnamefold", "PRAGMA user_version=4"})
        env.db.exec(QString::fromLatin1(sql));
    Schema::upgrade(env.db);
    QCOMPARE(env.db.userVersion(), Schema::CurrentVersion);
    QCOMPARE(names(Patients::LikeSearch(env.db, QStringLiteral("ærø"))), QStringList{"Ærø Hansen"});
    p.ptname = QStringLiteral("ØSTER");
    p.ptsysid = Patients::AddPatient(env.db, p);
    // The id AddPatient returns is kept in p, so the UpdatePatient below renames this same row.
    QCOMPARE(names(Patients::LastNameSearch(env.db, QStringLiteral("øster"))), QStringList{"ØSTER"});
    // Kept in step on a rename.
    p.ptname = QStringLiteral("ÅSE");
    Patients::UpdatePatient(env.db, p);
    QCOMPARE(names(Patients::LikeSearch(env.db, QStringLiteral("åse"))), QStringList{"ÅSE"});
    // The old name must no longer be found once the row is renamed to ÅSE.
    QCOMPARE(names(Patients::LikeSearch(env.db, QStringLiteral("øster"))), QStringList());
    // A row some other writer left without its folded copy is brought in step.
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('ÉMILE')"));
    Schema::refreshFoldedNames(env.db);
    QCOMPARE(names(Patients::LikeSearch(env.db, QStringLiteral("émile"))), QStringList{"ÉMILE"});
}

// Builds a main that runs the tests with a QCoreApplication and no GUI. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"
