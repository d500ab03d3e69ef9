/*
 * Exercises the startup windows as real widgets: the splash, the tip window, the first-install
 * question flow and the data finder window. Message boxes and pickers take their replies from
 * TestEnv queues filled before the call, and the texts shown are compared in order afterwards. A
 * modal window is driven by a callback registered with whenModal before the code that opens it, so
 * the test acts inside the window while the call under test waits. Screenshots are written only
 * when the PELLORA_SCREENSHOTS environment variable names a folder.
 */
#include "app/Main.h"
#include "app/StartupWindows.h"
#include "app/Tips.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestStartupWindows : public QObject {
    Q_OBJECT
private slots:
    void splashClosesByTimerKeyOrClick_data();
    void splashClosesByTimerKeyOrClick();
    void tipWindow();
    void firstInstallPaths_data();
    void firstInstallPaths();
    void firstInstallFindsAndSetsTheDataPath();
    void screenshots();
};

void TestStartupWindows::splashClosesByTimerKeyOrClick_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("timer") << "timer";
    QTest::newRow("key") << "key";
    QTest::newRow("click") << "click";
}

void TestStartupWindows::splashClosesByTimerKeyOrClick() {
    QFETCH(QString, how);
    int closed = 0;
    // Only the timer row uses a 50 ms delay; the others wait 60 seconds, so a close within the
    // test's wait can only come from the key or the click.
    auto* splash = new frmSplash(QString(), how == QLatin1String("timer") ? 50 : 60000);
    QObject::connect(splash, &frmSplash::closed, [&] { ++closed; });
    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    if (how == QLatin1String("key"))
        QTest::keyClick(splash, Qt::Key_Space);
    else if (how == QLatin1String("click"))
        QTest::mouseClick(splash, Qt::LeftButton);
    // QTRY_COMPARE polls until the signal has fired or its timeout runs out.
    QTRY_COMPARE(closed, 1);
    // A further wait gives any second closed signal time to arrive before the count is checked
    // again.
    QTest::qWait(100);
    QCOMPARE(closed, 1); // once only, whatever comes after
}

void TestStartupWindows::tipWindow() {
    TestEnv env;
    QTemporaryDir program;
    env.session->ProgramFolder = program.path();
    // A fixed random value makes the tip choice repeatable.
    const auto random = [] { return 0.5; };
    {
        // With no tips file the window still wants to show, and shows the not-found text instead
        // of a tip.
        frmTip tip(*env.session, random);
        QVERIFY(tip.wantsToShow());
        QCOMPARE(tip.currentTip(), Tips::notFoundText());
    }
    // The upper-case name is still found, as the other test's lower-case tipofday.txt is.
    QFile f(program.filePath(QStringLiteral("TIPOFDAY.TXT")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("The only tip.\n");
    f.close();
    {
        frmTip tip(*env.session, random);
        QCOMPARE(tip.currentTip(), QStringLiteral("The only tip."));
        // With a single tip, moving to the next one lands on the same tip.
        tip.nextTip();
        QCOMPARE(tip.currentTip(), QStringLiteral("The only tip."));
        auto* check = tip.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"));
        QVERIFY(check && check->isChecked());
        // Unticking the box writes ShowTipsAtStartup as "0", so the next window no longer wants to
        // show.
        check->click();
    }
    QCOMPARE(env.settings->text(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup")), QStringLiteral("0"));
    frmTip off(*env.session, random);
    QVERIFY(!off.wantsToShow());
}

void TestStartupWindows::firstInstallPaths_data() {
    QTest::addColumn<QList<int>>("answers"); // 1 yes, 0 no
    QTest::addColumn<bool>("pickCancelled");
    QTest::addColumn<QStringList>("texts");
    const QString first = "Do you intend to use this software on multiple computers?\n"
                          "NOTE: COMPUTERS MUST BE NETWORKED IN ORDER FOR THIS TO WORK!";
    // No to the first question ends the flow with the single-computer note and the closing
    // message.
    QTest::newRow("single computer") << QList<int>{0} << false
                                     << QStringList{
                                            first,
                                            "Although you have opted not to install this on multiple computers\n"
                                            "at this time, you may do so later simply by installing this software\n"
                                            "on a networked computer elseware in your office.\n"
                                            "               Thank you\n"
                                            "               The Pellora Team",
                                            "Pellora Install complete."};
    // Yes twice: networked, and this is the first computer.
    QTest::newRow("first networked computer")
        << QList<int>{1, 1} << false
        << QStringList{first, "Is this the first computer you have installed Pellora on?",
                       "Thank you, that is all of the questions I have.", "Pellora Install complete."};
    // Networked but not the first computer, so the drive picker opens; its null pick cancels it.
    QTest::newRow("picker cancelled")
        << QList<int>{1, 0} << true
        << QStringList{first,
                       "Is this the first computer you have installed Pellora on?",
                       "Please select the Network drive letter that Pellora was previously installed on.",
                       "Select the drive or folder",
                       "Without further informaton, I am unable to help.  You can change the data path from the "
                       "system preferances later.",
                       "Pellora Install complete."};
}

void TestStartupWindows::firstInstallPaths() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, pickCancelled);
    QFETCH(QStringList, texts);
    TestEnv env;
    for (int a : answers)
        env.messages.answers.enqueue(a ? Messages::Answer::Yes : Messages::Answer::No);
    if (pickCancelled)
        env.messages.folderPicks.enqueue(QString());
    // The switch is given in lower case, which classify accepts.
    env.session->CommandLine = QStringLiteral("/fi");
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, Program::HandleCommandLine(*env.session));
    QCOMPARE(env.messages.texts(), texts);
    QCOMPARE(env.exitCodes, QList<int>{0});
    // None of these paths sets a data path.
    QVERIFY(!env.settings->contains(QStringLiteral("Path"), QStringLiteral("DataPath")));
}

// Yes to networked, No to first computer, and the picker returns the share root, which the finder
// then searches for qn.mdb.
void TestStartupWindows::firstInstallFindsAndSetsTheDataPath() {
    TestEnv env;
    QTemporaryDir share;
    QVERIFY(QDir(share.path()).mkpath(QStringLiteral("office/data")));
    QFile f(QDir(share.path()).filePath(QStringLiteral("office/data/qn.mdb")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    env.messages.answers << Messages::Answer::Yes << Messages::Answer::No;
    env.messages.folderPicks << share.path();
    // The finder is modal. It starts with no folder chosen, even once its list has the
    // focus (which makes a row current); "Set Path" then asks for a choice.
    bool enabled = false;
    QStringList chosenAtStart;
    QString label;
    whenModal<frmDataFinder>([&](frmDataFinder* finder) {
        enabled = finder->setPathButton()->isEnabled();
        label = finder->label()->text();
        finder->list()->setFocus();
        // With no row chosen, Return produces "You must select the path first." exactly once.
        QTest::keyClick(finder->list(), Qt::Key_Return); // Return is "Set Path"
        for (const QListWidgetItem* item : finder->list()->selectedItems())
            chosenAtStart << item->text();
        // Space chooses the row the list stands on, so the click that follows can set the path.
        QTest::keyClick(finder->list(), Qt::Key_Space); // choose the row the list stands on
        finder->setPathButton()->click();
    });
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, Program::FirstInstall(*env.session));
    QVERIFY(enabled);
    // Three directories are counted: the share root, office and office/data, the last holding the
    // single file.
    QCOMPARE(label, QStringLiteral("Search complete: 1 files found in 3 directories."));
    QVERIFY(chosenAtStart.isEmpty());
    const QStringList texts = env.messages.texts();
    QVERIFY(texts.contains(QStringLiteral(" 1 files found in 3 directories")));
    QCOMPARE(texts.count(QStringLiteral("You must select the path first.")), 1);
    QCOMPARE(env.messages.lastText(), QStringLiteral("Pellora Install complete."));
    // The saved DataPath is the folder holding the found file, compared as QDir so separators and
    // a trailing slash do not matter.
    QCOMPARE(QDir(env.settings->text(QStringLiteral("Path"), QStringLiteral("DataPath"))),
             QDir(QDir(share.path()).filePath(QStringLiteral("office/data"))));
}

// Skipped unless PELLORA_SCREENSHOTS names a folder.
void TestStartupWindows::screenshots() {
    const QString folder = qEnvironmentVariable("PELLORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set PELLORA_SCREENSHOTS to a folder to write screenshots");
    TestEnv env;
    frmSplash splash(env.session->MediaFolder, 60000);
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QVERIFY(splash.grab().save(QDir(folder).filePath(QStringLiteral("splash.png"))));
    // 0.3 picks a tip, and the fixed value keeps the image the same from run to run.
    frmTip tip(*env.session, [] { return 0.3; });
    tip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tip));
    QVERIFY(tip.grab().save(QDir(folder).filePath(QStringLiteral("tip.png"))));
    frmAbout about(*env.session);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(about.grab().save(QDir(folder).filePath(QStringLiteral("about.png"))));
}

QTEST_MAIN(TestStartupWindows)
#include "tst_startup_windows.moc"
