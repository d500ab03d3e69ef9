/*
 * Tests the refill reminder: which scheduled refills fall due, the reminder window's sound, snooze
 * and exit handling, the preference screen and its stored settings, and scheduling through a
 * systemd user timer or a cron line. init gives each test a fresh environment whose clock is fixed
 * at kNow, so every date is measured from the same day. Message boxes, sound and command runs go
 * through recorders on the test environment or lambdas the tests pass in; the last two tests
 * instead start the built reminder program as a real process.
 */
#include "core/Settings.h"
#include "data/DateText.h"
#include "data/Schema.h"
#include "reminder/DueList.h"
#include "reminder/NudgelySchedule.h"
#include "reminder/ReminderSettings.h"
#include "reminder/frmNudgely.h"
#include "reminder/frmReminderPrefs.h"
#include "support/PatientFixture.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

using namespace PatientFixture;

namespace {

// The fixed "now" that init puts on the test clock; the dates below are offsets from its day.
const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 0));

// expdate is written in the database's date-text form through DateText::toDb.
void addRefill(TestEnv& env, int patient, const QString& supplement, const QDateTime& when) {
    env.db.exec(QStringLiteral("INSERT INTO SupSch (PatID, Supplement, expdate) VALUES (?, ?, ?)"),
                {patient, supplement, DateText::toDb(when)});
}

// The reminder program inside the folder of built programs.
QString nudgelyProgram() {
    return QDir(builtProgramFolder()).filePath(QStringLiteral("nudgely"));
}

} // namespace

class TestReminder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void dueWindowEdges();
    void dueListOrder();
    void nothingDueShowsNothing();
    void snoozeWakesAfterItsMinutes_data();
    void snoozeWakesAfterItsMinutes();
    void snoozeWithoutATrayLeavesASmallWindow();
    void exitAsksFirst();
    void settingsDefaultsAndRoundTrip();
    void badDaysReadAsDefault_data();
    void badDaysReadAsDefault();
    void prefsCancelWritesNothing();
    void prefsSaveKeepsWhatTheReminderUses_data();
    void prefsSaveKeepsWhatTheReminderUses();
    void scheduleNotSaved();
    void systemdUnits();
    void installTimer();
    void installWithoutSystemd();
    void secondCopyEndsAtOnce();
    void nudgelyWithNothingDueEnds();

private:
    // Recreated by init before each test function, so no rows, settings or queued answers carry
    // over.
    std::unique_ptr<TestEnv> m_env;
};

void TestReminder::init() {
    m_env = std::make_unique<TestEnv>();
    m_env->clock.setFixed(kNow);
}

void TestReminder::dueWindowEdges() {
    const int p = addPatient(*m_env, QStringLiteral("Ann Carlson"));
    const QDate today = kNow.date();
    // The window runs from the start of today to the start of the tenth day after: with 10 days,
    // day 10 at 00:00 is listed, but day 10 at 12:00, day 11 and yesterday at 23:59 are not.
    addRefill(*m_env, p, QStringLiteral("today"), today.startOfDay());
    addRefill(*m_env, p, QStringLiteral("today, evening"), QDateTime(today, QTime(22, 0)));
    addRefill(*m_env, p, QStringLiteral("yesterday"), QDateTime(today.addDays(-1), QTime(23, 59)));
    addRefill(*m_env, p, QStringLiteral("last day, midnight"), today.addDays(10).startOfDay());
    addRefill(*m_env, p, QStringLiteral("last day, noon"), QDateTime(today.addDays(10), QTime(12, 0)));
    addRefill(*m_env, p, QStringLiteral("day after"), today.addDays(11).startOfDay());
    // ZeroDate is how a missing date is stored; such a row is never listed as due.
    m_env->db.exec(QStringLiteral("INSERT INTO SupSch (PatID, Supplement, expdate) VALUES (?, 'zero', ?)"),
                   {p, DateText::ZeroDate});
    QStringList listed;
    for (const DueRefill& r : Reminder::DueRefills(m_env->db, today, 10))
        listed << r.Supplement;
    QCOMPARE(listed, QStringList({"today", "today, evening", "last day, midnight"}));
}

void TestReminder::dueListOrder() {
    // Bea is added first, so her ID is the lower one.
    const int b = addPatient(*m_env, QStringLiteral("Bea Moss"), QStringLiteral("(555) 010-2000"));
    const int a = addPatient(*m_env, QStringLiteral("Abe Hart"), QStringLiteral("(555) 010-3000"));
    const QDate today = kNow.date();
    addRefill(*m_env, b, QStringLiteral("B late"), today.addDays(5).startOfDay());
    addRefill(*m_env, b, QStringLiteral("B early"), today.addDays(1).startOfDay());
    addRefill(*m_env, a, QStringLiteral("A late"), today.addDays(3).startOfDay());
    addRefill(*m_env, a, QStringLiteral("A early"), today.addDays(2).startOfDay());
    NudgelyContext context(*m_env->session, m_env->db);
    frmNudgely window(context);
    QVERIFY(window.Form_Load());
    QStringList listed;
    for (const DueRefill& r : window.rows())
        listed << r.Supplement;
    // Rows go by patient, Abe before Bea although Bea was added first, and by earliest due date
    // within each patient.
    QCOMPARE(listed, QStringList({"A early", "A late", "B early", "B late"}));
    // Each row carries the patient's phone along with the refill.
    QCOMPARE(window.rows().first().ptphone, QStringLiteral("(555) 010-3000"));
}

void TestReminder::nothingDueShowsNothing() {
    const int p = addPatient(*m_env, QStringLiteral("Ann Carlson"));
    addRefill(*m_env, p, QStringLiteral("later"), kNow.date().addDays(40).startOfDay());
    int played = 0;
    NudgelyContext context(*m_env->session, m_env->db);
    // Counts each play and reports success, standing in for real sound output.
    context.playSound = [&](const QString&) { return ++played > 0; };
    frmNudgely window(context);
    // Form_Load returns false when nothing is due: no sound, no message, no window.
    QVERIFY(!window.Form_Load());
    QCOMPARE(played, 0);
    QVERIFY(m_env->messages.entries.isEmpty()); // not even a beep
    QVERIFY(!window.isVisible());
}

void TestReminder::snoozeWakesAfterItsMinutes_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("wakesAfter"); // 0: never
    QTest::newRow("1 Minute") << "1 Minute" << 1;
    QTest::newRow("5 Minutes") << "5 Minutes" << 5;
    QTest::newRow("55 Minutes") << "55 Minutes" << 55;
    QTest::newRow("1 Hour") << "1 Hour" << 60;
    // Not one of the listed snooze names, so no minute count applies.
    QTest::newRow("typed by hand") << "7 Minutes" << 0;
}

void TestReminder::snoozeWakesAfterItsMinutes() {
    QFETCH(QString, setting);
    QFETCH(int, wakesAfter);
    m_env->settings->setText(QStringLiteral("Nudgely"), QStringLiteral("Snooze"), setting);
    const int p = addPatient(*m_env, QStringLiteral("Ann Carlson"));
    addRefill(*m_env, p, QStringLiteral("today"), kNow.date().startOfDay());
    int played = 0;
    NudgelyContext context(*m_env->session, m_env->db);
    context.playSound = [&](const QString&) { return ++played > 0; };
    m_env->settings->setText(QStringLiteral("Nudgely"), QStringLiteral("ReminderSoundPath"),
                             QDir(builtProgramFolder()).filePath(QStringLiteral("media/Reminder.wav")));
    frmNudgely window(context);
    // With a tray, snoozing hides the window entirely.
    window.setTrayAvailable(true);
    QVERIFY(window.Form_Load());
    window.show();
    // The sound plays once when the due list is first shown.
    QCOMPARE(played, 1);
    window.cmdSnooze_Click();
    QVERIFY(!window.isVisible());
    QVERIFY(window.snoozing());
    int woke = 0;
    // Each SnoozeTick counts one minute; e.g. "5 Minutes" shows the window again on tick 5. 120
    // ticks passes the longest listed snooze of 60, so woke staying 0 means it never woke.
    for (int tick = 1; tick <= 120 && !woke; ++tick) {
        window.SnoozeTick();
        if (window.isVisible())
            woke = tick;
    }
    QCOMPARE(woke, wakesAfter);
    if (wakesAfter) {
        // Waking plays the sound again and resets both the minute count and the snooze state.
        QCOMPARE(played, 2);
        QCOMPARE(window.minuteCounter(), 0);
        QVERIFY(!window.snoozing());
    } else {
        // Only the tray menu brings it back.
        window.openNow();
        QVERIFY(window.isVisible());
    }
}

void TestReminder::snoozeWithoutATrayLeavesASmallWindow() {
    const int p = addPatient(*m_env, QStringLiteral("Ann Carlson"));
    addRefill(*m_env, p, QStringLiteral("today"), kNow.date().startOfDay());
    NudgelyContext context(*m_env->session, m_env->db);
    frmNudgely window(context);
    QSignalSpy ended(&window, &frmNudgely::endRequested);
    // Without a tray, snoozing leaves a small separate window instead of nothing on screen.
    window.setTrayAvailable(false);
    QVERIFY(window.Form_Load());
    window.show();
    window.cmdSnooze_Click();
    QVERIFY(window.snoozing());
    QVERIFY(!window.isVisible());
    QWidget* snoozed = window.snoozedWindow();
    QVERIFY(snoozed && snoozed->isVisible());
    // Its close opens Nudgely again; nothing is lost.
    snoozed->close();
    // QTRY_VERIFY retries until the main window is visible again.
    QTRY_VERIFY(window.isVisible());
    QVERIFY(!snoozed->isVisible());
    // Snoozed again, it ends Nudgely as the tray's menu would, after asking.
    window.cmdSnooze_Click();
    QVERIFY(snoozed->isVisible());
    // Yes is queued before Exit is clicked, since the confirmation is asked during the click.
    m_env->messages.answers << Messages::Answer::Yes;
    QTest::mouseClick(snoozed->findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("Are you sure you want to exit Nudgely?"));
}

void TestReminder::exitAsksFirst() {
    NudgelyContext context(*m_env->session, m_env->db);
    frmNudgely window(context);
    QSignalSpy ended(&window, &frmNudgely::endRequested);
    // Two answers queued in order: the first exitNudgely gets No and must not end, the second gets
    // Yes.
    m_env->messages.answers << Messages::Answer::No << Messages::Answer::Yes;
    window.exitNudgely();
    QCOMPARE(ended.count(), 0);
    QCOMPARE(m_env->messages.entries.last().title, QStringLiteral("Nudgely"));
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("Are you sure you want to exit Nudgely?"));
    window.exitNudgely();
    QCOMPARE(ended.count(), 1);
    // OK raises the end request too, taking the count to 2.
    window.cmOK_Click();
    QCOMPARE(ended.count(), 2);
}

void TestReminder::settingsDefaultsAndRoundTrip() {
    Settings& st = *m_env->settings;
    // Default sound and picture paths are built from this media folder.
    st.setMediaFolder(QStringLiteral("media"));
    const ReminderSettings defaults = Reminder::LoadReminderSettings(st);
    QCOMPARE(defaults.DayNotify, 10);
    QCOMPARE(defaults.Snooze, QStringLiteral("5 Minutes"));
    QCOMPARE(QFileInfo(defaults.ReminderSoundPath).fileName(), QStringLiteral("Reminder.wav"));
    QCOMPARE(QFileInfo(defaults.BackPath).fileName(), QStringLiteral("RedWaterFace.jpg"));
    // Fields in order: days ahead, snooze name, sound path, picture path.
    ReminderSettings changed{30, QStringLiteral("1 Hour"), QStringLiteral("/x/a.wav"), QStringLiteral("/x/b.jpg")};
    Reminder::SaveReminderSettings(st, changed);
    const ReminderSettings back = Reminder::LoadReminderSettings(st);
    QCOMPARE(back.DayNotify, 30);
    QCOMPARE(back.Snooze, changed.Snooze);
    QCOMPARE(back.ReminderSoundPath, changed.ReminderSoundPath);
    QCOMPARE(back.BackPath, changed.BackPath);
    // 13 snooze names, the same count the preference combo box offers.
    QCOMPARE(Reminder::SnoozeNames().size(), 13);
}

void TestReminder::badDaysReadAsDefault_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("read");
    // Only whole numbers from 1 to 100 are kept; anything else, including text that is not a plain
    // number, reads as the default 10.
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("a hundred") << "100" << 100;
    QTest::newRow("zero") << "0" << 10;
    QTest::newRow("past a hundred") << "101" << 10;
    QTest::newRow("a year") << "365" << 10;
    QTest::newRow("negative") << "-1" << 10;
    QTest::newRow("sql") << "10 OR 1=1" << 10;
    QTest::newRow("fraction") << "2.5" << 10;
}

void TestReminder::badDaysReadAsDefault() {
    QFETCH(QString, stored);
    QFETCH(int, read);
    m_env->settings->setText(QStringLiteral("Nudgely"), QStringLiteral("DayNotify"), stored);
    QCOMPARE(Reminder::LoadReminderSettings(*m_env->settings).DayNotify, read);
}

void TestReminder::prefsCancelWritesNothing() {
    frmReminderPrefs prefs(*m_env->session, {});
    // The spin box starts from the loaded setting, 10 when nothing is stored.
    QCOMPARE(prefs.findChild<QSpinBox*>(QStringLiteral("txtdaynotice"))->value(), 10);
    auto* snooze = prefs.findChild<QComboBox*>(QStringLiteral("cboSnooze"));
    QCOMPARE(snooze->currentText(), QStringLiteral("5 Minutes"));
    QCOMPARE(snooze->count(), 13);
    prefs.findChild<QSpinBox*>(QStringLiteral("txtdaynotice"))->setValue(20);
    // Rejecting stores nothing, not even the changed 20.
    prefs.reject();
    QVERIFY(!m_env->settings->contains(QStringLiteral("Nudgely"), QStringLiteral("DayNotify")));
    // Save keeps a typed snooze name as it is.
    frmReminderPrefs again(*m_env->session, {});
    // The combo box takes typed text, and saving stores that text as it is.
    again.findChild<QComboBox*>(QStringLiteral("cboSnooze"))->setCurrentText(QStringLiteral("7 Minutes"));
    again.cmdOK_Click();
    QCOMPARE(Reminder::LoadReminderSettings(*m_env->settings).Snooze, QStringLiteral("7 Minutes"));
}

void TestReminder::prefsSaveKeepsWhatTheReminderUses_data() {
    QTest::addColumn<QString>("stored"); // null: nothing stored
    QTest::addColumn<int>("days");       // what the reminder uses and the screen shows
    QTest::newRow("nothing stored") << QString() << 10;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("100") << "100" << 100;
    QTest::newRow("0") << "0" << 10;
    QTest::newRow("150") << "150" << 10;
}

// The screen shows the days the reminder works with, Save without a change keeps them, and
// every number the screen offers is one the setting holds.
void TestReminder::prefsSaveKeepsWhatTheReminderUses() {
    QFETCH(QString, stored);
    QFETCH(int, days);
    Settings& st = *m_env->settings;
    // A null value means nothing is stored, so the default applies.
    if (!stored.isNull())
        st.setText(QStringLiteral("Nudgely"), QStringLiteral("DayNotify"), stored);
    QCOMPARE(Reminder::LoadReminderSettings(st).DayNotify, days);
    {
        // The block ends this screen before the stored text is read.
        frmReminderPrefs prefs(*m_env->session, {});
        QCOMPARE(prefs.findChild<QSpinBox*>(QStringLiteral("txtdaynotice"))->value(), days);
        QTest::mouseClick(prefs.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    }
    // Saving writes the value shown, so a stored 150 or 0 is replaced by 10.
    QCOMPARE(st.text(QStringLiteral("Nudgely"), QStringLiteral("DayNotify")), QString::number(days));
    QCOMPARE(Reminder::LoadReminderSettings(st).DayNotify, days);
    frmReminderPrefs prefs(*m_env->session, {});
    auto* box = prefs.findChild<QSpinBox*>(QStringLiteral("txtdaynotice"));
    // Both ends of the spin box, whatever its bounds, must read back unchanged, so the screen
    // never offers a number the loader would turn into 10.
    for (const int end : {box->minimum(), box->maximum()}) {
        box->setValue(end);
        prefs.cmdOK_Click();
        QCOMPARE(Reminder::LoadReminderSettings(st).DayNotify, end);
    }
}

void TestReminder::scheduleNotSaved() {
    frmReminderPrefs prefs(*m_env->session, {});
    int runs = 0;
    // The comma operator counts the call and returns 0, a successful exit.
    prefs.runner = [&](const QString&, const QStringList&) { return ++runs, 0; };
    // An empty input answers the prompt as cancelled.
    m_env->messages.inputs << QString(); // cancelled
    prefs.cmdSch_click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("Schedule not saved."));
    QCOMPARE(m_env->messages.entries.first().title, QStringLiteral("Task Scheduler"));
    // The prompt tells what scheduling does here: a timer of the login, nothing to paste.
    QVERIFY(m_env->messages.entries.first().text.contains(QStringLiteral("systemd user timer")));
    QVERIFY(!m_env->messages.entries.first().text.contains(QStringLiteral("Add Scheduled Task")));
    // Cancelling runs no command.
    QCOMPARE(runs, 0);
}

void TestReminder::systemdUnits() {
    const QString service = NudgelySchedule::ServiceUnit(QStringLiteral("/opt/My Clinic/100% \"pellora\"/nudgely"));
    // The path is wrapped in double quotes, inner quotes get a backslash and % is doubled, as
    // systemd unit files require.
    QVERIFY(service.contains(QStringLiteral("ExecStart=\"/opt/My Clinic/100%% \\\"pellora\\\"/nudgely\"\n")));
    NudgelySchedule::Plan plan;
    plan.times = {QTime(9, 0), QTime(14, 30)};
    const QString timer = NudgelySchedule::TimerUnit(plan);
    // One OnCalendar line per time; the default plan limits runs to Mon..Fri.
    QVERIFY(timer.contains(QStringLiteral("OnCalendar=Mon..Fri 09:00\nOnCalendar=Mon..Fri 14:30\n")));
    // Persistent=true makes systemd run a start that was missed while the timer was not active.
    QVERIFY(timer.contains(QStringLiteral("Persistent=true\n")));
    QVERIFY(timer.contains(QStringLiteral("Unit=pellora-nudgely.service\n")));
    QVERIFY(timer.contains(QStringLiteral("WantedBy=timers.target")));
    plan.weekdaysOnly = false;
    // Every day once weekdaysOnly is off.
    QVERIFY(NudgelySchedule::TimerUnit(plan).contains(QStringLiteral("OnCalendar=*-*-* 09:00\n")));
    // Cron gives minute then hour, so 14:30 becomes "30 14"; the path is in single quotes, an
    // apostrophe written as '\'' to close, escape and reopen them, and DISPLAY=:0 lets the
    // reminder open a window.
    QCOMPARE(NudgelySchedule::CronLine(QStringLiteral("/opt/it's/nudgely"), plan),
             QStringLiteral("0 9 * * * DISPLAY=:0 '/opt/it'\\''s/nudgely'\n30 14 * * * DISPLAY=:0 "
                            "'/opt/it'\\''s/nudgely'"));
}

void TestReminder::installTimer() {
    QList<QStringList> calls;
    // Records each call as the program's file name plus arguments; returning 0 reports success.
    auto run = [&](const QString& program, const QStringList& args) {
        calls << (QStringList{QFileInfo(program).fileName()} + args);
        return 0;
    };
    const QString units = QDir(m_env->folder()).filePath(QStringLiteral("systemd/user"));
    NudgelySchedule::Plan plan;
    plan.times = {QTime(9, 0)};
    const auto done = NudgelySchedule::Install(QStringLiteral("/opt/pellora/nudgely"), plan, units,
                                               QStringLiteral("/usr/bin/systemctl"), run);
    QVERIFY(done.installed);
    // The message tells how to undo the install.
    QVERIFY(done.message.contains(QStringLiteral("systemctl --user disable --now pellora-nudgely.timer")));
    // Order matters: first check a user session is reachable, then reload units, then enable and
    // start the timer.
    QCOMPARE(calls, QList<QStringList>({{"systemctl", "--user", "show-environment"},
                                        {"systemctl", "--user", "daemon-reload"},
                                        {"systemctl", "--user", "enable", "--now", "pellora-nudgely.timer"}}));
    QFile timer(QDir(units).filePath(QStringLiteral("pellora-nudgely.timer")));
    QVERIFY(timer.open(QIODevice::ReadOnly));
    // The timer file written holds exactly TimerUnit's text.
    QCOMPARE(QString::fromUtf8(timer.readAll()), NudgelySchedule::TimerUnit(plan));
    QVERIFY(QFile::exists(QDir(units).filePath(QStringLiteral("pellora-nudgely.service"))));
}

void TestReminder::installWithoutSystemd() {
    NudgelySchedule::Plan plan;
    plan.times = {QTime(9, 0)};
    const QString units = QDir(m_env->folder()).filePath(QStringLiteral("systemd/user"));
    // With no systemctl path nothing is installed, and the message offers a cron line, weekdays
    // 1-5 by default.
    const auto none = NudgelySchedule::Install(QStringLiteral("/opt/pellora/nudgely"), plan, units, QString(),
                                               [](const QString&, const QStringList&) { return 0; });
    QVERIFY(!none.installed);
    QVERIFY(none.message.contains(QStringLiteral("0 9 * * 1-5 DISPLAY=:0 '/opt/pellora/nudgely'")));
    // systemctl present, but no user session to talk to.
    const auto noSession = NudgelySchedule::Install(QStringLiteral("/opt/pellora/nudgely"), plan, units,
                                                    QStringLiteral("/usr/bin/systemctl"),
                                                    [](const QString&, const QStringList&) { return 1; });
    QVERIFY(!noSession.installed);
    QVERIFY(!QDir(units).exists());
}

void TestReminder::secondCopyEndsAtOnce() {
    // Holding the lock as a running copy would; a second start must see it and exit with 0 within
    // ten seconds.
    QLockFile held(Reminder::LockFilePath());
    QVERIFY(held.tryLock(0));
    QProcess second;
    second.start(nudgelyProgram(), {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
}

void TestReminder::nudgelyWithNothingDueEnds() {
    // A user of its own: settings pointing at a data folder with an empty database.
    const QString home = m_env->folder();
    // XDG_CONFIG_HOME below points at config, so the program reads its settings from this folder.
    QDir(home).mkpath(QStringLiteral("config/Pellora"));
    QDir(home).mkpath(QStringLiteral("data"));
    {
        // The block closes the database before the program opens it.
        Database db;
        db.create(QDir(home).filePath(QStringLiteral("data/qn.mdb")));
        Schema::create(db);
    }
    QFile conf(QDir(home).filePath(QStringLiteral("config/Pellora/Pellora.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // DataPath points the program at the empty database.
    conf.write("[Path]\nDataPath=" + QDir(home).filePath(QStringLiteral("data")).toUtf8() + "\n");
    conf.close();
    QProcess nudgely;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    // The offscreen platform lets the program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    nudgely.setProcessEnvironment(env);
    nudgely.start(nudgelyProgram(), {});
    QVERIFY(nudgely.waitForFinished(10000));
    QCOMPARE(nudgely.exitStatus(), QProcess::NormalExit);
    // With nothing due the program ends by itself, normally and with code 0.
    QCOMPARE(nudgely.exitCode(), 0);
}

// Creates a full application object, which the reminder and preference windows need.
QTEST_MAIN(TestReminder)
#include "tst_reminder.moc"
