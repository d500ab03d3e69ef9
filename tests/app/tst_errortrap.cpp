/*
 * Exercises ErrorTrap::ReportError and ErrorTrap::guard, each case against a fresh TestEnv whose
 * session, message recorder, settings, exit codes and database let the test read back what the
 * trap did. Each case calls the trap and catches ProgramEnded where the program is expected to
 * end. It then compares the recorded message texts and icons, the exit codes, the rows in the
 * Errorfile table and any settings written. Data-driven cases pair an error number with the exact
 * texts expected. The other cases cover logging an unknown error, a log that cannot be written,
 * data-folder recovery, a server setting, a single document retry and the guard wrapper.
 */
#include "core/ErrorTrap.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// QTest runs each private slot as a test function, and a slot with a matching _data slot runs once
// per row added there.
class TestErrorTrap : public QObject {
    Q_OBJECT
private slots:
    void knownNumbers_data();
    void knownNumbers();
    void unknownErrorShowsFourLinesLogsAndEnds();
    void emptyNamesAreLeftNull();
    void logFailureIsTriedOnceMore();
    void dataPathRecovery_data();
    void dataPathRecovery();
    void documentRecoveryRetriesOnce();
    void serverThatCannotBeOpenedIsNoFolder();
    void guardUsesTheHandlersNames();
};

// Rows for numbers the trap handles by itself. Each row gives the description passed in, the exact
// texts expected (empty where the trap stays silent), whether the program must end, and the icon
// of the shown message.
void TestErrorTrap::knownNumbers_data() {
    QTest::addColumn<long>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("icon"); // of the message shown, when there is one
    // Cast once so rows hold the same int that knownNumbers reads back through int(e.icon).
    const int info = int(MsgIcon::Information);
    QTest::newRow("7") << 7L << "Out of memory"
                       << QStringList{"There has been a memory error. Please call Pellora support for help with "
                                      "reconfiguring the memory of this computer."}
                       << true << int(MsgIcon::Critical);
    // Silent rows expect no entries, so their icon value of 0 is never compared by the loop in
    // knownNumbers.
    QTest::newRow("364 silent") << 364L << "" << QStringList{} << false << 0;
    QTest::newRow("429 silent") << 429L << "" << QStringList{} << false << 0;
    QTest::newRow("32755 silent") << 32755L << "" << QStringList{} << false << 0;
    // The description "x" appears nowhere in the expected text, so for this number the shown text
    // does not depend on the description.
    QTest::newRow("3021") << 3021L << "x" << QStringList{"You must Select a record First."} << false << info;
    // The expected text begins with the same sentence as the description passed in and adds a
    // request to try later.
    QTest::newRow("3260") << 3260L << "Could not update; currently locked."
                          << QStringList{"Could not update; currently locked. Please Try again Later."} << false
                          << info;
    QTest::newRow("4605") << 4605L << ""
                          << QStringList{"There are no merge Fields in this Document. Please edit the template from "
                                         "template maintenance and add mergefields."}
                          << false << info;
    // With this context (no sixth argument) 5152 is expected to do nothing;
    // documentRecoveryRetriesOnce passes a sixth argument and gets recovery instead.
    QTest::newRow("5152 other context") << 5152L << "" << QStringList{} << false << 0;
    QTest::newRow("5631") << 5631L << ""
                          << QStringList{"There are no Records to Merge at this time. Add an Event and Then Try again."}
                          << false << info;
    // With 7, one of the only two rows that end the program after the message; like every other
    // row, it still expects nothing logged.
    QTest::newRow("7866") << 7866L << "" << QStringList{"Data.mdb Could not be located."} << true << info;
}

// Runs one row; the flag records whether the trap returned or threw ProgramEnded, so it can be
// compared with the row's ends column.
void TestErrorTrap::knownNumbers() {
    QFETCH(long, number);
    QFETCH(QString, description);
    QFETCH(QStringList, texts);
    QFETCH(bool, ends);
    QFETCH(int, icon);
    // A new TestEnv per row keeps messages, exit codes and Errorfile rows from carrying over
    // between rows.
    TestEnv env;
    bool ended = false;
    try {
        ErrorTrap::ReportError(*env.session, number, description, QStringLiteral("frmX"), QStringLiteral("cmd_Click"));
    } catch (const ProgramEnded&) {
        ended = true;
    }
    QCOMPARE(env.messages.texts(), texts);
    QCOMPARE(ended, ends);
    // An ending must record exactly one exit code, so a throw without an exit, or an exit without
    // a throw, fails here.
    QCOMPARE(env.exitCodes.size(), ends ? 1 : 0);
    for (const auto& e : env.messages.entries) {
        // Beep entries carry no title or icon to check, so only shown messages are compared.
        if (e.kind == QLatin1String("beep"))
            continue;
        QCOMPARE(e.title, QStringLiteral("Pellora"));
        QCOMPARE(int(e.icon), icon);
    }
    // Known numbers are never logged, whether or not they end the program.
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Errorfile")).toInt(), 0);
}

// An unknown number is expected to show one critical message with four carriage-return-separated
// lines, write one Errorfile row and end the program.
void TestErrorTrap::unknownErrorShowsFourLinesLogsAndEnds() {
    TestEnv env;
    QVERIFY_THROWS_EXCEPTION(ProgramEnded,
                             ErrorTrap::ReportError(*env.session, 94, QStringLiteral("Invalid use of Null"),
                                                    QStringLiteral("frmSurvey"), QStringLiteral("cmdSave_Click")));
    QCOMPARE(env.messages.texts(), QStringList{"Error: 94\rMessage: Invalid use of Null\rForm: frmSurvey\r"
                                               "Called From: cmdSave_Click"});
    QCOMPARE(env.messages.entries.first().icon, MsgIcon::Critical);
    QCOMPARE(env.exitCodes.size(), 1);
    const QSqlRecord row = env.db.requireRow(QStringLiteral("SELECT * FROM Errorfile"));
    QCOMPARE(row.value(QStringLiteral("ErrNum")).toInt(), 94);
    QCOMPARE(row.value(QStringLiteral("ErrDesc")).toString(), QStringLiteral("Invalid use of Null"));
    QCOMPARE(row.value(QStringLiteral("ErrFormName")).toString(), QStringLiteral("frmSurvey"));
    QCOMPARE(row.value(QStringLiteral("ErrCallfrm")).toString(), QStringLiteral("cmdSave_Click"));
    // A fixed expected value means the timestamp must come from the test environment's clock, not
    // the real time.
    QCOMPARE(row.value(QStringLiteral("ErrTimeStamp")).toString(), QStringLiteral("2026-06-15 10:30:00"));
    // No user name is stored in this environment, so erruser stays null.
    QVERIFY(row.value(QStringLiteral("erruser")).isNull());
}

// Null description and form name still give their labelled lines in the message, with nothing
// after the label, but are stored as SQL NULL, not as empty text.
void TestErrorTrap::emptyNamesAreLeftNull() {
    TestEnv env;
    QVERIFY_THROWS_EXCEPTION(
        ProgramEnded, ErrorTrap::ReportError(*env.session, 5, QString(), QString(), QStringLiteral("Clean_Tables")));
    // Traced: number 5, null description and null form give "Error: 5", "Message: ", "Form: " and
    // "Called From: Clean_Tables", joined by carriage returns.
    QCOMPARE(env.messages.lastText(), QStringLiteral("Error: 5\rMessage: \rForm: \rCalled From: Clean_Tables"));
    const QSqlRecord row = env.db.requireRow(QStringLiteral("SELECT * FROM Errorfile"));
    QVERIFY(row.value(QStringLiteral("ErrDesc")).isNull());
    QVERIFY(row.value(QStringLiteral("ErrFormName")).isNull());
    QCOMPARE(row.value(QStringLiteral("ErrCallfrm")).toString(), QStringLiteral("Clean_Tables"));
}

// With Errorfile dropped, the insert fails; the test expects exactly one further message (two in
// all) and a single exit, so the trap must not repeat itself reporting its own logging failure.
void TestErrorTrap::logFailureIsTriedOnceMore() {
    TestEnv env;
    env.db.exec(QStringLiteral("DROP TABLE Errorfile")); // the log cannot be written
    QVERIFY_THROWS_EXCEPTION(ProgramEnded,
                             ErrorTrap::ReportError(*env.session, 11, QStringLiteral("Division by zero"),
                                                    QStringLiteral("frmDoseSch"), QStringLiteral("FigureDate")));
    QCOMPARE(env.messages.texts().size(), 2); // shown once more
    QCOMPARE(env.exitCodes.size(), 1);        // and the program still ends
}

// Rows for the two numbers that start data-folder recovery. texts lists every message and
// folder-picker caption in order, saved says whether Path/DataPath must be written, and restarted
// says whether startProgram must be called.
void TestErrorTrap::dataPathRecovery_data() {
    QTest::addColumn<long>("number");
    QTest::addColumn<int>("pick"); // 0 cancel, 1 a folder without qn.mdb then cancel, 2 a good folder
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("restarted");
    // Shown when the picked folder lacks the data file; the picker then opens again.
    const QString wrong = "The folder you chose does not hold the Pellora data file qn.mdb. Please choose the folder "
                          "that holds it.";
    QTest::newRow("invalid path, cancelled") << -2147467259L << 0
                                             << QStringList{"The Data path is invalid, Please locate a new path.",
                                                            "Select the data folder", "You must select a valid Path."}
                                             << false << false;
    // An empty folder, then cancel: the wrong-folder text sits between two picker captions, and
    // the final refusal follows.
    QTest::newRow("invalid path, empty folder then cancel")
        << -2147467259L << 1
        << QStringList{"The Data path is invalid, Please locate a new path.", "Select the data folder", wrong,
                       "Select the data folder", "You must select a valid Path."}
        << false << false;
    // For this number a good folder is saved but only a restart message is shown; startProgram is
    // not called.
    QTest::newRow("invalid path, good folder") << -2147467259L << 2
                                               << QStringList{"The Data path is invalid, Please locate a new path.",
                                                              "Select the data folder", "Please restart Pellora."}
                                               << true << false;
    QTest::newRow("53, cancelled") << 53L << 0
                                   << QStringList{"Can't find data path. Please Locate.", "Select the data folder",
                                                  "Pellora will not function with out a valid path."}
                                   << false << false;
    // For 53 a good folder is saved and the program is launched again with no closing message.
    QTest::newRow("53, good folder") << 53L << 2
                                     << QStringList{"Can't find data path. Please Locate.", "Select the data folder"}
                                     << true << true;
}

void TestErrorTrap::dataPathRecovery() {
    QFETCH(long, number);
    QFETCH(int, pick);
    QFETCH(QStringList, texts);
    QFETCH(bool, saved);
    QFETCH(bool, restarted);
    TestEnv env;
    // Two folders: one left empty, the other given a copy of the test database.
    QTemporaryDir empty;
    QTemporaryDir good;
    // Upper case, as a folder copied from another system may hold it: found all the same.
    QFile(env.dbPath()).copy(QDir(good.path()).filePath(QStringLiteral("QN.MDB")));
    // folderPicks supplies one answer per picker, and a null QString stands for cancel. Pick 1
    // queues the empty folder and then cancel, pick 0 only cancel, and pick 2 the good folder.
    if (pick == 1)
        env.messages.folderPicks << empty.path() << QString();
    else
        env.messages.folderPicks << (pick == 2 ? good.path() : QString());
    QStringList started;
    // Replaces the launcher so nothing real starts; the lambda records the program name and
    // reports success.
    env.session->startProgram = [&](const QString& program, const QStringList&) {
        started << program;
        return true;
    };
    // Every row ends the program, whether recovery found a folder or not.
    QVERIFY_THROWS_EXCEPTION(
        ProgramEnded, ErrorTrap::ReportError(*env.session, number, QString(), QString(), QStringLiteral("Sub Main")));
    QCOMPARE(env.messages.texts(), texts);
    QCOMPARE(env.settings->contains(QStringLiteral("Path"), QStringLiteral("DataPath")), saved);
    // Compared as QDir, not as strings, so the stored path need not be spelled exactly like the
    // temporary path.
    if (saved)
        QCOMPARE(QDir(env.settings->text(QStringLiteral("Path"), QStringLiteral("DataPath"))), QDir(good.path()));
    QCOMPARE(started.size(), restarted ? 1 : 0);
    // Recovery numbers write nothing to Errorfile.
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Errorfile")).toInt(), 0);
}

// Several workstations: a server that cannot be opened is said as it is, and no data folder is
// asked for, since the server's address is the setting.
void TestErrorTrap::serverThatCannotBeOpenedIsNoFolder() {
    TestEnv env;
    // A Path/Server setting changes how the trap treats the same number that asks for a folder in
    // dataPathRecovery.
    env.settings->setText(QStringLiteral("Path"), QStringLiteral("Server"),
                          QStringLiteral("postgresql://clinic/pellora"));
    QVERIFY_THROWS_EXCEPTION(ProgramEnded,
                             ErrorTrap::ReportError(*env.session, -2147467259L,
                                                    QStringLiteral("The database server clinic cannot be reached."),
                                                    QString(), QStringLiteral("Sub Main")));
    // Only the description passed in is shown; no picker caption follows.
    QCOMPARE(env.messages.texts(), QStringList{"The database server clinic cannot be reached."});
    // Exactly one exit, with code 1.
    QCOMPARE(env.exitCodes, QList<int>{1});
    // No data path is written, since no folder was asked for.
    QVERIFY(!env.settings->contains(QStringLiteral("Path"), QStringLiteral("DataPath")));
}

// 5152 with a sixth argument and a pending document name is expected to call createNewEd once with
// that name. The nested report from inside that call must not lead to a second call.
void TestErrorTrap::documentRecoveryRetriesOnce() {
    TestEnv env;
    int calls = 0;
    // The name the retry must receive, and which must be cleared afterwards.
    env.session->PendingDocumentName = QStringLiteral("Sleep Hygiene");
    env.session->createNewEd = [&](const QString& name) {
        ++calls;
        QCOMPARE(name, QStringLiteral("Sleep Hygiene"));
        // The retry fails the same way: the trap must not loop.
        ErrorTrap::ReportError(*env.session, 5152, QString(), QStringLiteral("frmMaintainDocs"),
                               QStringLiteral("CreateNewEd"), QStringLiteral("CreateDoc"));
    };
    // The outer report expects no ProgramEnded: recovery returns normally.
    ErrorTrap::ReportError(*env.session, 5152, QString(), QStringLiteral("frmMaintainDocs"),
                           QStringLiteral("CreateNewEd"), QStringLiteral("CreateDoc"));
    QCOMPARE(calls, 1);
    QVERIFY(env.session->PendingDocumentName.isEmpty());
    // Recovery is also expected to leave a Documents folder under the environment's folder.
    QVERIFY(QDir(QDir(env.folder()).filePath(QStringLiteral("Documents"))).exists());
}

// guard runs the lambda and reports any error through the trap, using the form and procedure names
// given to guard.
void TestErrorTrap::guardUsesTheHandlersNames() {
    TestEnv env;
    // A query on a missing table gives an error the trap does not know, so the program ends and
    // the message carries guard's names.
    QVERIFY_THROWS_EXCEPTION(
        ProgramEnded, ErrorTrap::guard(*env.session, QStringLiteral("frmCompany"), QStringLiteral("cmdSave_Click"),
                                       [&] { env.db.exec(QStringLiteral("SELECT * FROM nosuch")); }));
    QVERIFY(env.messages.lastText().contains(QStringLiteral("\rForm: frmCompany\rCalled From: cmdSave_Click")));
    // A known number inside a handler: reported, and the program goes on.
    TestEnv other;
    // The text expected is the one knownNumbers expects for 3021, so requireRow on an empty ptdata
    // must reach the trap as that number, and the program continues.
    ErrorTrap::guard(*other.session, QStringLiteral("frmbrowse"), QStringLiteral("cmdOK_Click"),
                     [&] { other.db.requireRow(QStringLiteral("SELECT * FROM ptdata")); });
    QCOMPARE(other.messages.texts(), QStringList{"You must Select a record First."});
    QVERIFY(other.exitCodes.isEmpty());
}

// Expands to a main that creates the application object the widgets need and runs every slot of
// TestErrorTrap.
QTEST_MAIN(TestErrorTrap)
#include "tst_errortrap.moc"
