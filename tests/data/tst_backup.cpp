/*
 * Tests the backup and restore code: how backup names and extensions are formed, the exit counter
 * that triggers the reminder run, the backup run started by command-line switches, live copies
 * taken while another connection writes, and restores that refuse unsound files or are killed
 * part-way. Each test builds a TestEnv, queues answers and file picks on its messages object, and
 * reads back the messages, exit codes and settings it records. recordStarts swaps in a
 * startProgram hook, so program starts are recorded rather than run. The binary also has a child
 * mode: main checks for --restore-child before building the application and runs restoreChild,
 * which the interrupted-restore test starts and kills at a chosen RestoreStep.
 */
#include "app/Main.h"
#include "data/Backup.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>
#include <thread>

using Backup::FileCheck;
using Backup::RestoreStep;

namespace {

const QString kDbk = QStringLiteral("*.dbk");

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one. The tests use it to prove a database file is byte-for-byte unchanged.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate replaces any earlier content wholly. On an open failure, QVERIFY records the failure
// and returns from this helper only, so the calling test carries on past it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Inserts a patient and then one survey row bound to the new id from lastInsertId. Every patient
// made here therefore has exactly one survey. Returns the new patient id.
int addPatient(Database& db, const QString& name) {
    QSqlQuery q = db.exec(
        QStringLiteral("INSERT INTO ptdata (ptname, ptSex, ptAgeRef, ptVegetarian) VALUES (?, 1, 2, 0)"), {name});
    const int id = int(db.lastInsertId(q));
    db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Dat, Surv_Ans) VALUES (?, '2026-06-15 10:30:00', ?)"),
            {id, QString(224, u'-')});
    return id;
}

// Names of the patients in a database file, read through a connection of its own.
QStringList patientsIn(const QString& path) {
    // Opens a connection of its own, so the names come from what is on disk at that path and not
    // from the session's connection.
    Database db;
    db.open(path);
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ptname FROM ptdata ORDER BY ptsysid"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Files other than the database and the settings: what a failed copy would leave behind.
QStringList strayFiles(const QString& folder) {
    // QDir::Hidden is included so that dot-files left behind are counted as well.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("qn.mdb"));
    names.removeAll(QStringLiteral("Pellora.conf"));
    return names;
}

// One recorded call to the session's startProgram: the program path and its arguments.
struct Started {
    QString program;
    QStringList arguments;
};

// The hook captures starts by reference, so the list must outlive every start the session makes;
// each test declares it before the calls. Every start reports succeed, and with false the session
// sees a failed start.
void recordStarts(TestEnv& env, QList<Started>& starts, bool succeed = true) {
    env.session->startProgram = [&starts, succeed](const QString& program, const QStringList& arguments) {
        starts.append({program, arguments});
        return succeed;
    };
}

// The expected reminder question, with %1 replaced by the count of runs since the last backup.
QString reminderText(int runs) {
    return QStringLiteral("Pellora has been executed %1 times since the last backup.  It is highly recommended that "
                          "you backup your data.  Would you like to backup now?")
        .arg(runs);
}

// Child mode: puts a backup in place and stops dead (killed by the parent) at one step.
int restoreChild(const QString& backup, const QString& database, int stopAt) {
    // stageRestore and commitRestore call the hook at each step. At the chosen step it prints
    // "reached" and flushes, so the parent's pipe sees the line at once. It then sleeps forever,
    // so the process ends only by the parent's kill, with the files as they were at that step.
    auto hook = [stopAt](RestoreStep step) {
        if (int(step) != stopAt)
            return;
        std::printf("reached\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    };
    // Staging and then committing is the whole restore. Return 0 is reached only when stopAt
    // matches none of the steps.
    const QString staged = Backup::stageRestore(backup, database, hook);
    Backup::commitRestore(staged, database, hook);
    return 0;
}

} // namespace

// QTest runs the private slots in order, and each _data slot supplies the rows for the test of the
// same name.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void defaultName_data();
    void defaultName();
    void extension_data();
    void extension();
    void backupFolderAlwaysExists_data();
    void backupFolderAlwaysExists();
    void reminderCountsFiveExitsThenReminds();
    void backupRun_data();
    void backupRun();
    void backupFailureIsReportedAndCounterKept();
    void backupDataStartsTheBackupRun_data();
    void backupDataStartsTheBackupRun();
    void backupWhileAnotherConnectionWrites();
    void restoreBringsBackTheBackup();
    void restoreStopsOnNoOrCancel_data();
    void restoreStopsOnNoOrCancel();
    void failedShutDownLeavesNoCopyBehind();
    void restoreRefusesUnsoundFiles_data();
    void restoreRefusesUnsoundFiles();
    void interruptedRestoreLeavesAWholeDatabase_data();
    void interruptedRestoreLeavesAWholeDatabase();
};

void TestBackup::backupFolderAlwaysExists_data() {
    // One row makes a Documents folder in the fake home and the other does not, so both the
    // preferred folder and the fallback are checked.
    QTest::addColumn<bool>("documentsExists");
    QTest::newRow("the documents folder") << true;
    QTest::newRow("no documents folder: the home folder") << false;
}

void TestBackup::backupFolderAlwaysExists() {
    QFETCH(bool, documentsExists);
    // HOME and XDG_CONFIG_HOME are pointed at a fresh temporary folder, so backupFolder resolves
    // against it and not against the real home of whoever runs the test.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const bool configSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The guard puts back the earlier HOME and XDG_CONFIG_HOME. If XDG_CONFIG_HOME was not set
    // before, the guard unsets it, so later tests see the environment they started with.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (configSet)
            qputenv("XDG_CONFIG_HOME", oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    if (documentsExists)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    // The restore dialog opens in this folder; one that is not there would put its name
    // into the dialog's name box.
    QCOMPARE(QDir(Backup::backupFolder()),
             QDir(documentsExists ? home.filePath(QStringLiteral("Documents")) : home.path()));
}

void TestBackup::defaultName_data() {
    // In the expected names, day and month have no leading zeros and are followed by the
    // four-digit year and "qn.dbk". The rows cover one- and two-digit days and months.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    QTest::newRow("5 March 2026") << QDate(2026, 3, 5) << "532026qn.dbk";
    QTest::newRow("12 December 2026") << QDate(2026, 12, 12) << "12122026qn.dbk";
    QTest::newRow("31 January 2027") << QDate(2027, 1, 31) << "3112027qn.dbk";
}

void TestBackup::defaultName() {
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QCOMPARE(Backup::defaultBackupName(date), name);
}

void TestBackup::extension_data() {
    // The expected values show these rules. A name already ending in "dbk", in any case and with
    // or without a dot, is kept as it is. Any other ending gets ".dbk" appended. Only the end of
    // the last path part counts, so a folder named with .dbk does not stop the extension.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "monday"
                                  << "monday.dbk";
    QTest::newRow("already .dbk") << "monday.dbk"
                                  << "monday.dbk";
    QTest::newRow("dbk without a dot") << "olddbk"
                                       << "olddbk";
    QTest::newRow("upper case") << "MONDAY.DBK"
                                << "MONDAY.DBK";
    QTest::newRow("another extension") << "monday.bak"
                                       << "monday.bak.dbk";
    QTest::newRow("folder with dbk in it") << "backups.dbk/monday"
                                           << "backups.dbk/monday.dbk";
}

void TestBackup::extension() {
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(Backup::withBackupExtension(chosen), saved);
}

// Options/Backup counts the exits since the last backup. Each of the first five calls to
// BackupReminder adds one and starts nothing.
void TestBackup::reminderCountsFiveExitsThenReminds() {
    TestEnv env;
    QList<Started> starts;
    recordStarts(env, starts);
    const QString options = QStringLiteral("Options");
    const QString key = QStringLiteral("Backup");
    for (int exit = 1; exit <= 5; ++exit) {
        Backup::BackupReminder(*env.session);
        QCOMPARE(env.settings->number(options, key), exit);
    }
    QVERIFY(starts.isEmpty());

    // Sixth exit: the reminder run starts, the count stays for it to show.
    Backup::BackupReminder(*env.session);
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts[0].arguments, QStringList{QStringLiteral("/BU")});
    // Only the file name is compared, so the test does not depend on where the binary lives.
    QCOMPARE(QFileInfo(starts[0].program).fileName(), QStringLiteral("pellora"));
    QCOMPARE(env.settings->number(options, key), 5);

    // Declined: the count grows, and every later exit reminds again.
    for (int runs : {5, 6}) {
        // Both lists are cleared each round, so the comparisons see only this round's messages and
        // exit codes.
        env.messages.clear();
        env.exitCodes.clear();
        env.messages.answers << Messages::Answer::No;
        env.session->CommandLine = QStringLiteral("/bu");
        // The lower-case "/bu" is accepted. Answering No ends the program by throwing ProgramEnded
        // with exit code 0 and raises the count to runs + 1.
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, Program::HandleCommandLine(*env.session));
        QCOMPARE(env.messages.texts(), QStringList{reminderText(runs)});
        QCOMPARE(env.messages.entries[0].icon, MsgIcon::Question);
        QCOMPARE(env.exitCodes, QList<int>{0});
        QCOMPARE(env.settings->number(options, key), runs + 1);
        // The count is now above five, so this exit starts the reminder run again at once.
        Backup::BackupReminder(*env.session);
        QCOMPARE(starts.last().arguments, QStringList{QStringLiteral("/BU")});
    }
    // Three starts in all: one from the sixth exit and one from each of the two rounds.
    QCOMPARE(starts.size(), 3);
}

void TestBackup::backupRun_data() {
    // Rows cover both switches, a name that needs the extension, one that replaces an older file,
    // and a cancelled save dialog.
    QTest::addColumn<QString>("switchText");
    QTest::addColumn<QString>("chosen"); // relative to a temporary folder; empty: cancelled
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("existing"); // a file is already there under the final name
    QTest::newRow("/DOBU, name without extension") << "/DOBU"
                                                   << "monday"
                                                   << "monday.dbk" << false;
    QTest::newRow("/DOBU, replaces an older backup") << "/DOBU"
                                                     << "monday.dbk"
                                                     << "monday.dbk" << true;
    QTest::newRow("/DOBU, dbk without a dot") << "/DOBU"
                                              << "olddbk"
                                              << "olddbk" << false;
    QTest::newRow("/BU answered Yes") << "/BU"
                                      << "532026qn.dbk"
                                      << "532026qn.dbk" << false;
    QTest::newRow("/DOBU, dialog cancelled") << "/DOBU"
                                             << ""
                                             << "" << false;
    QTest::newRow("/BU answered Yes, dialog cancelled") << "/BU"
                                                        << ""
                                                        << "" << false;
}

void TestBackup::backupRun() {
    QFETCH(QString, switchText);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(bool, existing);
    TestEnv env;
    addPatient(env.db, QStringLiteral("Ann Baker"));
    // The backup run never uses the session's connection.
    env.db.close();
    // The counter starts at 7, so a success shows as a reset to 0 and a cancel as 7 kept.
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("Backup"), 7);
    // The live file's bytes before the run; they must be the same afterwards, because the backup
    // run only reads the database.
    const QByteArray before = fileBytes(env.dbPath());
    QTemporaryDir target;
    const QString writtenPath = written.isEmpty() ? QString() : target.filePath(written);
    if (existing)
        writeFile(writtenPath, "an older backup");
    // /BU asks its question first and so needs a Yes. /DOBU goes straight to the save dialog.
    if (switchText == QLatin1String("/BU"))
        env.messages.answers << Messages::Answer::Yes;
    // An empty pick is how a cancelled save dialog is fed.
    env.messages.filePicks << (chosen.isEmpty() ? QString() : target.filePath(chosen));

    env.session->CommandLine = switchText;
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, Program::HandleCommandLine(*env.session));
    QCOMPARE(env.exitCodes, QList<int>{0});
    // The save dialog's entry carries the dialog title as its text.
    const auto saveDialog = std::find_if(env.messages.entries.begin(), env.messages.entries.end(),
                                         [](const auto& e) { return e.kind == QLatin1String("save"); });
    QVERIFY(saveDialog != env.messages.entries.end());
    QCOMPARE(saveDialog->text, QStringLiteral("Backup Name"));
    QCOMPARE(fileBytes(env.dbPath()), before);

    // On a cancel nothing is written, the counter is kept, and the save dialog is the last
    // message.
    if (chosen.isEmpty()) {
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(env.settings->number(QStringLiteral("Options"), QStringLiteral("Backup")), 7);
        QCOMPARE(env.messages.entries.last().kind, QStringLiteral("save"));
        return;
    }
    QCOMPARE(env.messages.lastText(), QStringLiteral("Pellora's data has been backed up successfully."));
    QCOMPARE(env.messages.entries.last().icon, MsgIcon::Information);
    QCOMPARE(env.messages.entries.last().title, QStringLiteral("Pellora"));
    QCOMPARE(env.settings->number(QStringLiteral("Options"), QStringLiteral("Backup")), 0);
    // Exactly one file is in the target folder, so no temporary file is left beside the backup and
    // an older file is overwritten in place.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    QCOMPARE(Backup::checkDatabaseFile(writtenPath), FileCheck::Ok);
    QCOMPARE(patientsIn(writtenPath), QStringList{QStringLiteral("Ann Baker")});
}

void TestBackup::backupFailureIsReportedAndCounterKept() {
    TestEnv env;
    env.db.close();
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("Backup"), 3);
    QTemporaryDir target;
    // A folder that has gone away (a disconnected drive) cannot take the backup.
    env.messages.filePicks << target.filePath(QStringLiteral("gone/monday"));
    // BackupRun ends the program with exit code 1 when the chosen folder does not exist.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, Backup::BackupRun(*env.session));
    QCOMPARE(env.exitCodes, QList<int>{1});
    QVERIFY(env.messages.lastText().startsWith(QStringLiteral("Pellora's data could not be backed up to ")));
    QCOMPARE(env.settings->number(QStringLiteral("Options"), QStringLiteral("Backup")), 3);
    // AllEntries is used so that a created subfolder would also show here; the test requires an
    // empty folder.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestBackup::backupDataStartsTheBackupRun_data() {
    // The program ends only on Yes together with a start that succeeds. On No nothing is started;
    // on Yes the start is tried even when it fails.
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("startWorks");
    QTest::addColumn<bool>("ends");
    QTest::newRow("No") << false << true << false;
    QTest::newRow("Yes") << true << true << true;
    QTest::newRow("Yes, but the backup run cannot start") << true << false << false;
}

void TestBackup::backupDataStartsTheBackupRun() {
    QFETCH(bool, yes);
    QFETCH(bool, startWorks);
    QFETCH(bool, ends);
    TestEnv env;
    QList<Started> starts;
    recordStarts(env, starts, startWorks);
    env.messages.answers << (yes ? Messages::Answer::Yes : Messages::Answer::No);
    // ProgramEnded is thrown only in the row where the program ends; the other rows return
    // normally.
    if (ends)
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, Backup::BackupData(*env.session));
    else
        Backup::BackupData(*env.session);
    QCOMPARE(env.messages.entries[0].text,
             QStringLiteral("This will end your session and backup your files are you sure you want to do this?\n\n"
                            "Pellora will close while the backup is made; start it again afterwards."));
    QCOMPARE(env.exitCodes, ends ? QList<int>{0} : QList<int>{});
    // The start is tried on every Yes, including the row where it fails.
    QCOMPARE(starts.size(), yes ? 1 : 0);
    if (yes)
        QCOMPARE(starts[0].arguments, QStringList{QStringLiteral("/DOBU")});
    // Ending for the backup run skips the shutdown: the database is only released.
    QVERIFY(env.db.isOpen());
}

void TestBackup::backupWhileAnotherConnectionWrites() {
    TestEnv env;
    // The 3000 large Protocols rows, checked again in consistent, must come through the copy
    // whole.
    env.loadSmallCatalogue();
    // Enough pages that the copy takes a while.
    env.db.transaction([&] {
        for (int i = 0; i < 3000; ++i)
            env.db.exec(QStringLiteral("INSERT INTO Protocols (ProtocolName, ProtocolVits) VALUES (?, ?)"),
                        {QStringLiteral("Protocol %1").arg(i), QString(2000, QLatin1Char('x'))});
    });

    // Another workstation adds patients, each with its survey, in one transaction per patient.
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    const QByteArray path = QFile::encodeName(env.dbPath());
    // The writer uses a raw sqlite3 connection on its own thread. The 4000 ms busy timeout makes
    // it wait for locks instead of failing at once. A failed run is rolled back, so the next BEGIN
    // IMMEDIATE does not meet a transaction that is still open.
    std::thread writer([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 4000);
        while (!stop) {
            const int rc = sqlite3_exec(db,
                                        "BEGIN IMMEDIATE;"
                                        "INSERT INTO ptdata (ptname) VALUES ('Writer');"
                                        "INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (last_insert_rowid(), 'x');"
                                        "COMMIT;",
                                        nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                ++committed;
            else
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    });
    // QTRY_VERIFY polls until more than 20 commits have landed, so the copy starts while the
    // writer is busy.
    QTRY_VERIFY(committed > 20);
    QTemporaryDir target;
    const QString copy = target.filePath(QStringLiteral("live.dbk"));
    // before and after bracket the copy. The copy must hold at least the patients counted before
    // it began and at most those counted when it returned.
    const int before = committed;
    Backup::copyLiveDatabase(env.dbPath(), copy);
    const int after = committed;
    // Another 20 commits after the copy show that the writer was not left blocked.
    QTRY_VERIFY(committed > after + 20);
    stop = true;
    writer.join();

    QCOMPARE(Backup::checkDatabaseFile(copy), FileCheck::Ok);
    // Each writer transaction adds one patient and one survey. Equal counts and no patient without
    // a survey mean that no half-done transaction reached the file.
    auto consistent = [](const QString& file, int low, int high) {
        Database db;
        db.open(file);
        const int patients = db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt();
        const int surveys = db.scalar(QStringLiteral("SELECT count(*) FROM Survey")).toInt();
        const int orphans = db.scalar(QStringLiteral("SELECT count(*) FROM ptdata p WHERE NOT EXISTS "
                                                     "(SELECT 1 FROM Survey s WHERE s.PT_ID = p.ptsysid)"))
                                .toInt();
        QVERIFY2(patients >= low && patients <= high,
                 qPrintable(QStringLiteral("%1 patients, expected %2..%3").arg(patients).arg(low).arg(high)));
        QCOMPARE(surveys, patients);
        QCOMPARE(orphans, 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Protocols")).toInt(), 3000);
    };
    consistent(copy, before, after);

    // Restored, the copy is the database the program opens.
    QList<Started> starts;
    recordStarts(env, starts);
    env.messages.answers << Messages::Answer::Yes;
    env.messages.filePicks << copy;
    // The shut-down callback runs the real Program::ShutDown. The restore ends the program by
    // throwing ProgramEnded.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, Backup::RestoreData(*env.session, [&] { Program::ShutDown(*env.session); }));
    QCOMPARE(env.messages.lastText(), QStringLiteral("Pellora's data has been Restored successfully."));
    consistent(env.dbPath(), before, after);
    // After the restore, the live file is byte-for-byte the same as the copy.
    QCOMPARE(fileBytes(env.dbPath()), fileBytes(copy));
}

void TestBackup::restoreBringsBackTheBackup() {
    TestEnv env;
    env.loadSmallCatalogue();
    addPatient(env.db, QStringLiteral("Ann Baker"));
    // These values are marked before the backup and changed after it, so reading them back proves
    // the earlier file came back.
    env.db.exec(QStringLiteral("UPDATE ProgInfo SET progversion = '0.9.0', ProdSelect = 1"));
    QTemporaryDir target;
    const QString backup = target.filePath(QStringLiteral("532026qn.dbk"));
    Backup::copyLiveDatabase(env.dbPath(), backup);

    addPatient(env.db, QStringLiteral("Carl Dunn"));
    env.db.exec(QStringLiteral("UPDATE ProgInfo SET progversion = '1.0.0', ProdSelect = 2"));
    // Group read and write are given to the live file; the check at the end shows the restored
    // file does not keep them.
    QFile::setPermissions(env.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);

    QList<Started> starts;
    recordStarts(env, starts);
    int shutDowns = 0;
    env.messages.answers << Messages::Answer::Yes;
    env.messages.filePicks << backup;
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, Backup::RestoreData(*env.session, [&] {
                                 ++shutDowns;
                                 Program::ShutDown(*env.session);
                             }));
    // The confirm question, the open dialog titled "Restore Program Data", then the success
    // message.
    QCOMPARE(env.messages.texts(),
             (QStringList{QStringLiteral("This will over write your existing data restore your files are you sure you "
                                         "want to do this?"),
                          QStringLiteral("Restore Program Data"),
                          QStringLiteral("Pellora's data has been Restored successfully.")}));
    QCOMPARE(env.messages.entries.last().icon, MsgIcon::Information);
    // The shut-down callback runs once, the exit code is 0, and the program is started again with
    // no arguments.
    QCOMPARE(shutDowns, 1);
    QCOMPARE(env.exitCodes, QList<int>{0});
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts[0].arguments, QStringList());

    QCOMPARE(patientsIn(env.dbPath()), QStringList{QStringLiteral("Ann Baker")});
    Database db;
    db.open(env.dbPath());
    QCOMPARE(db.scalar(QStringLiteral("SELECT progversion FROM ProgInfo")).toString(), QStringLiteral("0.9.0"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt(), 4);
    QCOMPARE(strayFiles(env.folder()), QStringList());
    // Patient data is for its user alone, whatever mode the file it replaced had.
    QCOMPARE(QFile::permissions(env.dbPath()) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
}

void TestBackup::restoreStopsOnNoOrCancel_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No") << false;
    QTest::newRow("Yes, open dialog cancelled") << true;
}

void TestBackup::restoreStopsOnNoOrCancel() {
    QFETCH(bool, yes);
    TestEnv env;
    addPatient(env.db, QStringLiteral("Ann Baker"));
    const QByteArray before = fileBytes(env.dbPath());
    env.messages.answers << (yes ? Messages::Answer::Yes : Messages::Answer::No);
    // Cancelling the open dialog is fed as an empty pick.
    if (yes)
        env.messages.filePicks << QString();
    int shutDowns = 0;
    // When stopped, RestoreData returns normally without throwing ProgramEnded and never calls the
    // shut-down callback.
    Backup::RestoreData(*env.session, [&] { ++shutDowns; });
    // One message after No (the question), and two after Yes (the question, then the cancelled
    // open dialog).
    QCOMPARE(env.messages.entries.size(), yes ? 2 : 1);
    QCOMPARE(shutDowns, 0);
    QVERIFY(env.exitCodes.isEmpty());
    QVERIFY(env.db.isOpen());
    QCOMPARE(fileBytes(env.dbPath()), before);
}

void TestBackup::failedShutDownLeavesNoCopyBehind() {
    TestEnv env;
    addPatient(env.db, QStringLiteral("Ann Baker"));
    QTemporaryDir target;
    const QString backup = target.filePath(QStringLiteral("backup.dbk"));
    Backup::copyLiveDatabase(env.dbPath(), backup);
    addPatient(env.db, QStringLiteral("Carl Dunn"));
    const QByteArray before = fileBytes(env.dbPath());
    env.messages.answers << Messages::Answer::Yes;
    env.messages.filePicks << backup;
    // The AppError from the shut-down callback comes out of RestoreData. Afterwards the live file
    // must be unchanged, and nothing staged is left in the data folder.
    QVERIFY_THROWS_EXCEPTION(AppError, Backup::RestoreData(*env.session, [] {
                                 throw AppError(ErrorNumber::FileAccess, QStringLiteral("cannot close"));
                             }));
    QCOMPARE(fileBytes(env.dbPath()), before);
    QCOMPARE(strayFiles(env.folder()), QStringList());
}

void TestBackup::restoreRefusesUnsoundFiles_data() {
    // The "missing" row has an empty message because its expected text is built in full by the
    // test.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // after the file's path
    QTest::newRow("text file") << "text"
                               << " is not a Pellora backup. Your data has not been changed.";
    QTest::newRow("empty file") << "empty"
                                << " is not a Pellora backup. Your data has not been changed.";
    QTest::newRow("truncated database") << "truncated"
                                        << " is damaged and cannot be restored. Your data has not been changed.";
    QTest::newRow("damaged page") << "scribbled"
                                  << " is damaged and cannot be restored. Your data has not been changed.";
    QTest::newRow("unrelated SQLite file") << "unrelated"
                                           << " is not a Pellora backup. Your data has not been changed.";
    QTest::newRow("missing file") << "missing"
                                  << "";
}

void TestBackup::restoreRefusesUnsoundFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestEnv env;
    env.loadSmallCatalogue();
    // 200 patients with surveys make the file large enough for the checks on its size and pages
    // below.
    env.db.transaction([&] {
        for (int i = 0; i < 200; ++i)
            addPatient(env.db, QStringLiteral("Patient %1").arg(i));
    });
    QTemporaryDir target;
    const QString file = target.filePath(QStringLiteral("offered.dbk"));
    if (kind == QLatin1String("text")) {
        writeFile(file, "Patients: Ann Baker, Carl Dunn\n");
    } else if (kind == QLatin1String("empty")) {
        writeFile(file, QByteArray());
    } else if (kind == QLatin1String("truncated") || kind == QLatin1String("scribbled")) {
        Backup::copyLiveDatabase(env.dbPath(), file);
        QByteArray bytes = fileBytes(file);
        // More than eight 4096-byte pages, so halving still cuts into a real database and a second
        // page exists to overwrite.
        QVERIFY(bytes.size() > 8 * 4096);
        if (kind == QLatin1String("truncated"))
            bytes.truncate(bytes.size() / 2);
        else
            bytes.replace(4096, 4096, QByteArray(4096, '\x5a')); // the first table's root page
        writeFile(file, bytes);
    } else if (kind == QLatin1String("unrelated")) {
        // A sound SQLite file without the program's tables; it must be reported as not a backup
        // rather than as damaged. The "missing" kind writes no file at all.
        Database other;
        other.create(file);
        other.exec(QStringLiteral("CREATE TABLE recipes (name TEXT, steps TEXT)"));
        other.exec(QStringLiteral("INSERT INTO recipes VALUES ('bread', 'knead')"));
        other.close();
    }
    const QByteArray before = fileBytes(env.dbPath());
    env.messages.answers << Messages::Answer::Yes;
    env.messages.filePicks << file;
    int shutDowns = 0;
    Backup::RestoreData(*env.session, [&] { ++shutDowns; });

    // The missing file has a message of its own. Every other kind is "The file", then the native
    // path, then the row's message.
    const QString expected = kind == QLatin1String("missing")
                                 ? QStringLiteral("The file %1 could not be found. Your data has not been changed.")
                                       .arg(QDir::toNativeSeparators(file))
                                 : QStringLiteral("The file ") + QDir::toNativeSeparators(file) + message;
    QCOMPARE(env.messages.lastText(), expected);
    // A refused file is shown with the exclamation icon. The shut-down callback is not called, the
    // program does not end, the session stays open and the live file is untouched.
    QCOMPARE(env.messages.entries.last().icon, MsgIcon::Exclamation);
    QCOMPARE(shutDowns, 0);
    QVERIFY(env.exitCodes.isEmpty());
    QVERIFY(env.db.isOpen());
    QCOMPARE(fileBytes(env.dbPath()), before);
    QCOMPARE(strayFiles(env.folder()), QStringList());
}

void TestBackup::interruptedRestoreLeavesAWholeDatabase_data() {
    // Killed while copying, or after copying but before the replace, the live database still holds
    // the old patient. Killed just after the replace, it holds the backed-up one. It is never
    // damaged.
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("patients");
    QTest::newRow("while copying") << int(RestoreStep::Copying) << QStringList{"Old Patient"};
    QTest::newRow("copied, not yet in place") << int(RestoreStep::Copied) << QStringList{"Old Patient"};
    QTest::newRow("just put in place") << int(RestoreStep::Replaced) << QStringList{"Backed Up"};
}

void TestBackup::interruptedRestoreLeavesAWholeDatabase() {
    QFETCH(int, step);
    QFETCH(QStringList, patients);
    TestEnv env;
    addPatient(env.db, QStringLiteral("Backed Up"));
    // A backup of a few megabytes, so the copy runs over several chunks.
    env.db.transaction([&] {
        for (int i = 0; i < 1500; ++i)
            env.db.exec(QStringLiteral("INSERT INTO Protocols (ProtocolName, ProtocolVits) VALUES (?, ?)"),
                        {QStringLiteral("Protocol %1").arg(i), QString(2000, QLatin1Char('y'))});
    });
    QTemporaryDir target;
    const QString backup = target.filePath(QStringLiteral("backup.dbk"));
    Backup::copyLiveDatabase(env.dbPath(), backup);
    // After the backup, the live patients are swapped for a different one, so the two possible
    // states can be told apart.
    env.db.exec(QStringLiteral("DELETE FROM ptdata"));
    addPatient(env.db, QStringLiteral("Old Patient"));
    // The session's connection is closed, so the child's restore is the only thing working on the
    // file.
    env.db.close();

    // The restore runs in a process of its own, killed outright at the chosen moment.
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same test binary; main sees --restore-child and runs restoreChild with the
    // backup, the database path and the step number.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--restore-child"), backup, env.dbPath(), QString::number(step)});
    // The guard kills and reaps the child if a failed check returns from the test early.
    const auto killChild = qScopeGuard([&] {
        child.kill();
        child.waitForFinished();
    });
    QVERIFY(child.waitForStarted());
    QByteArray output;
    // Reads output until "reached" appears, the child stops running, or 20 seconds pass with no
    // new output.
    while (!output.contains("reached") && child.state() == QProcess::Running && child.waitForReadyRead(20000))
        output += child.readAll();
    QVERIFY2(output.contains("reached"), output.constData());
    child.kill();
    QVERIFY(child.waitForFinished());
    // A crash exit confirms the child was killed at the step and did not finish on its own.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The file left by the kill must pass checkDatabaseFile and hold exactly the patients the row
    // expects.
    QCOMPARE(Backup::checkDatabaseFile(env.dbPath()), FileCheck::Ok);
    QCOMPARE(patientsIn(env.dbPath()), patients);
}

int main(int argc, char** argv) {
    // Child mode is checked before QCoreApplication and QTest are set up, so the child runs the
    // restore alone. atoi turns the step argument into the RestoreStep number.
    if (argc == 5 && qstrcmp(argv[1], "--restore-child") == 0)
        return restoreChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    QCoreApplication app(argc, argv);
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup.moc"
