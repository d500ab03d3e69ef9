/*
 * Drives the main window frmmain through a TestEnv session: its navigation bar (ListBar), the
 * overdue list that OverdueSurveys queries and OverdueViewer shows, the Dashboard page, help, the
 * ways of closing and the start-up slot tmrloadevent_Timer. Tests seed rows with addSurvey and
 * build the window with makeMain, which keeps out the tip dialog and random choices. They act
 * through mouse and key events or direct calls, then read back recorded messages, settings,
 * emitted signals and database rows. Questions are answered ahead by queuing Messages::Answer
 * values, and modal screens are handled by whenModal callbacks.
 */
#include "app/Dashboard.h"
#include "app/ListBar.h"
#include "app/Main.h"
#include "app/OverdueSurveys.h"
#include "app/OverdueViewer.h"
#include "app/StartupWindows.h"
#include "app/frmmain.h"
#include "controls/HelpWindow.h"
#include "data/DateText.h"
#include "patients/frmptenroll.h"
#include "protocols/frmProtocolFinder.h"
#include "protocols/frmProtocolMaint.h"
#include "support/ProtocolFixture.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>

// init runs before each slot and does nothing, so each test builds its own TestEnv and window.
class TestFrmMain : public QObject {
    Q_OBJECT
private slots:
    void init();
    void navigationBarAsTabled();
    void closeAsksAndExitDoesNot();
    void windowManagerCloseGoesTheWayOfX_data();
    void windowManagerCloseGoesTheWayOfX();
    void programShutDownClosesWithoutAsking();
    void navigationBarByKeyboard();
    void overdueThreshold_data();
    void overdueThreshold();
    void hidingTheCurrentRowPersists();
    void emptyResultIsAnnouncedOnlyWhenAsked();
    void helpShowsInAWindowWithoutABrowser();
    void afterTheLastRowIsHiddenTheItemClosesTheEmptyList();
    void emptyPageShowsTheClinicTheActionsAndTheCounts();
    void updateCheckCounter_data();
    void updateCheckCounter();
    void startupTasksGoOnPastFailures();
    void tipOfTheDayUnlessTour_data();
    void tipOfTheDayUnlessTour();
    void protocolItemsOpenTheirScreens();
    void printItemsOpenTheirScreens_data();
    void printItemsOpenTheirScreens();
    void screenshot();

private:
    // Seeds one patient and one survey for them; display 1 marks the survey hidden from the
    // overdue list.
    static void addSurvey(TestEnv& env, const QString& name, const QString& phone, const QDateTime& when,
                          int display = 0);
    // Builds a window with start-up tips off and a fixed random source.
    std::unique_ptr<frmmain> makeMain(TestEnv& env);
};

void TestFrmMain::init() {}

void TestFrmMain::addSurvey(TestEnv& env, const QString& name, const QString& phone, const QDateTime& when,
                            int display) {
    // The sex, age and vegetarian columns get fixed codes that these tests never read.
    QSqlQuery q = env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname, ptphone, ptSex, ptAgeRef, ptVegetarian) "
                                             "VALUES (?, ?, 2, 2, 0)"),
                              {name, phone});
    // The survey is keyed to the id returned for this patient insert, so each call makes a new
    // patient with one survey. The answer field is 224 dashes, and the date goes in through
    // DateText::toDb.
    env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Dat, Surv_Ans, Display) VALUES (?, ?, ?, ?)"),
                {env.db.lastInsertId(q), DateText::toDb(when), QString(224, u'-'), display});
}

std::unique_ptr<frmmain> TestFrmMain::makeMain(TestEnv& env) {
    // Tips are switched off before the window exists; tipOfTheDayUnlessTour turns them back on
    // after makeMain, before the timer runs.
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    auto w = std::make_unique<frmmain>(*env.session);
    // Random always returns 0, so nothing the window picks at random varies between runs.
    w->random = [] { return 0.0; };
    return w;
}

// Checks the four groups, each item's caption (with its leading space), and the key that dispatch
// and activate use for it.
void TestFrmMain::navigationBarAsTabled() {
    TestEnv env;
    auto w = makeMain(env);
    ListBar* bar = w->navigationBar();
    QCOMPARE(bar->count(), 4);
    QCOMPARE(bar->groupCaption(0), QStringLiteral("Survey and Protocols"));
    QCOMPARE(bar->groupCaption(1), QStringLiteral("Maintenance"));
    QCOMPARE(bar->groupCaption(2), QStringLiteral("Queries and Utilities"));
    QCOMPARE(bar->groupCaption(3), QStringLiteral("Exit"));
    QCOMPARE(bar->captions(0), (QStringList{" Add New Survey", " Review Survey", " Find Protocol", " Print Education",
                                            " Print/View TabSheets", " Nudgely"}));
    QCOMPARE(bar->keys(0), (QStringList{"New Survey", "Modify Survey", "Find Protocol", "Print Education",
                                        "Print TabSheets", "Nudgely"}));
    QCOMPARE(bar->captions(1),
             (QStringList{" Company Setup", " Maintain Supplements", " Maintain Protocols", " Maintain Documents",
                          " System Preferences", " Nudgely Settings", " Backup/Restore", " Move Data to Server",
                          " Check for Updates", " About Pellora"}));
    QCOMPARE(bar->keys(1),
             (QStringList{"Company Setup", "Maintain Supplements", "Maintain Protocols", "MDocs", "System Preferences",
                          "Nudgely Settings", "BR", "MoveToServer", "Updates", "About"}));
    QCOMPARE(bar->captions(2),
             (QStringList{" On The Web", " Over Due Surveys", " Patient Schedule", " Survey Comparison", " What Am I",
                          " Delete Patient", " Edit Patient", " Form Printing"}));
    QCOMPARE(bar->keys(2), (QStringList{"Web", "ODS", "Patient Schedule", "Survey Comparison", "WhatamI",
                                        "Delete Patient", "Edit Patient", "PrintSSF"}));
    QCOMPARE(bar->captions(3), QStringList{" Exit"});
    QCOMPARE(bar->keys(3), QStringList{"Exit"});
    QCOMPARE(w->windowTitle(), QStringLiteral("Pellora"));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    w->dispatch(QStringLiteral("No Such Key")); // does nothing
    // An unknown key must not raise a message either.
    QVERIFY(env.messages.entries.isEmpty());
}

// cmdClose asks first, and No keeps the window and database open; the Exit item closes without
// asking and counts one exit.
void TestFrmMain::closeAsksAndExitDoesNot() {
    TestEnv env;
    env.session->PrefGreetSounds = 0;
    auto w = makeMain(env);
    w->show();
    // The backup reminder counts every exit in the settings.
    auto reminders = [&] { return env.settings->number(QStringLiteral("Options"), QStringLiteral("Backup")); };
    // The queued No answers the exit question; a closed database or hidden window afterwards would
    // mean the answer was ignored.
    env.messages.answers << Messages::Answer::No;
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
    QCOMPARE(env.messages.texts(), QStringList{"Do you want to exit Pellora?"});
    QVERIFY(env.db.isOpen());
    QVERIFY(w->isVisible());
    // Declining does not count toward the backup reminder.
    QCOMPARE(reminders(), 0);

    // Cleared so the Exit path can be checked for asking nothing at all.
    env.messages.clear();
    // Open the "Exit" group and click its item as a user would.
    ListBar* bar = w->navigationBar();
    bar->setCurrentIndex(3);
    auto* exitGroup = qobject_cast<QListWidget*>(bar->widget(3));
    QVERIFY(exitGroup);
    // The group's page becomes visible only after the toolbox switches, so the test waits before
    // clicking.
    QTRY_VERIFY(exitGroup->isVisible());
    // Clicks the centre of the first item's rectangle in the viewport, the widget that receives
    // the list's mouse events.
    QTest::mouseClick(exitGroup->viewport(), Qt::LeftButton, {},
                      exitGroup->visualItemRect(exitGroup->item(0)).center());
    QVERIFY(env.messages.entries.isEmpty()); // no question
    // Exit by the item counts one reminder, closes the database and hides the window.
    QCOMPARE(reminders(), 1);
    QVERIFY(!env.db.isOpen());
    QVERIFY(!w->isVisible());
}

void TestFrmMain::windowManagerCloseGoesTheWayOfX_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No: the program goes on") << false;
    QTest::newRow("Yes: it ends the way X ends it") << true;
}

// A close request from the window system must ask the same question as cmdClose. No keeps
// everything; Yes closes the database, hides the window and counts one exit.
void TestFrmMain::windowManagerCloseGoesTheWayOfX() {
    QFETCH(bool, yes);
    TestEnv env;
    env.session->PrefGreetSounds = 0;
    env.session->PrefOverdueCheck = 0; // no list query left to run against the closed database
    auto w = makeMain(env);
    w->show();
    // Wait until the window is shown on screen, so windowHandle() refers to a live platform
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    env.messages.answers << (yes ? Messages::Answer::Yes : Messages::Answer::No);
    // What the title bar's close and Alt+F4 do: the window system asks the window to close.
    w->windowHandle()->close();
    // QTRY_ lets the question be asked after close() has returned.
    QTRY_COMPARE(env.messages.texts(), QStringList{"Do you want to exit Pellora?"});
    QTRY_COMPARE(env.db.isOpen(), !yes);
    QCOMPARE(w->isVisible(), !yes);
    QCOMPARE(env.settings->number(QStringLiteral("Options"), QStringLiteral("Backup")), yes ? 1 : 0);
}

void TestFrmMain::programShutDownClosesWithoutAsking() {
    // A restore shuts the program down itself: no question, nothing counted.
    TestEnv env;
    env.session->PrefOverdueCheck = 0;
    auto w = makeMain(env);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // ShutDown hides the window and closes the database directly, skipping the exit question.
    Program::ShutDown(*env.session);
    QVERIFY(!w->isVisible());
    QVERIFY(!env.db.isOpen());
    QTest::qWait(50); // nothing asked later either
    QVERIFY(env.messages.entries.isEmpty());
    // Still 0: a shutdown is not counted as a user exit.
    QCOMPARE(env.settings->number(QStringLiteral("Options"), QStringLiteral("Backup")), 0);
}

// Every header must take Tab focus; Return or Space on a header opens its group, and Return also
// moves focus into the group's list.
void TestFrmMain::navigationBarByKeyboard() {
    TestEnv env;
    auto w = makeMain(env);
    w->show();
    w->activateWindow();
    // Key clicks go to the focused widget, which needs the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    ListBar* bar = w->navigationBar();
    // QToolBox gives its header buttons this object name, which is how the headers are found.
    const QList<QAbstractButton*> headers =
        bar->findChildren<QAbstractButton*>(QStringLiteral("qt_toolbox_toolboxbutton"));
    // One header per group.
    QCOMPARE(headers.size(), 4);
    for (QAbstractButton* header : headers)
        QVERIFY(header->focusPolicy() & Qt::TabFocus);
    // Return on "Queries and Utilities" opens it with its first item that can run current.
    headers[2]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(headers[2], Qt::Key_Return);
    QCOMPARE(bar->currentIndex(), 2);
    auto* list = qobject_cast<QListWidget*>(bar->widget(2));
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(list->currentItem()->text(), QStringLiteral(" On The Web"));
    // No declines the browser launch, so nothing is opened.
    env.messages.answers.enqueue(Messages::Answer::No);
    QTest::keyClick(list, Qt::Key_Return);
    // The question shows that Return on the list ran its current item.
    QTRY_COMPARE(env.messages.texts(),
                 QStringList{"Clicking this option will launch a web browser.  Do you want to do this?"});
    // Space on a header opens it too.
    headers[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(headers[0], Qt::Key_Space);
    QCOMPARE(bar->currentIndex(), 0);
}

// Rows around a 30-day limit: 30 days ago at 00:00:00 is listed, but at 00:00:01 it is not. So the
// cut-off is today minus 30 days at midnight, inclusive. A hidden survey (display 1) is left out
// however old it is.
void TestFrmMain::overdueThreshold_data() {
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("display");
    QTest::addColumn<bool>("listed");
    QTest::newRow("31 days ago, 4 p.m.") << 31 << QTime(16, 0) << 0 << true;
    QTest::newRow("30 days ago, midnight exactly") << 30 << QTime(0, 0) << 0 << true;
    QTest::newRow("30 days ago, one second later") << 30 << QTime(0, 0, 1) << 0 << false;
    QTest::newRow("30 days ago, 4 p.m.") << 30 << QTime(16, 0) << 0 << false;
    QTest::newRow("29 days ago") << 29 << QTime(9, 0) << 0 << false;
    QTest::newRow("a year ago but hidden") << 365 << QTime(9, 0) << 1 << false;
}

// Queries OverdueSurveys directly, with the environment's today and 30 days, without building a
// window.
void TestFrmMain::overdueThreshold() {
    QFETCH(int, daysAgo);
    QFETCH(QTime, time);
    QFETCH(int, display);
    QFETCH(bool, listed);
    TestEnv env;
    addSurvey(env, QStringLiteral("Ann Lee"), QStringLiteral("(555) 010-1000"),
              QDateTime(env.clock.today().addDays(-daysAgo), time), display);
    const auto rows = OverdueSurveys::query(env.db, env.clock.today(), 30);
    QCOMPARE(rows.size(), listed ? 1 : 0);
}

// Three surveys 60 days old and a minute apart, expected in that order. Hiding acts on the current
// row and writes Display 1 to that survey.
void TestFrmMain::hidingTheCurrentRowPersists() {
    TestEnv env;
    const QDateTime old(env.clock.today().addDays(-60), QTime(10, 0));
    addSurvey(env, QStringLiteral("Ann Lee"), QStringLiteral("(555) 010-1000"), old);
    addSurvey(env, QStringLiteral("Bob Ray"), QString(), old.addSecs(60)); // no phone
    addSurvey(env, QStringLiteral("Cy Dunn"), QStringLiteral("(555) 010-3000"), old.addSecs(120));
    auto w = makeMain(env);
    w->show();
    OverdueViewer* viewer = w->overdueViewer();
    // The viewer opens by itself after show, so the test waits for it.
    QTRY_VERIFY(viewer->isShowing());
    QCOMPARE(viewer->rowCount(), 3);
    // The day as every other list shows it.
    QCOMPARE(viewer->grid()->model()->index(0, 2).data().toString(),
             QLocale().toString(old.date(), QLocale::ShortFormat));
    // Nothing chosen yet: the user hears what to do and nothing is hidden.
    QTableView* grid = viewer->grid();
    // An invalid index leaves no current row.
    grid->setCurrentIndex({});
    QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("cmdHide")), Qt::LeftButton);
    QCOMPARE(env.messages.texts(),
             QStringList{QStringLiteral("Click the patient's row in the list first, then Hide Current Record.")});
    QCOMPARE(viewer->rowCount(), 3);
    // Hide Bob, whose phone cell is empty: the current row is what counts.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    // Row 1 holds the second survey inserted, whose id is 2.
    QCOMPARE(viewer->selectedSurveyId(), 2);
    QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("cmdHide")), Qt::LeftButton);
    QTRY_COMPARE(viewer->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("Ann Lee"));
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("Cy Dunn"));
    // The window is destroyed first, so the check below depends only on the stored flag, not on
    // the viewer's model.
    w.reset();
    // A new start still leaves Bob out.
    const auto rows = OverdueSurveys::query(env.db, env.clock.today(), 30);
    QCOMPARE(rows.size(), 2);
    // The stored flag for the hidden survey.
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT Display FROM Survey WHERE Sur_ID = 2")).toInt(), 1);
}

// showInBrowser is replaced to record the file handed over and return whether a browser took it.
void TestFrmMain::helpShowsInAWindowWithoutABrowser() {
    TestEnv env;
    QStringList handed;
    bool browser = true;
    // Comma expression: appends the file, then returns the current value of browser.
    env.session->showInBrowser = [&](const QString& file) { return handed << file, browser; };
    auto w = makeMain(env);
    w->show();
    auto* help = w->findChild<QPushButton*>(QStringLiteral("cmdHelp"));
    // A browser takes the contents page; the program shows nothing of its own.
    QTest::mouseClick(help, Qt::LeftButton);
    QCOMPARE(handed.size(), 1);
    QVERIFY(handed[0].endsWith(QStringLiteral("help/index.html")));
    QVERIFY(!w->findChild<HelpWindow*>());
    // Without one, the contents show in a window of the program, once however often asked.
    browser = false;
    QTest::mouseClick(help, Qt::LeftButton);
    QTest::mouseClick(help, Qt::LeftButton);
    const auto windows = w->findChildren<HelpWindow*>();
    // Two clicks, one HelpWindow: a further request reuses the window already made.
    QCOMPARE(windows.size(), 1);
    QTRY_VERIFY(windows[0]->isVisible());
    // The window shows the same local contents page that the browser was handed.
    QCOMPARE(windows[0]->browser()->source(), QUrl::fromLocalFile(handed[0]));
    QVERIFY(!windows[0]->browser()->toPlainText().trimmed().isEmpty());
    // Falling back to the window raises no message.
    QVERIFY(env.messages.entries.isEmpty());
}

// With no overdue surveys, the start-up open of the list stays quiet; only asking through ODS
// announces the empty result.
void TestFrmMain::emptyResultIsAnnouncedOnlyWhenAsked() {
    TestEnv env;
    auto w = makeMain(env);
    w->show();
    QTest::qWait(250); // the start-up open has run
    QVERIFY(!w->overdueViewer()->isShowing());
    QVERIFY(env.messages.entries.isEmpty());
    // ODS is the key of the Over Due Surveys item.
    w->navigationBar()->activate(QStringLiteral("ODS"));
    QTRY_COMPARE(env.messages.texts(), QStringList{"There are no overdue patients at this time."});
    QVERIFY(!w->overdueViewer()->isShowing());
}

// Hiding the last row leaves the empty list showing. The next ODS request announces that nothing
// is overdue, hides the viewer and its buttons, and brings the dashboard back.
void TestFrmMain::afterTheLastRowIsHiddenTheItemClosesTheEmptyList() {
    TestEnv env;
    addSurvey(env, QStringLiteral("Ann Lee"), QStringLiteral("(555) 010-1000"),
              QDateTime(env.clock.today().addDays(-60), QTime(10, 0)));
    auto w = makeMain(env);
    w->show();
    OverdueViewer* viewer = w->overdueViewer();
    QTRY_VERIFY(viewer->isShowing());
    // While the list shows, the dashboard is hidden.
    QVERIFY(w->dashboard()->isHidden());
    // Name, phone and date; the hidden flag is the program's, not the user's.
    const QAbstractItemModel* model = viewer->grid()->model();
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Date of Last Survey"));

    viewer->grid()->setCurrentIndex(model->index(0, 0));
    QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("cmdHide")), Qt::LeftButton);
    QTRY_COMPARE(viewer->rowCount(), 0);
    QVERIFY(viewer->isShowing()); // the emptied list stays until asked again
    w->navigationBar()->activate(QStringLiteral("ODS"));
    QTRY_COMPARE(env.messages.texts(), QStringList{"There are no overdue patients at this time."});
    QVERIFY(!viewer->isShowing());
    // btnContainer holds the viewer's buttons and is hidden along with the viewer.
    QVERIFY(!viewer->findChild<QWidget*>(QStringLiteral("btnContainer"))->isVisible());
    QVERIFY(!w->dashboard()->isHidden());
}

// Traced counts: three patients. Two surveys this month: the first of the month at midnight and
// today both count, while the last second of the previous month does not. Two refills due this
// week: today at midnight and the sixth day at 23:00 count, while seven days on at midnight and
// yesterday do not.
void TestFrmMain::emptyPageShowsTheClinicTheActionsAndTheCounts() {
    TestEnv env;
    const QDate today = env.clock.today(); // 15 June 2026
    // The CoName stored here is what lblClinicName must show.
    env.db.exec(QStringLiteral("INSERT INTO CoData (CoName) VALUES ('Riverside Wellness')"));
    addSurvey(env, QStringLiteral("Ann Lee"), QString(), QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    addSurvey(env, QStringLiteral("Bob Ray"), QString(), QDateTime(today, QTime(9, 0)));
    addSurvey(env, QStringLiteral("Cy Dunn"), QString(), QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)));
    const QDateTime refills[] = {QDateTime(today, QTime(0, 0)),               // today: due
                                 QDateTime(today.addDays(6), QTime(23, 0)),   // the sixth day after: due
                                 QDateTime(today.addDays(7), QTime(0, 0)),    // a week on: not yet
                                 QDateTime(today.addDays(-1), QTime(12, 0))}; // yesterday: past
    for (const QDateTime& when : refills)
        env.db.exec(QStringLiteral("INSERT INTO SupSch (PatID, Supplement, expdate) VALUES (1, 'Alpha Complex', ?)"),
                    {DateText::toDb(when)});
    // With the overdue check off, the dashboard rather than the list is what shows.
    env.session->PrefOverdueCheck = 0;
    auto w = makeMain(env);
    w->show();
    Dashboard* page = w->dashboard();
    // QTRY_ because the counts fill in after show.
    QTRY_COMPARE(page->counts().patients, 3);
    QVERIFY(page->isVisible());
    QCOMPARE(page->counts().surveysThisMonth, 2);
    QCOMPARE(page->counts().refillsThisWeek, 2);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("lblClinicName"))->text(), QStringLiteral("Riverside Wellness"));
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("lblToday"))->text(),
             QLocale().toString(today, QLocale::LongFormat));
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("lblPatients"))->text(), QStringLiteral("3"));
    // Each large button runs its navigation item, when that item can run.
    const std::pair<const char*, const char*> actions[] = {{"cmdDashNewSurvey", "New Survey"},
                                                           {"cmdDashFindPatient", "Edit Patient"},
                                                           {"cmdDashPrintEducation", "Print Education"}};
    for (const auto& [name, key] : actions) {
        auto* b = page->findChild<QPushButton*>(QLatin1String(name));
        QVERIFY(b);
        // Each button's enabled state must match its navigation item's.
        QCOMPARE(b->isEnabled(), w->navigationBar()->isItemEnabled(QLatin1String(key)));
    }
    // Yes answers the new-patient question, so the enrolment window opens.
    env.messages.answers << Messages::Answer::Yes;
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("cmdDashNewSurvey")), Qt::LeftButton);
    QCOMPARE(env.messages.texts(), QStringList{"Is this a new patient?"});
    frmptenroll* enroll = nullptr;
    // Scans the top-level windows for a visible frmptenroll.
    for (QWidget* top : QApplication::topLevelWidgets())
        enroll = top->isVisible() && qobject_cast<frmptenroll*>(top) ? qobject_cast<frmptenroll*>(top) : enroll;
    QVERIFY(enroll);
    enroll->close();
}

// Rows for the counter stored under Prefs/TimeSinceUCheck. With nothing stored, checks are
// expected at starts 1, 12 and 23, leaving 0. A stored 11 checks at the first of two starts and
// leaves 1. Updates off, or /T, means no check and an unchanged value.
void TestFrmMain::updateCheckCounter_data() {
    QTest::addColumn<int>("doUpdates");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("stored"); // null: never stored
    QTest::addColumn<int>("starts");
    QTest::addColumn<QList<int>>("checkedAt");
    QTest::addColumn<QString>("finalStored");
    QTest::newRow("default: starts 1, 12, 23 check") << 1 << "" << QString() << 23 << QList<int>{1, 12, 23} << "0";
    QTest::newRow("a stored 11 still checks") << 1 << ""
                                              << "11" << 2 << QList<int>{1} << "1";
    QTest::newRow("updates off leave the counter") << 0 << ""
                                                   << "4" << 3 << QList<int>{} << "4";
    QTest::newRow("/T skips it") << 1 << "/T"
                                 << "10" << 2 << QList<int>{} << "10";
}

// Simulates several starts in a row, each with a new window and with the session reloaded from
// settings. It records at which starts updateCheckDue fires.
void TestFrmMain::updateCheckCounter() {
    QFETCH(int, doUpdates);
    QFETCH(QString, commandLine);
    QFETCH(QString, stored);
    QFETCH(int, starts);
    QFETCH(QList<int>, checkedAt);
    QFETCH(QString, finalStored);
    TestEnv env;
    env.session->PrefOverdueCheck = 0;
    if (!stored.isNull())
        env.settings->setText(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck"), stored);
    QList<int> checks;
    for (int start = 1; start <= starts; ++start) {
        // Each start reads the settings afresh, as the program does.
        env.session->PrefAutoUpdate = doUpdates;
        env.session->TimeSinceUpdateCheck =
            env.settings->number(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck"));
        env.session->CommandLine = commandLine;
        auto w = makeMain(env);
        QObject::connect(w.get(), &frmmain::updateCheckDue, [&checks, start] { checks << start; });
        // Calls the start-up slot directly rather than waiting for its timer.
        w->tmrloadevent_Timer();
    }
    QCOMPARE(checks, checkedAt);
    QCOMPARE(env.settings->text(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck")),
             stored.isNull() && finalStored == QLatin1String("10") ? QString() : finalStored);
}

// An error thrown from an updateCheckDue handler must not stop the message download after it, show
// a message, end the program or write to Errorfile.
void TestFrmMain::startupTasksGoOnPastFailures() {
    TestEnv env;
    env.session->PrefOverdueCheck = 0;
    env.session->PrefAutoUpdate = 1;
    env.session->TimeSinceUpdateCheck = 10;
    // Both update checks and message downloads are switched on, so both start-up tasks are in
    // play.
    env.session->PrefDownloadMessages = 1;
    auto w = makeMain(env);
    bool downloaded = false;
    QObject::connect(w.get(), &frmmain::updateCheckDue,
                     [] { throw AppError(94, QStringLiteral("Invalid use of Null")); });
    QObject::connect(w.get(), &frmmain::messageDownloadDue, [&] { downloaded = true; });
    w->tmrloadevent_Timer();
    QVERIFY(downloaded);
    QVERIFY(env.messages.entries.isEmpty());
    QVERIFY(env.exitCodes.isEmpty());
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Errorfile")).toInt(), 0);
}

void TestFrmMain::tipOfTheDayUnlessTour_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("tips");
    QTest::addColumn<int>("tours");
    QTest::newRow("normal start") << "" << 1 << 0;
    QTest::newRow("/T") << "/T" << 0 << 1;
}

// A normal start shows one tip dialog; /T emits tourRequested instead and shows no tip.
void TestFrmMain::tipOfTheDayUnlessTour() {
    QFETCH(QString, commandLine);
    QFETCH(int, tips);
    QFETCH(int, tours);
    TestEnv env;
    env.session->PrefOverdueCheck = 0;
    env.session->PrefAutoUpdate = 0;
    env.session->CommandLine = commandLine;
    auto w = makeMain(env);
    // Turned on after makeMain switched it off, so the setting is read when the timer slot runs,
    // not when the window is built.
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 1);
    int shown = 0;
    int toured = 0;
    QObject::connect(w.get(), &frmmain::tourRequested, [&] { ++toured; });
    // Accepts the tip dialog if one appears, waiting long when a tip is expected and only briefly
    // when the test just needs to be sure none comes.
    whenModal<frmTip>(
        [&](frmTip* tip) {
            ++shown;
            tip->accept();
        },
        tips ? 5000 : 200);
    w->tmrloadevent_Timer();
    QCOMPARE(shown, tips);
    QCOMPARE(toured, tours);
}

// Each key maps to the object name and window title of the modal dialog that dispatch opens.
void TestFrmMain::printItemsOpenTheirScreens_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("heading");
    QTest::newRow("form printing") << "PrintSSF"
                                   << "frmPrintMenu"
                                   << "Print Menu";
    QTest::newRow("print education") << "Print Education"
                                     << "frmPrintEducation"
                                     << "Print Education Articles";
    QTest::newRow("maintain documents") << "MDocs"
                                        << "frmMaintainDocs"
                                        << "Maintain Custom Articles";
}

// whenModal records the name and title of the dialog that opens and rejects it, so dispatch
// returns.
void TestFrmMain::printItemsOpenTheirScreens() {
    QFETCH(QString, key);
    QFETCH(QString, screen);
    QFETCH(QString, heading);
    TestEnv env;
    auto w = makeMain(env);
    QVERIFY(w->navigationBar()->isItemEnabled(key));
    QString opened;
    QString title;
    whenModal<QDialog>([&](QDialog* d) {
        opened = d->objectName();
        title = d->windowTitle();
        d->reject();
    });
    w->dispatch(key);
    QCOMPARE(opened, screen);
    QCOMPARE(title, heading);
    // Opening each screen must raise no message.
    QCOMPARE(env.messages.texts(), QStringList());
}

void TestFrmMain::protocolItemsOpenTheirScreens() {
    TestEnv env;
    // One protocol, so the finder's search has a row to find.
    ProtocolFixture::addProtocol(env, QStringLiteral("Restful Sleep"), QStringLiteral("Calm Night*"),
                                 QStringLiteral("insomnia"));
    auto w = makeMain(env);
    ListBar* bar = w->navigationBar();
    QVERIFY(bar->isItemEnabled(QStringLiteral("Find Protocol")));
    QVERIFY(bar->isItemEnabled(QStringLiteral("Maintain Protocols")));

    // The finder collects for the protocol report.
    env.session->CallerMode = CallerModes::Survey;
    QStringList collected;
    whenModal<frmProtocolFinder>([&collected](frmProtocolFinder* finder) {
        QTest::keyClicks(finder->findChild<QLineEdit*>(QStringLiteral("txtSearch")), QStringLiteral("sleep"));
        QTest::mouseClick(finder->findChild<QPushButton*>(QStringLiteral("cmdSearch")), Qt::LeftButton);
        // Column 1 of the first result row is made current before Add is clicked.
        finder->grid()->setCurrentIndex(finder->grid()->model()->index(0, 1));
        QTest::mouseClick(finder->findChild<QPushButton*>(QStringLiteral("cmdAdd")), Qt::LeftButton);
        collected << finder->windowTitle();
        QTest::mouseClick(finder->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    bar->activate(QStringLiteral("Find Protocol"));
    QCOMPARE(collected, QStringList{"Pellora Protocol Finder"});
    // Adding from the finder is expected to switch CallerMode to Protocol and store one selection
    // with the protocol's ProtocolVits.
    QCOMPARE(env.session->CallerMode, CallerModes::Protocol);
    QCOMPARE(env.session->ProtocolSelection.size(), 1);
    QCOMPARE(env.session->ProtocolSelection.first().ProtocolVits, QStringLiteral("Calm Night*"));
    // A new survey starts without the last collection.
    env.session->ResetSurveyState();
    QVERIFY(env.session->ProtocolSelection.isEmpty());

    bool maintained = false;
    whenModal<frmProtocolMaint>([&maintained](frmProtocolMaint* maint) {
        maintained = true;
        QTest::mouseClick(maint->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    // Cancel is clicked inside the callback, so activate returns with no message raised.
    bar->activate(QStringLiteral("Maintain Protocols"));
    QVERIFY(maintained);
    QVERIFY(env.messages.entries.isEmpty());
}

// Saves a picture of the window showing three overdue patients, but only when the environment
// variable names a folder; otherwise the test is skipped.
void TestFrmMain::screenshot() {
    const QString folder = qEnvironmentVariable("PELLORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set PELLORA_SCREENSHOTS to a folder to write screenshots");
    TestEnv env;
    const QDate today = env.clock.today();
    addSurvey(env, QStringLiteral("Margaret Ellison"), QStringLiteral("(555) 014-2231"),
              QDateTime(today.addDays(-45), QTime(9, 30)));
    addSurvey(env, QStringLiteral("Daniel Okafor"), QStringLiteral("(555) 019-8820"),
              QDateTime(today.addDays(-62), QTime(14, 5)));
    addSurvey(env, QStringLiteral("Rosa Delgado-Marsh"), QStringLiteral("(555) 013-4409"),
              QDateTime(today.addDays(-91), QTime(11, 45)));
    auto w = makeMain(env);
    // A fixed size, so every screenshot has the same dimensions.
    w->resize(1024, 768);
    w->show();
    QTRY_VERIFY(w->overdueViewer()->isShowing());
    // A short pause lets pending paints finish before the grab.
    QTest::qWait(50);
    QVERIFY(w->grab().save(QDir(folder).filePath(QStringLiteral("frmmain.png"))));
}

// Expands to a main that creates the application object the widgets need and runs every slot of
// TestFrmMain.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
