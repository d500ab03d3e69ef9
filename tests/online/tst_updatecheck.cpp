#include "OnlineFixture.h"
#include "app/frmmain.h"
#include "online/UpdateCheck.h"
#include "online/frmFTP.h"
#include "support/TestEnv.h"

#include <QApplication>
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
    void withoutConfigurationOnlyTheMenuItemSpeaks();
    void yesStartsTheUpdaterThenShutsDown();
    void startupCounterDrivesTheCheck_data();
    void startupCounterDrivesTheCheck();
};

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
    QTest::newRow("blanks around") << " 1.2 "
                                   << "1.2" << 0;
    QTest::newRow("text part") << "1.0.beta"
                               << "1.0.rc" << -1;
}

void TestUpdateCheck::versionsCompareNumberByNumber() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(Online::compareVersions(a, b), order);
    QCOMPARE(Online::compareVersions(b, a), -order);
}

void TestUpdateCheck::checkAgainstTheServer_data() {
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QByteArray>("updateTxt");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("serverVersion");
    QTest::newRow("newer build") << "3.00.0004" << QByteArray("3.00.0005,pellora_3.00.0005_amd64.deb\r\n") << true
                                 << "3.00.0005";
    QTest::newRow("equal") << "3.00.0004" << QByteArray("3.00.0004\n") << false << "3.00.0004";
    QTest::newRow("10.0 over 9.0") << "9.0" << QByteArray("\"10.0\"\n") << true << "10.0";
    QTest::newRow("older on the server") << "10.0" << QByteArray("9.0\n") << false << "9.0";
}

// The whole check as the user meets it: wait box, then the window with both versions or nothing.
void TestUpdateCheck::checkAgainstTheServer() {
    QFETCH(QString, installed);
    QFETCH(QByteArray, updateTxt);
    QFETCH(bool, offered);
    QFETCH(QString, serverVersion);
    OnlineFixture online;
    QVERIFY(online.start());
    online.put(QStringLiteral("Update.txt"), updateTxt);
    TestEnv env;
    QWidget owner;
    UpdateChecker checker(*env.session, {}, &owner);
    checker.loadConfig = [&] { return online.config(); };
    checker.installedVersion = installed;
    checker.downloadFolder = online.downloads.path();
    QString waitText;
    connect(&checker, &UpdateChecker::waitShown, [&](frmwait* box) { waitText = box->text(); });
    checker.run(true);
    QCOMPARE(waitText, QStringLiteral("Checking for updates, please wait."));
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
                         [](QWidget* w) { return w->objectName() == QLatin1String("frmwait") && w->isVisible(); }));
    QCOMPARE(bool(checker.updateWindow()), offered);
    if (offered) {
        frmFTP* w = checker.updateWindow();
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        QCOMPARE(w->windowTitle(), QStringLiteral("Update Available"));
        QCOMPARE(w->yourVersion(), installed);
        QCOMPARE(w->newVersion(), serverVersion);
        w->findChild<QPushButton*>(QStringLiteral("cmdNo"))->click();
        QTRY_VERIFY(!checker.updateWindow());
    }
    QVERIFY(env.messages.entries.isEmpty());
    QVERIFY(QFile::exists(online.downloaded(QStringLiteral("Update.txt"))));
}

void TestUpdateCheck::missingUpdateTxtKeepsTheLastCopy() {
    OnlineFixture online;
    QVERIFY(online.start());
    {
        QFile last(online.downloaded(QStringLiteral("Update.txt")));
        QVERIFY(last.open(QIODevice::WriteOnly));
        last.write("2.5\n");
    }
    UpdateCheckResult r = Online::CheckForUpdate(online.config(), QStringLiteral("2.0"), online.downloads.path());
    QCOMPARE(r.outcome, Outcome::UpdateAvailable);
    QCOMPARE(r.serverVersion, QStringLiteral("2.5"));
    QFile::remove(online.downloaded(QStringLiteral("Update.txt")));
    r = Online::CheckForUpdate(online.config(), QStringLiteral("2.0"), online.downloads.path());
    QCOMPARE(r.outcome, Outcome::Failed);
}

void TestUpdateCheck::offlineServerSaysSo() {
    TestEnv env;
    UpdateChecker checker(*env.session, {}, nullptr);
    checker.loadConfig = [] { return OnlineFixture::offline(); };
    QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
    checker.run(false);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(env.messages.texts(),
             QStringList{"Pellora could not connect to the server.  Make sure you are connected to the internet and "
                         "your firewall settings allow you access."});
    QCOMPARE(env.messages.entries.first().icon, MsgIcon::Information);
    QVERIFY(!checker.updateWindow());
}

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
    QVERIFY(checker.updateWindow());
    checker.updateWindow()->findChild<QPushButton*>(QStringLiteral("cmdYes"))->click();
    QCOMPARE(started, QStringList{"pellora-update"});
    QCOMPARE(arguments, QList<QStringList>{{QDir::toNativeSeparators(env.session->ProgramFolder)}});
    QCOMPARE(shutDowns, 1);
}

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
    env.session->PrefOverdueCheck = 0;
    env.session->PrefDownloadMessages = 0;
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    if (!stored.isNull())
        env.settings->setText(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck"), stored);
    env.session->PrefAutoUpdate = doUpdates;
    env.session->TimeSinceUpdateCheck =
        env.settings->number(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck"));
    frmmain w(*env.session);
    w.updateChecker()->loadConfig = [&] { return online.config(); };
    w.updateChecker()->downloadFolder = online.downloads.path();
    w.tmrloadevent_Timer();
    QTRY_COMPARE(online.server.connectionsOpened(), serverContacts);
    QCOMPARE(env.settings->text(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck")), storedAfter);
    QVERIFY(!w.updateChecker()->updateWindow()); // 1.0.0 is what runs here
    QVERIFY(env.messages.entries.isEmpty());

    // " Check for Updates" checks whatever the counter says, and starts it again.
    w.dispatch(QStringLiteral("Updates"));
    QTRY_COMPARE(online.server.connectionsOpened(), serverContacts + 1);
    QCOMPARE(env.settings->text(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck")), QStringLiteral("0"));
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
