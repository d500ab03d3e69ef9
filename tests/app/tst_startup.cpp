/*
 * Drives the program's startup code through Qt Test, where each *_data slot fills a table of named
 * rows and its partner slot runs once per row, fetching the columns and comparing a startup
 * function's result with the expected one. Most cases build a TestEnv whose session, settings,
 * database and message log record what was shown and which exit codes were asked for, so a test
 * queues answers before the call and reads the record afterwards. Calls that end the run must
 * throw ProgramEnded and record exit code 0, while calls that go on leave the exit code list
 * empty. Files each case needs are written into temporary folders, so no case depends on another's
 * leftovers.
 */
#include "app/Main.h"
#include "app/Startup.h"
#include "app/Tips.h"
#include "core/Folders.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots in declaration order, and a slot named X_data supplies the rows
// for slot X.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void switches_data();
    void switches();
    void backupSwitchesEndTheRun();
    void settingsDefaultsAndMalformedValues_data();
    void settingsDefaultsAndMalformedValues();
    void spacedSettingsKeysMoveOnce_data();
    void spacedSettingsKeysMoveOnce();
    void loadPreferencesReadsProductSelection_data();
    void loadPreferencesReadsProductSelection();
    void updateDirectory_data();
    void updateDirectory();
    void findFilesCountsFoldersAndFiles();
    void tipChoice_data();
    void tipChoice();
    void tipsFileBlankLinesAndMissingFile();
    void firstStartProvidesTheDeliveredDatabase();
    void programFolderBesideTheProgram_data();
    void programFolderBesideTheProgram();
    void shutDownEmptiesTheWorkTables();
    void screenMode();
    void startGoesOnOnlyWhenWhole_data();
    void startGoesOnOnlyWhenWhole();
};

// The switch must be the whole command line: letter case is ignored, but trailing text, a second
// switch, other text or a missing slash all classify as None.
void TestStartup::switches_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("expected");
    using S = Startup::Switch;
    QTest::newRow("none") << "" << int(S::None);
    QTest::newRow("/FI") << "/FI" << int(S::FirstInstall);
    QTest::newRow("lower /fi") << "/fi" << int(S::FirstInstall);
    QTest::newRow("/BU") << "/BU" << int(S::BackupReminder);
    QTest::newRow("mixed /DoBu") << "/DoBu" << int(S::DoBackup);
    QTest::newRow("/t") << "/t" << int(S::Tour);
    QTest::newRow("switch and more text") << "/FI now" << int(S::None);
    QTest::newRow("two switches") << "/BU /T" << int(S::None);
    QTest::newRow("other text") << "hello" << int(S::None);
    QTest::newRow("no slash") << "FI" << int(S::None);
}

void TestStartup::switches() {
    QFETCH(QString, line);
    QFETCH(int, expected);
    // classify returns an enum, so both sides are compared as int to match the column type.
    QCOMPARE(int(Startup::classify(line)), expected);
}

// Both an answer and a file pick are queued for every line, so whichever dialog flow the switch
// runs finds its reply: No skips the reminder and the null pick cancels the backup's file dialog.
void TestStartup::backupSwitchesEndTheRun() {
    for (const char* line : {"/BU", "/dobu"}) {
        TestEnv env;
        env.session->CommandLine = QString::fromLatin1(line);
        env.messages.answers << Messages::Answer::No; // the reminder run: not now
        env.messages.filePicks << QString();          // the backup run: its file dialog cancelled
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, Program::HandleCommandLine(*env.session));
        QCOMPARE(env.exitCodes, QList<int>{0});
    }
    // With trailing text the line is no switch, so HandleCommandLine returns and no exit code is
    // recorded.
    TestEnv env;
    env.session->CommandLine = QStringLiteral("/BU later");
    Program::HandleCommandLine(*env.session); // returns: a normal start
    QVERIFY(env.exitCodes.isEmpty());
}

// Every key falls back to its default when nothing is stored or the stored text is unusable: for
// ODD that is text, zero or 70000, which needs more than 16 bits; Music keeps 0 but 7 falls back
// to 1.
void TestStartup::settingsDefaultsAndMalformedValues_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored"); // null: nothing stored
    QTest::addColumn<int>("expected");
    QTest::newRow("ODD default") << "Prefs"
                                 << "ODD" << QString() << 30;
    QTest::newRow("ODD stored") << "Prefs"
                                << "ODD"
                                << "45" << 45;
    QTest::newRow("ODD not a number") << "Prefs"
                                      << "ODD"
                                      << "thirty" << 30;
    QTest::newRow("ODD zero") << "Prefs"
                              << "ODD"
                              << "0" << 30;
    QTest::newRow("ODD beyond 16 bits") << "Prefs"
                                        << "ODD"
                                        << "70000" << 30;
    QTest::newRow("Music default") << "Prefs"
                                   << "Music" << QString() << 1;
    QTest::newRow("Music off") << "Prefs"
                               << "Music"
                               << "0" << 0;
    QTest::newRow("Music out of range") << "Prefs"
                                        << "Music"
                                        << "7" << 1;
    QTest::newRow("PassProtect default") << "Prefs"
                                         << "PassProtect" << QString() << 0;
    QTest::newRow("TimeSinceUCheck default") << "Prefs"
                                             << "TimeSinceUCheck" << QString() << 10;
    // Surrounding spaces are trimmed, so " 4 " reads as 4 rather than the default 10.
    QTest::newRow("TimeSinceUCheck spaces") << "Prefs"
                                            << "TimeSinceUCheck"
                                            << " 4 " << 4;
    QTest::newRow("Backup default") << "Options"
                                    << "Backup" << QString() << 0;
    QTest::newRow("Show Tips default") << "Options"
                                       << "ShowTipsAtStartup" << QString() << 1;
    QTest::newRow("Show Tips garbage") << "Options"
                                       << "ShowTipsAtStartup"
                                       << "yes" << 1;
    // A value stored under the old spaced key name is still read through the new spaceless name.
    QTest::newRow("Show Tips by its old spaced name") << "Options"
                                                      << "Show Tips at Startup"
                                                      << "0" << 0;
    QTest::newRow("DayNotify default") << "Nudgely"
                                       << "DayNotify" << QString() << 10;
}

// A null stored column means the key is never written, so number() sees it missing rather than
// empty.
void TestStartup::settingsDefaultsAndMalformedValues() {
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    TestEnv env;
    if (!stored.isNull())
        env.settings->setText(group, key, stored);
    QCOMPARE(env.settings->number(group, key), expected);
}

// The old spaced key moves to the spaceless name on first load; when both exist the new key's
// value wins and the old one is dropped either way.
void TestStartup::spacedSettingsKeysMoveOnce_data() {
    QTest::addColumn<QString>("oldValue"); // null: not in the file
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<int>("read");
    QTest::newRow("only the old key") << "0" << QString() << 0;
    QTest::newRow("both: the new key stands") << "0"
                                              << "1" << 1;
    QTest::newRow("only the new key") << QString() << "0" << 0;
}

void TestStartup::spacedSettingsKeysMoveOnce() {
    QFETCH(QString, oldValue);
    QFETCH(QString, newValue);
    QFETCH(int, read);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Pellora.conf"));
    {
        // A settings file written before the key lost its spaces.
        QSettings raw(file, QSettings::IniFormat);
        if (!oldValue.isNull())
            raw.setValue(QStringLiteral("Options/Show Tips at Startup"), oldValue);
        if (!newValue.isNull())
            raw.setValue(QStringLiteral("Options/ShowTipsAtStartup"), newValue);
    }
    {
        // The block ends the Settings object's life before the file is read back raw below.
        Settings settings(file);
        QCOMPARE(settings.number(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup")), read);
    }
    QSettings raw(file, QSettings::IniFormat);
    QVERIFY(!raw.contains(QStringLiteral("Options/Show Tips at Startup")));
    QCOMPARE(raw.value(QStringLiteral("Options/ShowTipsAtStartup")).toString(), QString::number(read));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // QSettings in INI format writes spaces inside keys as %20, so this byte check proves the
    // spaced key is gone from the file itself and not just from the parsed view.
    QVERIFY(!written.readAll().contains("%20")); // no escaped spaces left in the file
}

// ProdSelect values 0, 1 and 2 pass straight through; a null value or empty text both give 0.
void TestStartup::loadPreferencesReadsProductSelection_data() {
    QTest::addColumn<QVariant>("prodSelect");
    QTest::addColumn<int>("expected");
    QTest::newRow("both") << QVariant(0) << 0;
    QTest::newRow("first line") << QVariant(1) << 1;
    QTest::newRow("second line") << QVariant(2) << 2;
    QTest::newRow("null") << QVariant() << 0;
    QTest::newRow("empty text") << QVariant(QString()) << 0;
}

void TestStartup::loadPreferencesReadsProductSelection() {
    QFETCH(QVariant, prodSelect);
    QFETCH(int, expected);
    TestEnv env;
    // The single placeholder is bound to the row's value, a null QVariant included.
    env.db.exec(QStringLiteral("UPDATE ProgInfo SET ProdSelect = ?"), {prodSelect});
    env.settings->setText(QStringLiteral("Prefs"), QStringLiteral("ODD"), QStringLiteral("12"));
    env.settings->setText(QStringLiteral("Prefs"), QStringLiteral("Greet"), QStringLiteral("0"));
    // LoadPreferences fills the session from both the ProgInfo table and the Prefs settings;
    // IntroMusic is never written here, so its default of 1 must come through.
    Startup::LoadPreferences(*env.session);
    QCOMPARE(env.session->ProductSelection, expected);
    QCOMPARE(env.session->PrefOverdueDays, 12);
    QCOMPARE(env.session->PrefGreetSounds, 0);
    QCOMPARE(env.session->PrefIntroMusic, 1);
}

// The result is the first comma-separated field of the first line, with double quotes keeping a
// comma inside the field and a CRLF ending stripped; with no file the result is empty.
void TestStartup::updateDirectory_data() {
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("expected");
    QTest::newRow("one line") << QByteArray("updates\n") << "updates";
    QTest::newRow("first item") << QByteArray("updates,other\nmore") << "updates";
    QTest::newRow("quoted") << QByteArray("\"up, dates\",x\r\n") << "up, dates";
    QTest::newRow("missing file") << QByteArray() << "";
}

void TestStartup::updateDirectory() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    if (!content.isNull()) {
        QFile f(dir.filePath(QStringLiteral("update.DAT"))); // any letter case
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QCOMPARE(Startup::readUpdateDirectory(dir.path()), expected);
}

// FindFiles walks every folder below the root, hidden ones too, counting folders and the files
// whose name matches.
void TestStartup::findFilesCountsFoldersAndFiles() {
    QTemporaryDir dir;
    QDir root(dir.path());
    for (const char* folder : {"a", "a/deep", "b", "c/.hidden"})
        QVERIFY(root.mkpath(QString::fromLatin1(folder)));
    for (const char* file : {"a/deep/qn.mdb", "b/qn.mdb", "c/.hidden/qn.mdb", "b/other.mdb"}) {
        QFile f(root.filePath(QString::fromLatin1(file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    int folders = 0;
    int files = 0;
    QStringList found;
    int repaints = 0;
    // The first callback receives each folder holding a match and the third counts repaints; the
    // middle member is left null here.
    Startup::FindFiles(dir.path(), QStringLiteral("qn.mdb"), folders, files,
                       {[&](const QString& f) { found << f; }, nullptr, [&] { ++repaints; }});
    // The root itself is counted, giving 6 folders for the 5 made.
    QCOMPARE(folders, 6); // root, a, a/deep, b, c, c/.hidden
    QCOMPARE(files, 3);
    found.sort();
    const QString sep = QDir::separator();
    // One entry per folder holding a match, each ending in the separator; other.mdb in b does not
    // match, so b appears once.
    QCOMPARE(found, (QStringList{root.absoluteFilePath(QStringLiteral("a/deep")) + sep,
                                 root.absoluteFilePath(QStringLiteral("b")) + sep,
                                 root.absoluteFilePath(QStringLiteral("c/.hidden")) + sep}));
    // At least one repaint for each file and each folder after the first: here 3 + 6 - 1 = 8.
    QVERIFY(repaints >= files + folders - 1);
}

// Rows pin a 1-based choice in steps of 1/count: with 5 tips, 0.0 up to just below 0.2 gives 1,
// 0.2 gives 2 and 0.99999 gives 5; one tip always gives 1 and no tips gives 0.
void TestStartup::tipChoice_data() {
    QTest::addColumn<double>("random");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::newRow("lowest") << 0.0 << 5 << 1;
    QTest::newRow("just below a step") << 0.1999 << 5 << 1;
    QTest::newRow("on a step") << 0.2 << 5 << 2;
    QTest::newRow("highest") << 0.99999 << 5 << 5;
    QTest::newRow("one tip") << 0.7 << 1 << 1;
    QTest::newRow("no tips") << 0.5 << 0 << 0;
}

void TestStartup::tipChoice() {
    QFETCH(double, random);
    QFETCH(int, count);
    QFETCH(int, index);
    QCOMPARE(Tips::chooseIndex(random, count), index);
}

// found starts true, so the check after the first call proves LoadTips cleared it for a missing
// tipofday.txt.
void TestStartup::tipsFileBlankLinesAndMissingFile() {
    QTemporaryDir dir;
    bool found = true;
    QVERIFY(Tips::LoadTips(dir.path(), &found).isEmpty());
    QVERIFY(!found);
    QFile f(dir.filePath(QStringLiteral("tipofday.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Empty and whitespace-only lines are dropped, leaving two tips in file order.
    f.write("First tip\n\n   \nSecond tip\n");
    f.close();
    QCOMPARE(Tips::LoadTips(dir.path(), &found), (QStringList{"First tip", "Second tip"}));
    QVERIFY(found);
    QVERIFY(Tips::notFoundText().startsWith(QStringLiteral("That the TIPOFDAY.TXT file was not found? \n\nCreate")));
}

// provideDeliveredDatabase puts the qn.mdb found in the program folder into the data folder, and
// returns false when the program folder has none.
void TestStartup::firstStartProvidesTheDeliveredDatabase() {
    QTemporaryDir programDir;
    QTemporaryDir home;
    const QString dataFolder = QDir(home.path()).filePath(QStringLiteral("Pellora"));
    QVERIFY(!Startup::provideDeliveredDatabase(programDir.path(), dataFolder)); // nothing delivered
    // The delivered database is copied from the built program's folder so the test starts from a
    // real file.
    QVERIFY(QFile::copy(QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb")),
                        programDir.filePath(QStringLiteral("qn.mdb"))));
    QVERIFY(Startup::provideDeliveredDatabase(programDir.path(), dataFolder));
    Database db;
    db.open(QDir(dataFolder).filePath(QStringLiteral("qn.mdb")));
    db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Mine')"));
    db.close();
    // A second start keeps the clinic's data.
    QVERIFY(Startup::provideDeliveredDatabase(programDir.path(), dataFolder));
    db.open(QDir(dataFolder).filePath(QStringLiteral("qn.mdb")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt(), 1);
    // No leftover .partial file may remain in the data folder after the copies.
    QVERIFY(!QFile::exists(QDir(dataFolder).filePath(QStringLiteral("qn.mdb.partial"))));
}

void TestStartup::programFolderBesideTheProgram_data() {
    // Folders and a file made under a temporary root; the program's folder and the one expected.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected");
    // A share/pellora folder under the executable folder's parent is chosen; a share folder of
    // other programs, or a plain file named pellora, leaves the executable's own folder.
    QTest::newRow("installed: the shared data beside bin") << QStringList{"usr/bin", "usr/share/pellora"} << ""
                                                           << "usr/bin"
                                                           << "usr/share/pellora";
    QTest::newRow("build tree: the program's own folder") << QStringList{"build"} << ""
                                                          << "build"
                                                          << "build";
    QTest::newRow("a share folder of other programs") << QStringList{"usr/bin", "usr/share/other"} << ""
                                                      << "usr/bin"
                                                      << "usr/bin";
    QTest::newRow("a file, not a folder") << QStringList{"opt/bin", "opt/share"} << "opt/share/pellora"
                                          << "opt/bin"
                                          << "opt/bin";
}

void TestStartup::programFolderBesideTheProgram() {
    QFETCH(QStringList, folders);
    QFETCH(QString, file);
    QFETCH(QString, executable);
    QFETCH(QString, expected);
    QTemporaryDir root;
    const QDir dir(root.path());
    for (const QString& folder : folders)
        QVERIFY(dir.mkpath(folder));
    if (!file.isEmpty()) {
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The executable column names a folder under the temporary root, and programFolder is given
    // that path directly.
    QCOMPARE(Folders::programFolder(dir.filePath(executable)), dir.filePath(expected));
}

// ShutDown closes the database after emptying Groups, _grouptmp and _surveytmp, while _CompTotals
// and patient rows keep their one row.
void TestStartup::shutDownEmptiesTheWorkTables() {
    TestEnv env;
    for (const char* table : {"Groups", "_grouptmp", "_surveytmp", "_CompTotals"})
        env.db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(table)));
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Kept')"));
    Program::ShutDown(*env.session);
    QVERIFY(!env.db.isOpen());
    // A fresh connection reads the file, so the counts reflect what reached the disk.
    Database check;
    check.open(env.dbPath());
    for (const char* table : {"Groups", "_grouptmp", "_surveytmp"})
        QCOMPARE(check.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(), 0);
    QCOMPARE(check.scalar(QStringLiteral("SELECT count(*) FROM _CompTotals")).toInt(), 1);
    QCOMPARE(check.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt(), 1);
}

// A 1024 x 768 screen keeps its own mode; a larger one is given the "800 x 600" layout and no
// message.
void TestStartup::screenMode() {
    TestEnv env;
    const QString warning = QString::fromLatin1(Startup::ScreenSizeWarning);
    Program::CheckScreenSize(*env.session, QSize(1024, 768));
    QCOMPARE(env.session->ScreenMode, QStringLiteral("1024 x 768"));
    // A larger screen has room for everything: its own layout, and nothing said.
    Program::CheckScreenSize(*env.session, QSize(1280, 1024));
    QCOMPARE(env.session->ScreenMode, QStringLiteral("800 x 600"));
    QVERIFY(env.messages.entries.isEmpty());
    // A smaller one hears it at every start until "Don't show again" is ticked.
    env.messages.dontShowAgain << false << true;
    for (int start = 0; start < 3; ++start)
        Program::CheckScreenSize(*env.session, QSize(800, 600));
    QCOMPARE(env.session->ScreenMode, QStringLiteral("800 x 600"));
    QCOMPARE(env.messages.texts(), (QStringList{warning, warning}));
    QCOMPARE(env.messages.entries.last().kind, QStringLiteral("once"));
    QCOMPARE(env.messages.entries.last().title, QStringLiteral("Pellora"));
    // Ticking the box stores HideScreenSizeWarning as 1, which silences later starts.
    QCOMPARE(env.session->settings.number(QStringLiteral("Options"), QStringLiteral("HideScreenSizeWarning")), 1);
}

// Start must either complete, or stop at the locked database showing only the lock message.
void TestStartup::startGoesOnOnlyWhenWhole_data() {
    QTest::addColumn<bool>("lockedElsewhere");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("database free") << false << true << QStringList{};
    QTest::newRow("another workstation holds the database locked")
        << true << false << QStringList{"Could not update; currently locked. Please Try again Later."};
}

void TestStartup::startGoesOnOnlyWhenWhole() {
    QFETCH(bool, lockedElsewhere);
    QFETCH(bool, started);
    QFETCH(QStringList, shown);
    TestEnv env;
    env.db.close();
    env.settings->setText(QStringLiteral("Path"), QStringLiteral("DataPath"), env.folder());
    // Password protection is on with a stored Password that is not a hash, so if the locked case
    // went on to the password window something more would be shown; the started row turns
    // protection off again.
    env.settings->setNumber(QStringLiteral("Prefs"), QStringLiteral("PassProtect"), 1);
    env.settings->setText(QStringLiteral("Prefs"), QStringLiteral("Password"), QStringLiteral("not a hash"));
    // Another workstation's write lock, held for longer than the busy wait.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    other.setDatabaseName(env.dbPath());
    QVERIFY(other.open());
    if (lockedElsewhere)
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    if (started)
        env.settings->setNumber(QStringLiteral("Prefs"), QStringLiteral("PassProtect"), 0);

    QCOMPARE(Program::Start(*env.session, env.folder()), started);
    // Neither the password window nor anything after the failure ran (the screen size check
    // speaks only when the display is not the expected one).
    QStringList texts = env.messages.texts();
    // The screen-size warning depends on the display the test runs on, so it is taken out before
    // comparing.
    texts.removeIf([](const QString& t) { return t.startsWith(QLatin1String("Pellora works best")); });
    QCOMPARE(texts, shown);
    QVERIFY(env.exitCodes.isEmpty());
    // The session's database stays open only after a completed start.
    QCOMPARE(env.db.isOpen(), started);

    other.close();
    // The handle is released before removeDatabase, since Qt warns when a connection is removed
    // while a QSqlDatabase still refers to it.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
