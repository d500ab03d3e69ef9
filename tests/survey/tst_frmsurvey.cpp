/*
 * Drives the survey window through Qt Test the way a user would: it sends keys and clicks to a
 * real window that is shown and active. It then checks where the page, sub-page and key focus
 * land, and what ends up in the session's answer string, the message log, the Survey table and the
 * draft folder. Each test builds a TestEnv, which supplies the session, database, clock and
 * message log that the window reads. SurveyScreen then opens frmSurvey over that session with a
 * FakeVoice engine. Tests name questions by their 1-based number, while the window's box and
 * answer indexes are 0-based. Replies to questions the window asks are queued in
 * env.messages.answers before the action that triggers them.
 */
#include "controls/txtquestion.h"
#include "core/CallerModes.h"
#include "support/PatientFixture.h"
#include "support/TestEnv.h"
#include "survey/FakeVoice.h"
#include "survey/SurveyDraft.h"
#include "survey/SurveyStore.h"
#include "survey/frmSurvey.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace PatientFixture;

namespace {

// The survey window over a test session, shown and active, as the main window opens it.
struct SurveyScreen {
    // Puts the caller mode and patient on the session first, then copies the same values into the
    // SurveyContext, so the window and the session agree on them. A patient of 0 adds a new
    // patient record with the given sex. The window must become active before any test runs,
    // because the key clicks and the focus checks depend on it.
    SurveyScreen(TestEnv& env, int sex, const QString& callerMode = CallerModes::Survey, int patient = 0) {
        Session& s = *env.session;
        s.CallerMode = callerMode;
        // With no patient passed in, a patient is created here, and the id the database gives it
        // becomes the current patient.
        s.CurrentPatientId = patient ? patient : addPatient(env, QStringLiteral("Ann Carlson"), {}, sex);
        s.CurrentPatientName = QStringLiteral("Ann Carlson");
        s.CurrentPatientSex = sex;
        SurveyContext context(s, s.db, s);
        context.patientId = s.CurrentPatientId;
        context.patientName = s.CurrentPatientName;
        context.patientSex = sex;
        context.callerMode = callerMode;
        context.headerText = QStringLiteral("Survey for Ann Carlson");
        window = new frmSurvey(context);
        // Closing the window deletes it. Tests detect that through guard turning null, not through
        // the raw window pointer.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setVoiceEngine(&voice);
        // A QPointer clears itself when the window is deleted, so it stays valid to test after a
        // close.
        guard = window;
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // If a close already deleted the window, guard.data() is null and the delete does nothing.
    // Deleting through the raw window pointer would free the window twice.
    ~SurveyScreen() { delete guard.data(); }
    // Turns a 1-based question number into the window's 0-based box index; question 3 is box 2.
    txtquestion* box(int question) { return window->box(question - 1); }
    // Types into a question's box as a user would: focus it, then the keys.
    void type(int question, const QString& keys) {
        window->GoToQuestion(question);
        // QTest::keyClicks delivers every character to this same box, even if the first answer has
        // already moved focus on.
        QTest::keyClicks(box(question), keys);
    }
    // Returns the 1-based number of the focused answer box. It returns 0 when focus is on anything
    // else, such as a complaint line or a button, which is what the data columns use for "no
    // answer box".
    int focusedQuestion() {
        auto* b = qobject_cast<txtquestion*>(QApplication::focusWidget());
        return b ? b->answerIndex() + 1 : 0;
    }
    // Finds a button by its object name. A name that matches nothing gives null.
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(QLatin1String(name)); }

    // Declared first so it is destroyed last: the destructor body deletes the window, which holds
    // a pointer to this engine, before any member is destroyed.
    FakeVoice voice;
    frmSurvey* window = nullptr;
    QPointer<frmSurvey> guard;
};

} // namespace

// Each private slot is one test. A slot ending in _data fills the table of rows, and the slot of
// the same name without that suffix runs once for each row.
class TestFrmSurvey : public QObject {
    Q_OBJECT
private slots:
    void leavingTheLastBoxOfAGroupMovesOn_data();
    void leavingTheLastBoxOfAGroupMovesOn();
    void wholeFormByKeyboard_data();
    void wholeFormByKeyboard();
    void answersAndTheRules_data();
    void answersAndTheRules();
    void lifecycle_data();
    void lifecycle();
    void closingAsksUnlessSaved();
    void quickSurveyVisitsTheListedQuestions();
    void draftSurvivesAStopAndIsOfferedBack();
    void saveForAPatientDeletedMeanwhileKeepsTheAnswers();
    void saveAndContinueStoresAndGoesOn();
    void complaintLinesAndProtocolButtons();
};

// Sex 2 is female and 1 is male; rows with 0 show that an unset sex follows the male path.
// Example: answering "2" in question 20 moves to Page2, focuses question 21 and adds " (Group
// Two)" to the header.
void TestFrmSurvey::leavingTheLastBoxOfAGroupMovesOn_data() {
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("keys"); // typed into the box; "Tab", "Down", "Enter", "Up", "BackTab" are keys
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("subPage");
    QTest::addColumn<int>("focused"); // 0: no answer box
    QTest::addColumn<QString>("caption");
    using P = frmSurvey;
    QTest::newRow("answer in 20") << 2 << 20 << "2" << int(P::Page2) << 0 << 21 << " (Group Two)";
    QTest::newRow("Tab out of 41") << 2 << 41 << "Tab" << int(P::Page3) << 0 << 42 << " (Group Three)";
    QTest::newRow("Enter out of 55") << 2 << 55 << "Enter" << int(P::Page4) << 0 << 56 << " (Group Four)";
    QTest::newRow("Down out of 72") << 2 << 72 << "Down" << int(P::Page5) << 0 << 73 << " (Group Five)";
    QTest::newRow("answer in 97") << 2 << 97 << "0" << int(P::Page6) << 0 << 98 << " (Group Six)";
    QTest::newRow("106 to page 7 A") << 2 << 106 << "1" << int(P::Page7) << 0 << 107 << " (Group Seven)";
    // Page7 is split into sub-pages. Leaving question 121 shows sub-page index 1 and focuses
    // question 122.
    QTest::newRow("121 to sub-page B") << 2 << 121 << "3" << int(P::Page7) << 1 << 122 << " (Group Seven)";
    QTest::newRow("156 to sub-page F") << 2 << 156 << "Tab" << int(P::Page7) << 5 << 157 << " (Group Seven)";
    // The subPage column is only compared on Page7, so the 5 in later rows is never checked.
    QTest::newRow("172 to page 8") << 2 << 172 << "1" << int(P::Page8) << 5 << 173 << " (Group Eight)";
    // After question 199 the two sexes part: female goes on to 200 on PageF, while male skips to
    // 213 on PageM.
    QTest::newRow("199, female: F") << 2 << 199 << "1" << int(P::PageF) << 5 << 200 << " (Group Female Only)";
    QTest::newRow("199, male: M") << 1 << 199 << "1" << int(P::PageM) << 5 << 213 << " (Group Male Only)";
    QTest::newRow("199, sex not set: M") << 0 << 199 << "Tab" << int(P::PageM) << 5 << 213 << " (Group Male Only)";
    // The totals page has no answer box, so the expected focus is 0.
    QTest::newRow("212, female: totals") << 2 << 212 << "2" << int(P::PageTotal) << 5 << 0 << " (Group Totals)";
    QTest::newRow("224, male: totals") << 1 << 224 << "2" << int(P::PageTotal) << 5 << 0 << " (Group Totals)";
    QTest::newRow("within a page") << 2 << 5 << "3" << int(P::Page1) << 0 << 6 << " (Group One)";
    // Going back stays where the user is going, it does not jump on.
    QTest::newRow("Up out of 21") << 2 << 21 << "Up" << int(P::Page1) << 0 << 20 << " (Group One)";
    QTest::newRow("Shift+Tab out of 20") << 2 << 20 << "BackTab" << int(P::Page1) << 0 << 19 << " (Group One)";
    // Going back from the first male question lands on 199, skipping the female questions.
    QTest::newRow("back from M skips F") << 1 << 213 << "Up" << int(P::Page8) << 0 << 199 << " (Group Eight)";
}

void TestFrmSurvey::leavingTheLastBoxOfAGroupMovesOn() {
    QFETCH(int, sex);
    QFETCH(int, question);
    QFETCH(QString, keys);
    QFETCH(int, page);
    QFETCH(int, subPage);
    QFETCH(int, focused);
    QFETCH(QString, caption);
    TestEnv env;
    SurveyScreen screen(env, sex);
    screen.window->GoToQuestion(question);
    // QTRY_COMPARE retries while events are processed, because focus may be moved by a queued
    // event rather than at once.
    QTRY_COMPARE(screen.focusedQuestion(), question);
    txtquestion* b = screen.box(question);
    // The five named keys are sent as single key clicks; any other text is typed character by
    // character.
    if (keys == QLatin1String("Tab"))
        QTest::keyClick(b, Qt::Key_Tab);
    else if (keys == QLatin1String("BackTab"))
        QTest::keyClick(b, Qt::Key_Backtab, Qt::ShiftModifier);
    else if (keys == QLatin1String("Enter"))
        QTest::keyClick(b, Qt::Key_Return);
    else if (keys == QLatin1String("Down"))
        QTest::keyClick(b, Qt::Key_Down);
    else if (keys == QLatin1String("Up"))
        QTest::keyClick(b, Qt::Key_Up);
    else
        QTest::keyClicks(b, keys);
    // The page is compared without waiting, so the page switch must happen inside the key event
    // itself. Only the focus check afterwards is allowed to wait.
    QCOMPARE(screen.window->currentPage(), page);
    if (page == frmSurvey::Page7)
        QCOMPARE(screen.window->currentSubPage(), subPage);
    QTRY_COMPARE(screen.focusedQuestion(), focused);
    QCOMPARE(screen.window->header(), QStringLiteral("Survey for Ann Carlson") + caption);
    // None of these moves may show a message.
    QVERIFY(env.messages.entries.isEmpty());
}

void TestFrmSurvey::wholeFormByKeyboard_data() {
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("last"); // the last question of the patient's form
    QTest::newRow("female") << 2 << 212;
    QTest::newRow("male") << 1 << 224;
}

// A practised user keys a whole paper form: a digit per answer, Down for a blank one, and
// the pages follow without the mouse.
void TestFrmSurvey::wholeFormByKeyboard() {
    QFETCH(int, sex);
    QFETCH(int, last);
    TestEnv env;
    SurveyScreen screen(env, sex);
    QTRY_COMPARE(screen.focusedQuestion(), 1);
    // Dashes mark blank answers in the 224-character answer string. Each question's character sits
    // at index question minus one.
    QString expected(224, u'-');
    int typed = 0;
    for (int q = 1; q <= last; ++q) {
        // Male forms have no questions 200 to 212, so focus goes from 199 straight to 213.
        if (sex == 1 && q >= 200 && q <= 212)
            continue; // the female page is locked for him
        QCOMPARE(screen.focusedQuestion(), q);
        QWidget* box = QApplication::focusWidget();
        // Every fifth question is left blank with Down. The others get the digit q % 4: question 7
        // gets "3" and question 8 gets "0", so every valid digit from 0 to 3 is used.
        if (q % 5 == 0) {
            QTest::keyClick(box, Qt::Key_Down);
        } else {
            const QChar digit = QChar(u'0' + q % 4);
            QTest::keyClick(box, digit.toLatin1());
            expected[q - 1] = digit;
            ++typed;
        }
    }
    QCOMPARE(screen.window->currentPage(), int(frmSurvey::PageTotal));
    // After the last question, focus moves to the first complaint line on the totals page.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.window->complaintBox(0)));
    QCOMPARE(env.session->SurveyAnswers.toAnswerString(), expected);
    // Both forms key 170 answers: female 212 questions minus 42 left blank, and male 211 questions
    // minus 41 left blank.
    QVERIFY(typed > 150);
    // Return moves down the complaints too, and after the last one stops on "Save and
    // Continue": the screen's default button, which a Return in a complaint must not press.
    for (int k = 0; k < 5; ++k) {
        QLineEdit* line = screen.window->complaintBox(k);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(line));
        QTest::keyClicks(line, QStringLiteral("Complaint %1").arg(k + 1));
        QTest::keyClick(line, Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.button("cmdSave")));
    // No Survey row proves that the Return keys pressed in the complaint lines never triggered the
    // default Save button.
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Survey")).toInt(), 0);
    QVERIFY(env.messages.entries.isEmpty());
}

// kept is what the box and the stored answer hold afterwards. rules says whether the rules message
// appears. focused is 4 when the answer is accepted and moves on, and 3 when focus stays on the
// refused box.
void TestFrmSurvey::answersAndTheRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("rules");
    QTest::addColumn<int>("focused");
    QTest::newRow("0 is an answer") << "0"
                                    << "0" << false << 4;
    QTest::newRow("3") << "3"
                       << "3" << false << 4;
    // Any character other than 0 to 3 is dropped: the box stays empty, focus stays on it, and the
    // rules are shown.
    QTest::newRow("5 refused") << "5"
                               << "" << true << 3;
    QTest::newRow("letter refused") << "a"
                                    << "" << true << 3;
    QTest::newRow("dash refused") << "-"
                                  << "" << true << 3;
}

void TestFrmSurvey::answersAndTheRules() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, rules);
    QFETCH(int, focused);
    TestEnv env;
    SurveyScreen screen(env, 2);
    screen.type(3, typed);
    QCOMPARE(screen.box(3)->text(), kept);
    // Question 3 is stored at answer index 2.
    QCOMPARE(env.session->SurveyAnswers.answer(2), kept);
    QTRY_COMPARE(screen.focusedQuestion(), focused);
    if (rules)
        QCOMPARE(env.messages.texts(),
                 QStringList{"Please only enter answer using the following rules:\r(1) for MILD symptoms\r"
                             "(2) for MODERATE symptoms\r(3) for SEVERE symptoms\r"
                             "Leave the mox BLANK if it does not apply to you!"});
    else
        QVERIFY(env.messages.entries.isEmpty());
}

void TestFrmSurvey::lifecycle_data() {
    QTest::addColumn<QString>("callerMode");
    QTest::addColumn<bool>("viewOnly");
    QTest::addColumn<bool>("fromSelection"); // opened from the survey list: View Schedule on
    // Three characters, 1 for enabled and 0 for disabled, in this button order. "110" means both
    // save buttons are enabled and View Schedule is not.
    QTest::addColumn<QString>("enabled");    // of Save and Continue, Save for Review, View Schedule
    QTest::addColumn<bool>("locked");
    QTest::newRow("new survey") << CallerModes::Survey << false << false << "110" << false;
    // A survey stored for review opens locked: only Save and Continue stays enabled.
    QTest::newRow("saved for review") << CallerModes::ReviewSurv << true << false << "100" << true;
    QTest::newRow("completed, from the survey list") << CallerModes::Survey << true << true << "001" << true;
}

void TestFrmSurvey::lifecycle() {
    QFETCH(QString, callerMode);
    QFETCH(bool, viewOnly);
    QFETCH(bool, fromSelection);
    QFETCH(QString, enabled);
    QFETCH(bool, locked);
    TestEnv env;
    // The patient is added first so the same id can be given to the stored survey and to the
    // screen.
    const int patient = addPatient(env, QStringLiteral("Ann Carlson"));
    // Question 20 (index 19) is stored as "2" so the loaded view can be checked through box 20.
    QString stored(224, u'-');
    stored[19] = u'2';
    // Only the review row passes 1 as the third argument; every other row passes 0.
    const int survey = addSurvey(env, patient, viewOnly && callerMode == CallerModes::ReviewSurv ? 1 : 0, stored);
    env.session->SurveyViewOnly = viewOnly;
    env.session->SurveyChanged = callerMode == CallerModes::ReviewSurv;
    // A view-only window reads the survey id and answers from the session, so both are set before
    // it opens.
    if (viewOnly) {
        env.session->CurrentSurveyId = survey;
        env.session->SurveyAnswers = LoadSurvey(env.db, survey);
    }
    SurveyScreen screen(env, 2, callerMode, patient);
    if (fromSelection)
        screen.window->enableViewSchedule();
    // The string is built in the same order as the enabled column.
    const QString shown = QString(screen.button("cmdSave")->isEnabled() ? u'1' : u'0') +
                          (screen.button("cmdSaveReview")->isEnabled() ? u'1' : u'0') +
                          (screen.button("cmdSch")->isEnabled() ? u'1' : u'0');
    QCOMPARE(shown, enabled);
    QCOMPARE(screen.box(1)->isEnabled(), !locked);
    QCOMPARE(screen.window->complaintBox(0)->isEnabled(), !locked);
    if (viewOnly) {
        // Shown at once, on the totals page, with nothing said or moved while loading.
        QCOMPARE(screen.box(20)->text(), QStringLiteral("2"));
        QCOMPARE(screen.window->currentPage(), int(frmSurvey::PageTotal));
        // Whose survey, and from when.
        QCOMPARE(screen.window->header(), QStringLiteral("Survey Locked View Only - Ann Carlson - %1 (Group Totals)")
                                              .arg(QLocale().toString(QDate(2026, 6, 1), QLocale::ShortFormat)));
        QCOMPARE(screen.window->windowTitle(), QStringLiteral("Survey for Ann Carlson"));
    }
    QVERIFY(env.messages.entries.isEmpty());
    // Only an editable survey asks whether to save on close. Queuing No lets the close go through,
    // while view-only rows queue nothing and expect no message.
    if (!viewOnly)
        env.messages.answers << Messages::Answer::No;
    screen.window->close();
    // The window is deleted on close, possibly through a deferred delete, so the check waits for
    // guard to clear.
    QTRY_VERIFY(!screen.guard);
    QCOMPARE(env.messages.texts(), viewOnly ? QStringList{} : QStringList{"Do you want to save this survey?"});
}

void TestFrmSurvey::closingAsksUnlessSaved() {
    TestEnv env;
    SurveyScreen screen(env, 2);
    screen.type(1, QStringLiteral("2"));
    // Answering Yes does not save at once. The window stays open, shows the totals page and puts
    // focus on Save.
    env.messages.answers << Messages::Answer::Yes;
    screen.window->close();
    QVERIFY(screen.guard && screen.window->isVisible());
    QCOMPARE(screen.window->currentPage(), int(frmSurvey::PageTotal));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.button("cmdSave")));
    // The voice engine is released only when the window actually goes, exactly once.
    QCOMPARE(screen.voice.released, 0); // still open: the voice commands stay
    QCOMPARE(env.messages.texts(), QStringList{"Do you want to save this survey?"});

    env.messages.answers << Messages::Answer::No;
    // Cancel asks the same question again; answering No closes the window and discards everything.
    QTest::mouseClick(screen.button("cmdCancel"), Qt::LeftButton);
    QTRY_VERIFY(!screen.guard);
    QCOMPARE(screen.voice.released, 1);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Survey")), 0);
    // Discarding the survey also removes the draft, so no draft is left to offer later.
    QVERIFY(!SurveyDrafts::load(env.session->DraftFolder, env.session->CurrentPatientId)); // discarded
}

void TestFrmSurvey::quickSurveyVisitsTheListedQuestions() {
    TestEnv env;
    SurveyScreen screen(env, 2);
    // Sixty entries, of which only the first three are set. After the third question, Next goes to
    // the totals page and is disabled.
    QStringList list(60);
    list[0] = QStringLiteral("15");
    list[1] = QStringLiteral("150");
    list[2] = QStringLiteral("88");
    screen.window->startQuickSurvey(list);
    auto* next = screen.button("cmdNext");
    QVERIFY(next->isVisible() && next->isEnabled());
    QTRY_COMPARE(screen.focusedQuestion(), 15);
    QTest::mouseClick(next, Qt::LeftButton);
    QTRY_COMPARE(screen.focusedQuestion(), 150);
    // Question 150 sits on Page7, sub-page index 4.
    QCOMPARE(screen.window->currentSubPage(), 4);
    QTest::mouseClick(next, Qt::LeftButton);
    QTRY_COMPARE(screen.focusedQuestion(), 88);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(screen.window->currentPage(), int(frmSurvey::PageTotal));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.window->complaintBox(0)));
    QVERIFY(!next->isEnabled());
}

void TestFrmSurvey::draftSurvivesAStopAndIsOfferedBack() {
    TestEnv env;
    int patient = 0;
    {
        SurveyScreen screen(env, 2);
        patient = env.session->CurrentPatientId;
        // Question 1 gets "3" and questions 2 to 20 get "1". Answering 20 ends page one.
        for (int q = 1; q <= 20; ++q)
            QTest::keyClicks(screen.box(q == 1 ? 1 : q), q == 1 ? QStringLiteral("3") : QStringLiteral("1"));
        // Question 20 was left with an answer: page "2" is showing and the draft is written.
        QCOMPARE(screen.window->currentPage(), int(frmSurvey::Page2));
        QTest::keyClicks(screen.box(21), QStringLiteral("2"));
        // The program stops here: the window goes without any closing.
    }
    QVERIFY(QFileInfo(env.session->DraftFolder).exists());
    // The draft folder must not be readable by group or others.
    QCOMPARE(QFileInfo(env.session->DraftFolder).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFileDevice::Permissions());
    // Clears the survey state held in the session, so the offer has to come from the draft on
    // disk.
    env.session->ResetSurveyState();

    env.messages.answers << Messages::Answer::Yes;
    // Yes resumes the draft. The prompt names the patient and the clock time the draft was
    // started.
    const auto resumed = SurveyDrafts::offer(*env.session, patient, 0);
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("Resume the unsaved survey for Ann Carlson started %1?")
                                                   .arg(QLocale().toString(env.clock.now(), QLocale::ShortFormat))});
    QVERIFY(resumed);
    QCOMPARE(resumed->answer(0), QStringLiteral("3"));
    QCOMPARE(resumed->answer(19), QStringLiteral("1"));
    QVERIFY(resumed->isBlank(20)); // typed after the last page change

    // Declined: gone for good.
    env.messages.answers << Messages::Answer::No;
    // After No the draft is deleted. The second call has no reply queued and still returns
    // nothing, because there is nothing left to offer.
    QVERIFY(!SurveyDrafts::offer(*env.session, patient, 0));
    QVERIFY(!SurveyDrafts::offer(*env.session, patient, 0));
}

void TestFrmSurvey::saveForAPatientDeletedMeanwhileKeepsTheAnswers() {
    TestEnv env;
    SurveyScreen screen(env, 2);
    screen.type(5, QStringLiteral("2"));
    // Removes every patient row while the window is still open on one of them.
    env.db.exec(QStringLiteral("DELETE FROM ptdata"));
    screen.window->chooseTab(frmSurvey::PageTotal);
    // A successful save emits viewScheduleRequested once; here it must not be emitted.
    QSignalSpy schedule(screen.window, &frmSurvey::viewScheduleRequested);
    QTest::mouseClick(screen.button("cmdSave"), Qt::LeftButton);
    QCOMPARE(env.messages.texts(), QStringList{"This patient's record no longer exists; the survey was not saved."});
    // A failed save must not ask the program to exit.
    QVERIFY(env.exitCodes.isEmpty());
    QCOMPARE(schedule.count(), 0);
    QVERIFY(screen.window->isVisible() && !screen.window->surveySaved());
    QCOMPARE(screen.box(5)->text(), QStringLiteral("2"));
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Survey")), 0);
    // The typed answers survive in the draft; question 5 is at index 4.
    const auto draft = SurveyDrafts::load(env.session->DraftFolder, env.session->CurrentPatientId);
    QVERIFY(draft && draft->answers.answer(4) == QStringLiteral("2"));
}

void TestFrmSurvey::saveAndContinueStoresAndGoesOn() {
    TestEnv env;
    SurveyScreen screen(env, 1);
    screen.type(98, QStringLiteral("3"));
    screen.window->chooseTab(frmSurvey::PageTotal);
    QTest::keyClicks(screen.window->complaintBox(0), QStringLiteral("Headaches"));
    QSignalSpy schedule(screen.window, &frmSurvey::viewScheduleRequested);
    QTest::mouseClick(screen.button("cmdSave"), Qt::LeftButton);
    QCOMPARE(schedule.count(), 1);
    QVERIFY(screen.window->surveySaved());
    QVERIFY(!screen.button("cmdSave")->isEnabled() && !screen.button("cmdSaveReview")->isEnabled());
    QVERIFY(screen.button("cmdSch")->isEnabled());
    const QSqlRecord row = env.db.requireRow(QStringLiteral("SELECT * FROM Survey"));
    QCOMPARE(row.value("Sur_ID").toInt(), env.session->CurrentSurveyId);
    // 97 dashes, then "3" for question 98, then 126 dashes: 224 characters in all.
    QCOMPARE(row.value("Surv_Ans").toString(), QString(97, u'-') + u'3' + QString(126, u'-'));
    // The first complaint line is stored in qmaj1.
    QCOMPARE(row.value("qmaj1").toString(), QStringLiteral("Headaches"));
    // Save and Continue stores the survey with ForReview 0.
    QCOMPARE(row.value("ForReview").toInt(), 0);
    // A stored survey leaves no draft behind.
    QVERIFY(!SurveyDrafts::load(env.session->DraftFolder, env.session->CurrentPatientId));
    screen.window->close();
    // Once saved, the close asks nothing and the window is deleted.
    QTRY_VERIFY(!screen.guard); // saved: no question
    QVERIFY(env.messages.entries.isEmpty());
}

void TestFrmSurvey::complaintLinesAndProtocolButtons() {
    TestEnv env;
    SurveyScreen screen(env, 2);
    screen.window->chooseTab(frmSurvey::PageTotal);
    QLineEdit* line = screen.window->complaintBox(2);
    // The look-up button for complaint index 2 is cmdprotocol2. It stays disabled while its line
    // is empty.
    auto* lookUp = screen.button("cmdprotocol2");
    QVERIFY(!lookUp->isEnabled());
    QTest::keyClicks(line, QStringLiteral("St. John's wort"));
    QVERIFY(lookUp->isEnabled());
    QSignalSpy asked(screen.window, &frmSurvey::protocolLookupRequested);
    QTest::mouseClick(lookUp, Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
    // The request carries the complaint index first and the line's text second.
    QCOMPARE(asked[0][0].toInt(), 2);
    QCOMPARE(asked[0][1].toString(), QStringLiteral("St. John's wort"));
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QVERIFY(!lookUp->isEnabled());
    // Clearing the line also clears the stored complaint and disables the button again.
    QCOMPARE(env.session->SurveyAnswers.complaint(2), QString());
}

QTEST_MAIN(TestFrmSurvey)
#include "tst_frmsurvey.moc"
