/*
 * Tests the update check from version ordering to the window the user sees.
 * Online::compareVersions and Online::CheckForUpdate are checked directly, and UpdateChecker is
 * checked as the program drives it. Each test starts its own OnlineFixture or TricklingServer,
 * points the checker at it through the loadConfig hook, and uses a TestEnv whose message list
 * records every box the program would show. UpdateChecker::run(false) is the check the user asked
 * for, which shows a wait box and reports problems. run(true) is the quiet start-up check. The
 * result comes back through the checkFinished signal, and a newer version opens a frmFTP window
 * that updateWindow returns.
 */
#include "OnlineFixture.h"
#include "app/frmmain.h"
#include "online/UpdateCheck.h"
#include "online/frmFTP.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Online::UpdateCheckResult;
using Outcome = UpdateCheckResult::Outcome;

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void versionsCompareNumberByNumber_data();
    void versionsCompareNumberByNumber();
    void checkAgainstTheServer_data();
    void checkAgainstTheServer();
    void missingUpdateTxtKeepsTheLastCopy();
    void offlineServerSaysSo();
    void aSlowServerCannotHoldTheCheck();
    void closingDuringACheckNeitherWaitsNorCrashes();
    void withoutConfigurationOnlyTheMenuItemSpeaks();
    void yesStartsTheUpdaterThenShutsDown();
    void startupCounterDrivesTheCheck_data();
    void startupCounterDrivesTheCheck();
};

// Each row gives the expected sign of compareVersions(a, b). Parts are compared as numbers: in
// "3.00.0010" against "3.0.9", 3 equals 3, 0 equals 0 and 10 beats 9, so the result is 1.
void TestUpdateCheck::versionsCompareNumberByNumber_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("next build") << "3.00.0004"
                                << "3.00.0005" << -1;
    QTest::newRow("same text") << "3.00.0004"
                               << "3.00.0004" << 0;
    QTest::newRow("10 after 9") << "9.0"
                                << "10.0" << -1;
    QTest::newRow("3.1 after 3.00.0004") << "3.00.0004"
                                         << "3.1" << -1;
    QTest::newRow("leading zeros are numbers") << "3.00.0010"
                                               << "3.0.9" << 1;
    QTest::newRow("missing part is 0") << "3.0"
                                       << "3.0.0" << 0;
    QTest::newRow("missing part is older") << "3.0"
                                           << "3.0.1" << -1;
    // Surrounding blanks are ignored, so " 1.2 " and "1.2" compare equal.
    QTest::newRow("blanks around") << " 1.2 "
                                   << "1.2" << 0;
    // A part that is not a number still orders: "beta" sorts before "rc".
    QTest::newRow("text part") << "1.0.beta"
                               << "1.0.rc" << -1;
}

// Both argument orders are checked, so every row also requires the reversed comparison to give
// exactly the negated result.
void TestUpdateCheck::versionsCompareNumberByNumber() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(Online::compareVersions(a, b), order);
    QCOMPARE(Online::compareVersions(b, a), -order);
}

// Columns: the installed version, the exact bytes served as Update.txt, whether the user asked
// (and so gets the wait box), the expected outcome, and the server version the window must show.
void TestUpdateCheck::checkAgainstTheServer_data() {
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QByteArray>("updateTxt");
    QTest::addColumn<bool>("userAsked");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("serverVersion");
    // Only the text before the comma is the version, and a CRLF line end is accepted.
    QTest::newRow("newer build") << "3.00.0004" << QByteArray("3.00.0005,pellora_3.00.0005_amd64.deb\r\n") << true
                                 << Outcome::UpdateAvailable << "3.00.0005";
    QTest::newRow("equal") << "3.00.0004" << QByteArray("3.00.0004\n") << false << Outcome::UpToDate << "3.00.0004";
    // Double quotes around the number are accepted, and 10.0 is newer than 9.0 because parts
    // compare as numbers.
    QTest::newRow("10.0 over 9.0") << "9.0" << QByteArray("\"10.0\"\n") << false << Outcome::UpdateAvailable << "10.0";
    // An older number on the server is UpToDate, not an offer.
    QTest::newRow("older on the server") << "10.0" << QByteArray("9.0\n") << true << Outcome::UpToDate << "9.0";
    // Whatever is not a release number is never offered, however it compares.
    QTest::newRow("garbage") << "1.0" << QByteArray("<html><body>Not found</body></html>\n") << false << Outcome::Failed
                             << "";
    QTest::newRow("words after the number") << "1.0" << QByteArray("2.0 beta\n") << true << Outcome::Failed << "";
    QTest::newRow("too many parts") << "1.0" << QByteArray("2.0.0.0.1\n") << false << Outcome::Failed << "";
    // A package field holding shell syntax makes the whole line fail, even though the version
    // before it is valid.
    QTest::newRow("package name with shell words")
        << "1.0" << QByteArray("2.0.0,p.deb$(sudo sh -c 'id>PWNED')\n") << true << Outcome::Failed << "";
    // Larger than a version file can be: not fetched at all.
    QTest::newRow("huge file") << "1.0" << QByteArray("9.9.9\n") + QByteArray(Online::MaxLineFileBytes, '\n') << false
                               << Outcome::Failed << "";
}

// The whole check as the user meets it: in the background (with the wait box when the user
// asked), then the window with both versions or nothing.
void TestUpdateCheck::checkAgainstTheServer() {
    QFETCH(QString, installed);
    QFETCH(QByteArray, updateTxt);
    QFETCH(bool, userAsked);
    QFETCH(Outcome, outcome);
    QFETCH(QString, serverVersion);
    OnlineFixture online;
    QVERIFY(online.start());
    online.put(QStringLiteral("Update.txt"), updateTxt);
    TestEnv env;
    QWidget owner;
    // The second argument is the shut-down callback, left empty here. The owner widget parents the
    // update window.
    UpdateChecker checker(*env.session, {}, &owner);
    checker.loadConfig = [&] { return online.config(); };
    checker.installedVersion = installed;
    checker.downloadFolder = online.downloads.path();
    QString waitText;
    // The box text is captured when waitShown fires, because the box is closed again by the time
    // the check finishes.
    connect(&checker, &UpdateChecker::waitShown, [&](frmwait* box) { waitText = box->text(); });
    QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
    checker.run(!userAsked);
    QCOMPARE(waitText, userAsked ? QStringLiteral("Checking for updates, please wait.") : QString());
    QVERIFY(finished.wait(30000));
    // checkFinished carries the UpdateCheckResult as its first argument.
    QCOMPARE(finished.first().first().value<UpdateCheckResult>().outcome, outcome);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The wait box must be gone on every outcome. QTRY allows for it closing just after the
    // signal.
    QTRY_VERIFY(std::none_of(windows.begin(), windows.end(),
                             [](QWidget* w) { return w->objectName() == QLatin1String("frmwait") && w->isVisible(); }));
    const bool offered = outcome == Outcome::UpdateAvailable;
    // A window exists exactly when an update is available.
    QCOMPARE(bool(checker.updateWindow()), offered);
    if (offered) {
        frmFTP* w = checker.updateWindow();
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        QCOMPARE(w->windowTitle(), QStringLiteral("Update Available"));
        QCOMPARE(w->yourVersion(), installed);
        QCOMPARE(w->newVersion(), serverVersion);
        // Pressing No must close the window and clear the checker's pointer to it.
        w->findChild<QPushButton*>(QStringLiteral("cmdNo"))->click();
        QTRY_VERIFY(!checker.updateWindow());
    }
    // No row shows any message box, not even failed rows the user asked for.
    QVERIFY(env.messages.entries.isEmpty());
    // Update.txt is saved to the download folder exactly when it fits the size limit.
    QCOMPARE(QFile::exists(online.downloaded(QStringLiteral("Update.txt"))),
             updateTxt.size() <= Online::MaxLineFileBytes);
}

// A previously downloaded Update.txt stands in when the server has none.
void TestUpdateCheck::missingUpdateTxtKeepsTheLastCopy() {
    OnlineFixture online;
    QVERIFY(online.start());
    {
        QFile last(online.downloaded(QStringLiteral("Update.txt")));
        QVERIFY(last.open(QIODevice::WriteOnly));
        last.write("2.5\n");
    }
    // Nothing was put on the server, so the check can only use the 2.5 written locally, which is
    // newer than the installed 2.0.
    UpdateCheckResult r = Online::CheckForUpdate(online.config(), QStringLiteral("2.0"), online.downloads.path());
    QCOMPARE(r.outcome, Outcome::UpdateAvailable);
    QCOMPARE(r.serverVersion, QStringLiteral("2.5"));
    QFile::remove(online.downloaded(QStringLiteral("Update.txt")));
    // With neither a server copy nor a local copy, the check fails.
    r = Online::CheckForUpdate(online.config(), QStringLiteral("2.0"), online.downloads.path());
    QCOMPARE(r.outcome, Outcome::Failed);
}

// An unreachable server, on a user-asked run, gives exactly one Information box with the
// connection text and no window.
void TestUpdateCheck::offlineServerSaysSo() {
    TestEnv env;
    UpdateChecker checker(*env.session, {}, nullptr);
    checker.loadConfig = [] { return OnlineFixture::offline(); };
    QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
    checker.run(false);
    QVERIFY(finished.wait(30000));
    QCOMPARE(env.messages.texts(),
             QStringList{"Pellora could not connect to the server.  Make sure you are connected to the internet and "
                         "your firewall settings allow you access."});
    QCOMPARE(env.messages.entries.first().icon, MsgIcon::Information);
    QVERIFY(!checker.updateWindow());
}

// A server that answers two bytes a second holds neither the window nor, past the time
// limit, the check.
void TestUpdateCheck::aSlowServerCannotHoldTheCheck() {
    // The server sends two bytes a second, so only the checker's time limit can end the check.
    TricklingServer slow;
    QVERIFY(slow.start());
    TestEnv env;
    UpdateChecker checker(*env.session, {}, nullptr);
    checker.loadConfig = [&] { return slow.config(); };
    // Two seconds keeps the test short. The 30-second wait below is far beyond that limit.
    checker.timeLimit = std::chrono::seconds(2);
    QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
    checker.run(true);
    // run returns at once while the check goes on in the background.
    QVERIFY(checker.running());
    // Waiting for a connection makes sure the time limit, not a refused connection, is what ends
    // the check.
    QTRY_VERIFY(slow.connections > 0);
    QVERIFY(finished.wait(30000));
    // Any outcome except UpdateAvailable is acceptable here.
    QVERIFY(finished.first().first().value<UpdateCheckResult>().outcome != Outcome::UpdateAvailable);
    QVERIFY(!checker.updateWindow());
}

// The program closing while the server dawdles: the check is called off at once, and its end
// reaches nothing that is gone.
void TestUpdateCheck::closingDuringACheckNeitherWaitsNorCrashes() {
    // The test never deletes the checker itself. Deleting the owner must end the check.
    TricklingServer slow;
    QVERIFY(slow.start());
    TestEnv env;
    auto* owner = new QWidget;
    auto* checker = new UpdateChecker(*env.session, {}, owner);
    checker->loadConfig = [&] { return slow.config(); };
    checker->run(false);
    QTRY_VERIFY(slow.connections > 0);
    QElapsedTimer closing;
    closing.start();
    // Deleting the owner must return promptly rather than wait for the slow server.
    delete owner;
    // Far below the minute the check may take.
    QVERIFY2(closing.elapsed() < 20000, qPrintable(QString::number(closing.elapsed())));
    // The pause lets any late end of the check arrive. It must show no message.
    QTest::qWait(300);
    QVERIFY(env.messages.entries.isEmpty());
}

// With an empty configuration, the quiet run says nothing. The user-asked run shows a single "not
// configured" box. Neither run shows a wait box.
void TestUpdateCheck::withoutConfigurationOnlyTheMenuItemSpeaks() {
    TestEnv env;
    UpdateChecker checker(*env.session, {}, nullptr);
    checker.loadConfig = [] { return OnlineConfig{}; };
    QSignalSpy waits(&checker, &UpdateChecker::waitShown);
    checker.run(true);
    QVERIFY(env.messages.entries.isEmpty());
    checker.run(false);
    QCOMPARE(env.messages.entries.size(), 1);
    QVERIFY(env.messages.lastText().contains(QStringLiteral("not configured")));
    QCOMPARE(waits.count(), 0);
}

void TestUpdateCheck::yesStartsTheUpdaterThenShutsDown() {
    OnlineFixture online;
    QVERIFY(online.start());
    online.put(QStringLiteral("Update.txt"), "3.00.0005\n");
    TestEnv env;
    QStringList started;
    QList<QStringList> arguments;
    // The startProgram hook records the file name and arguments instead of launching anything, and
    // reports success.
    env.session->startProgram = [&](const QString& program, const QStringList& args) {
        started << QFileInfo(program).fileName();
        arguments << args;
        return true;
    };
    int shutDowns = 0;
    UpdateChecker checker(
        *env.session, [&] { ++shutDowns; }, nullptr);
    checker.loadConfig = [&] { return online.config(); };
    checker.installedVersion = QStringLiteral("3.00.0004");
    checker.downloadFolder = online.downloads.path();
    checker.run(false);
    QTRY_VERIFY_WITH_TIMEOUT(checker.updateWindow(), 30000);
    // Yes must start pellora-update with the program folder, in native separators, as its only
    // argument, then call the shut-down callback exactly once.
    checker.updateWindow()->findChild<QPushButton*>(QStringLiteral("cmdYes"))->click();
    QCOMPARE(started, QStringList{"pellora-update"});
    QCOMPARE(arguments, QList<QStringList>{{QDir::toNativeSeparators(env.session->ProgramFolder)}});
    QCOMPARE(shutDowns, 1);
}

// TimeSinceUCheck is stored as text. A missing value counts as 10. At 10 the check runs and the
// counter resets to "0". Below 10 it only counts up by one. DoUpdates 0 neither checks nor touches
// the counter.
void TestUpdateCheck::startupCounterDrivesTheCheck_data() {
    QTest::addColumn<int>("doUpdates");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("serverContacts");
    QTest::addColumn<QString>("storedAfter");
    QTest::newRow("missing counter counts as 10") << 1 << QString() << 1 << "0";
    QTest::newRow("counter 10 checks") << 1 << "10" << 1 << "0";
    QTest::newRow("counter 3 counts up") << 1 << "3" << 0 << "4";
    QTest::newRow("DoUpdates 0 leaves it") << 0 << "10" << 0 << "10";
}

// The main window's start-up tasks reach the real server only when the counter says so.
void TestUpdateCheck::startupCounterDrivesTheCheck() {
    QFETCH(int, doUpdates);
    QFETCH(QString, stored);
    QFETCH(int, serverContacts);
    QFETCH(QString, storedAfter);
    OnlineFixture online;
    QVERIFY(online.start());
    online.put(QStringLiteral("Update.txt"), "1.0.0\n");
    TestEnv env;
    // Overdue checks, download messages and start-up tips are switched off, so only the update
    // check can contact the server or show a box.
    env.session->PrefOverdueCheck = 0;
    env.session->PrefDownloadMessages = 0;
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    // A null stored value leaves the key absent from the settings.
    if (!stored.isNull())
        env.settings->setText(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck"), stored);
    env.session->PrefAutoUpdate = doUpdates;
    // The session counter is loaded from the settings, as the program does at start.
    env.session->TimeSinceUpdateCheck =
        env.settings->number(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck"));
    frmmain w(*env.session);
    w.updateChecker()->loadConfig = [&] { return online.config(); };
    w.updateChecker()->downloadFolder = online.downloads.path();
    // The start-up handler is called directly instead of waiting for its timer.
    w.tmrloadevent_Timer();
    // The number of connections shows whether the start-up path reached the server.
    QTRY_COMPARE(online.server.connectionsOpened(), serverContacts);
    QCOMPARE(env.settings->text(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck")), storedAfter);
    QTRY_VERIFY(!w.updateChecker()->running());
    QVERIFY(!w.updateChecker()->updateWindow()); // 1.0.0 is what runs here
    QVERIFY(env.messages.entries.isEmpty());

    // " Check for Updates" checks whatever the counter says, and starts it again.
    w.dispatch(QStringLiteral("Updates"));
    QTRY_COMPARE(online.server.connectionsOpened(), serverContacts + 1);
    // After the menu item, the counter is reset to "0" whatever it was before.
    QCOMPARE(env.settings->text(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck")), QStringLiteral("0"));
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
