/*
 * Drives the survey paths of the main window the way a user would: new, resumed, reviewed and
 * view-only surveys, the results screen, the protocol finder and the supplement scheduler. It then
 * checks what reaches the session, the database and the draft folder. Each test builds its own
 * TestEnv. Scripted message answers are queued before the action that asks, and the texts shown
 * are compared afterwards. Handlers for modal dialogs are registered with whenModal before the
 * click or dispatch that opens them. The helpers build on one another: makeMain gives a shown main
 * window, newSurvey opens a survey for the first listed patient, chooseOnResults and setBottles
 * script the results and dosage screens, and scheduleOneResult combines them to reach the
 * scheduler.
 */
#include "app/PatientScreens.h"
#include "app/SurveyScreens.h"
#include "app/frmmain.h"
#include "controls/TxtPhone.h"
#include "controls/txtquestion.h"
#include "data/DateText.h"
#include "patients/SafetyProfile.h"
#include "patients/frmSafety.h"
#include "patients/frmbrowse.h"
#include "patients/frmptenroll.h"
#include "protocols/frmProtocolFinder.h"
#include "supplements/DosePanel.h"
#include "supplements/frmDoseSch.h"
#include "supplements/frmSupScheduler2.h"
#include "supplements/frmSurveySays2.h"
#include "supplements/frmWarning.h"
#include "support/PatientFixture.h"
#include "support/ProtocolFixture.h"
#include "survey/FrmSelectSurv.h"
#include "survey/SurveyDraft.h"
#include "survey/frmReviewSelect.h"
#include "survey/frmSurvey.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace PatientFixture;

// The survey's ways in from the main window, driven as a user would.
class TestSurveyScreens : public QObject {
    Q_OBJECT
private slots:
    void newPatientGetsANewSurveyAndOnlyOneWindow();
    void unsavedSurveyIsOfferedBackToTheSamePatient();
    // The _data slot supplies the rows; QtTest runs the slot of the same name once for each row,
    // with QFETCH reading that row's columns.
    void oldSafetyProfileIsConfirmedBeforeANewSurvey_data();
    void oldSafetyProfileIsConfirmedBeforeANewSurvey();
    void completedSurveyOpensViewOnlyFromTheList();
    void saveAndContinueShowsTheResults();
    void aRedFlagInTheComplaintsShowsOnTheResults();
    void lookUpProtocolAttachesToTheComplaintLine();
    void refusedKeyLeavesTheStoredAnswer();
    void answersLockOnceSaved();
    void viewScheduleAgainShowsTheLastChoice();
    void closingTheSurveyAsksTheScheduler();
    void dosageOfAStoredScheduleIsRefused();
    void attachedProtocolIsStoredAndReprinted();

private:
    // Turns off startup tips, the overdue check and auto-update before the window is built, so the
    // window starts with them off. The caller owns the returned window, and it is shown before any
    // dispatch.
    static std::unique_ptr<frmmain> makeMain(TestEnv& env) {
        env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
        env.session->PrefOverdueCheck = 0;
        env.session->PrefAutoUpdate = 0;
        auto w = std::make_unique<frmmain>(*env.session);
        w->show();
        return w;
    }

    // A new survey for the patient listed first, through " Add New Survey".
    static frmSurvey* newSurvey(TestEnv& env, frmmain& main) {
        env.messages.answers << Messages::Answer::No; // not a new patient
        main.dispatch(QStringLiteral("New Survey"));
        auto* browse = main.findChild<frmbrowse*>();
        // Returns null if no browser appears, or if it lists no patient within qWaitFor's default
        // wait; callers guard the result with QVERIFY.
        if (!browse || !QTest::qWaitFor([&] { return browse->rowCount() > 0; }))
            return nullptr;
        // Clicking OK with no row chosen in code picks whichever patient the browser has current,
        // which in these tests is the first and only one.
        QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // Clears the recorded texts, so later comparisons in the caller start from an empty log
        // without the new-patient question.
        env.messages.clear();
        // surveyWindow gives null when no survey is open, as the tests that wait for it to close
        // rely on.
        return main.surveyScreens()->surveyWindow();
    }

    // The results screen as the user leaves it: the rows chosen (others unchosen), then
    // "Selection Complete"; a clinical note on the way is confirmed.
    static void chooseOnResults(const QList<int>& rows) {
        // Only rows whose Selected state differs from the wanted one are clicked. For rows {1},
        // when row 0 is chosen and row 1 is not, both are clicked and the rest are left alone.
        whenModal<frmSurveySays2>([rows](frmSurveySays2* results) {
            for (int i = 0; i < ResultRowCount; ++i)
                if (results->row(i).Selected != rows.contains(i))
                    results->cmdselect_Click(i);
            // The warning handler is armed inside the results callback and before cmdOK_Click, so
            // a clinical note raised by Selection Complete is confirmed rather than left waiting.
            whenModal<frmWarning>([](frmWarning* w) { w->cmdOK_Click(); });
            results->cmdOK_Click();
        });
    }

    // The dosage screen of a scheduler row: bottles set, then OK; the refill date it showed.
    static QString setBottles(frmSupScheduler2* scheduler, int row, int bottles) {
        QString shown;
        // The refill date is read after the bottle count is set and before saving, so it is the
        // date the screen showed for that count, in DateText's database text form.
        whenModal<frmDoseSch>([&shown, bottles](frmDoseSch* dose) {
            auto* count = dose->panel()->findChild<QSpinBox*>(QStringLiteral("txtNumofBots"));
            count->setValue(bottles);
            shown = DateText::toDb(*dose->panel()->refillDate());
            dose->cmdSave_Click();
        });
        // The handler above must already be registered, because this click is what opens the
        // dosage screen for the given row.
        scheduler->cmdSetDoseSch_Click(row);
        return shown;
    }

    // A new survey with one answer, saved and continued with the first result chosen: the
    // scheduler that follows.
    static frmSupScheduler2* scheduleOneResult(TestEnv& env, frmmain& main) {
        frmSurvey* survey = newSurvey(env, main);
        if (!survey)
            return nullptr;
        QTest::keyClicks(survey->box(0), QStringLiteral("3"));
        survey->chooseTab(frmSurvey::PageTotal);
        // The results handler goes in before cmdSave is clicked, since Save and Continue is what
        // brings up the results screen.
        chooseOnResults({0});
        QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
        // Null if no scheduler followed the results screen.
        return main.surveyScreens()->schedulerWindow();
    }

    // Flattens one survey's SupSch rows in ID order to
    // Supplement|VitInfo|BotCount|NumperdayxTimesperday|expdate, for example "Beta Enzyme|Beta
    // Enzyme description|60|2x2|<refill>". A whole stored schedule therefore compares as one list.
    static QStringList storedSchedule(TestEnv& env, int surveyId) {
        QStringList rows;
        // The survey id is bound to the single placeholder; rows of other surveys are not
        // included.
        QSqlQuery q = env.db.exec(QStringLiteral("SELECT Supplement, VitInfo, BotCount, Numperday, Timesperday, "
                                                 "expdate FROM SupSch WHERE SurID = ? ORDER BY ID"),
                                  {surveyId});
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4x%5|%6")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                             q.value(4).toString(), q.value(5).toString());
        return rows;
    }
};

void TestSurveyScreens::newPatientGetsANewSurveyAndOnlyOneWindow() {
    TestEnv env;
    auto main = makeMain(env);
    env.messages.answers << Messages::Answer::Yes; // a new patient
    main->dispatch(QStringLiteral("New Survey"));
    // A Yes to the new-patient question opens the enrollment form instead of the browser.
    auto* enroll = main->findChild<frmptenroll*>();
    QVERIFY(enroll);
    QTest::keyClicks(enroll->findChild<QLineEdit*>(QStringLiteral("txtPtname")), QStringLiteral("Ann Carlson"));
    QTest::keyClicks(enroll->findChild<TxtPhone*>(QStringLiteral("TxtPhone")), QStringLiteral("5551234567"));
    QTest::mouseClick(enroll->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);

    // Saving the enrollment opens the survey straight away for the new patient, with no browser
    // step.
    frmSurvey* survey = main->surveyScreens()->surveyWindow();
    QVERIFY(survey && survey->isVisible());
    // The header carries today's date from the test clock, in the locale's short format.
    QCOMPARE(survey->header(), QStringLiteral("Survey for Ann Carlson - %1 (Group One)")
                                   .arg(QLocale().toString(env.clock.today(), QLocale::ShortFormat)));
    // QTRY_COMPARE retries until focus lands on the first answer box, so typing can begin without
    // a click.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(survey->box(0)));
    QTest::keyClicks(survey->box(0), QStringLiteral("2"));

    // Asked again while it is open: the same window comes forward, the survey is untouched.
    env.messages.clear();
    // New Survey and Modify Survey are both dispatched while the survey is open. Neither may ask
    // anything or make a second window, and the typed answer must stay in the session.
    main->dispatch(QStringLiteral("New Survey"));
    main->dispatch(QStringLiteral("Modify Survey"));
    QVERIFY(env.messages.entries.isEmpty());
    QCOMPARE(main->surveyScreens()->surveyWindow(), survey);
    // SurveyAnswers index 0 is the answer of box 0.
    QCOMPARE(env.session->SurveyAnswers.answer(0), QStringLiteral("2"));
    // Enrollment has set a current patient in the session.
    QVERIFY(env.session->CurrentPatientId != 0);

    // " Exit" with the survey unsaved: the user may still save it, and the program waits.
    env.messages.clear();
    // This Yes answers the save question. The survey is still unsaved, so the program must stay
    // up: the database is open and the window is visible.
    env.messages.answers << Messages::Answer::Yes;
    main->dispatch(QStringLiteral("Exit"));
    QCOMPARE(env.messages.texts(), QStringList{"Do you want to save this survey?"});
    QVERIFY(env.db.isOpen() && survey->isVisible());
    // A No on the second Exit lets the program leave, which the closed database shows.
    env.messages.answers << Messages::Answer::No;
    main->dispatch(QStringLiteral("Exit"));
    QVERIFY(!env.db.isOpen());
}

void TestSurveyScreens::unsavedSurveyIsOfferedBackToTheSamePatient() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    SurveyDraft draft;
    draft.patientId = ann;
    draft.patientName = QStringLiteral("Ann Carlson");
    draft.started = QDateTime(QDate(2026, 6, 14), QTime(16, 20));
    draft.answers.setAnswer(9, QStringLiteral("3"));
    // The draft is written to the session's draft folder before the main window exists, so it is
    // already waiting when its patient is picked.
    QVERIFY(SurveyDrafts::save(env.session->DraftFolder, draft));

    auto main = makeMain(env);
    env.messages.answers << Messages::Answer::No;  // not a new patient
    env.messages.answers << Messages::Answer::Yes; // resume
    main->dispatch(QStringLiteral("New Survey"));
    auto* browse = main->findChild<frmbrowse*>();
    QVERIFY(browse);
    // Only the one added patient is listed.
    QTRY_COMPARE(browse->rowCount(), 1);
    QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);

    // Both questions are recorded in order: first the new-patient question, then the resume offer
    // with the draft's start time in short locale format.
    QCOMPARE(env.messages.texts(), (QStringList{"Is this a new patient?",
                                                QStringLiteral("Resume the unsaved survey for Ann Carlson started %1?")
                                                    .arg(QLocale().toString(draft.started, QLocale::ShortFormat))}));
    frmSurvey* survey = main->surveyScreens()->surveyWindow();
    QVERIFY(survey);
    // The resumed answer at index 9 is shown and still editable, since the survey was never saved.
    QCOMPARE(survey->box(9)->text(), QStringLiteral("3"));
    QVERIFY(survey->box(9)->isEnabled());
    env.messages.answers << Messages::Answer::No; // not saved: discarded on purpose
    survey->close();
    // The window may close after close() returns, hence QTRY.
    QTRY_VERIFY(!main->surveyScreens()->surveyWindow());
    // Closing without saving removes the draft, so loading it for the patient gives nothing.
    QVERIFY(!SurveyDrafts::load(env.session->DraftFolder, ann));

    // Through " Review Survey" the same offer comes first; declined, the review goes on.
    QVERIFY(SurveyDrafts::save(env.session->DraftFolder, draft));
    env.messages.clear();
    // No declines the resume offer that comes once the patient is picked through Modify Survey.
    env.messages.answers << Messages::Answer::No;
    // The review choice is scripted before dispatch; it asks for completed surveys.
    whenModal<frmReviewSelect>([](frmReviewSelect* choice) {
        QTest::mouseClick(choice->findChild<QPushButton*>(QStringLiteral("cmdCompleted")), Qt::LeftButton);
    });
    main->dispatch(QStringLiteral("Modify Survey"));
    frmbrowse* again = nullptr;
    // The browser is looked up inside the retry, so the test waits until it is found, visible and
    // showing its one row.
    QTRY_VERIFY((again = main->findChild<frmbrowse*>()) && again->isVisible() && again->rowCount() == 1);
    QTest::mouseClick(again->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // QList::value gives an empty string for a missing index, so the retry keeps going until the
    // offer has been recorded.
    QTRY_COMPARE(env.messages.texts().value(0), QStringLiteral("Resume the unsaved survey for Ann Carlson started %1?")
                                                    .arg(QLocale().toString(draft.started, QLocale::ShortFormat)));
    // Declining also removes the draft.
    QVERIFY(!SurveyDrafts::load(env.session->DraftFolder, ann));
    // No completed survey: the list says so and the browser comes back.
    QTRY_COMPARE(env.messages.texts().value(1), QStringLiteral("Patient does not have a prior survey."));
}

void TestSurveyScreens::oldSafetyProfileIsConfirmedBeforeANewSurvey_data() {
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<int>("answer"); // -1: nothing asked
    QTest::addColumn<QDate>("asOfAfter");
    QTest::addColumn<QString>("header");
    // The date the confirmation is expected to carry once the profile has been asked about and
    // answered.
    const QDate today(2026, 6, 15);
    // A recent profile asks nothing and keeps its date. An old one is asked about, and either
    // answer moves its date to today; No also adds statins through the editor, so the summary
    // lists both.
    QTest::newRow("recent: nothing asked") << QDate(2026, 3, 1) << -1 << QDate(2026, 3, 1) << "Pregnant";
    QTest::newRow("old, still correct") << QDate(2025, 11, 1) << int(Messages::Answer::Yes) << today << "Pregnant";
    QTest::newRow("old, changed") << QDate(2025, 11, 1) << int(Messages::Answer::No) << today << "Pregnant; Statins";
}

// A new survey for a patient whose safety profile is older than the preference's six months asks
// first; No opens the profile; the survey's header shows it as it then is.
void TestSurveyScreens::oldSafetyProfileIsConfirmedBeforeANewSurvey() {
    QFETCH(QDate, asOf);
    QFETCH(int, answer);
    QFETCH(QDate, asOfAfter);
    QFETCH(QString, header);
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    // The profile holds only the pregnant entry, dated by the row.
    SafetyProfiles::Save(env.db, ann, {{{QStringLiteral("pregnant"), {}}}, asOf});
    auto main = makeMain(env);
    env.messages.answers << Messages::Answer::No; // not a new patient
    // The profile answer is queued after the new-patient answer, and only for rows that ask,
    // matching the order of the questions.
    if (answer >= 0)
        env.messages.answers << Messages::Answer(answer);
    bool editorSeen = false;
    // The editor handler is registered only for No. It checks that pregnant is kept and ticks
    // statins before saving.
    if (answer == int(Messages::Answer::No))
        whenModal<frmSafety>([&](frmSafety* editor) {
            editorSeen = true;
            QVERIFY(editor->findChild<QCheckBox*>(QStringLiteral("chkSafety_pregnant"))->isChecked());
            QTest::mouseClick(editor->findChild<QCheckBox*>(QStringLiteral("chkSafety_statins")), Qt::LeftButton, {},
                              QPoint(8, 8));
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
        });
    main->dispatch(QStringLiteral("New Survey"));
    auto* browse = main->findChild<frmbrowse*>();
    QVERIFY(browse);
    QTRY_COMPARE(browse->rowCount(), 1);
    QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);

    QStringList expected{"Is this a new patient?"};
    // The question quotes the old date and lists the profile as it then was, so it always shows
    // only Pregnant.
    if (answer >= 0)
        expected << QStringLiteral("The safety profile of Ann Carlson was last confirmed on %1:\n\nPregnant\n\nIs it "
                                   "still correct? No opens it for changes.")
                        .arg(QLocale().toString(asOf, QLocale::ShortFormat));
    QCOMPARE(env.messages.texts(), expected);
    // The editor opens exactly when the answer is No.
    QCOMPARE(editorSeen, answer == int(Messages::Answer::No));
    QCOMPARE(SafetyProfiles::Load(env.db, ann).asOf, asOfAfter);
    frmSurvey* survey = main->surveyScreens()->surveyWindow();
    QVERIFY(survey);
    // The summary shows the date after confirmation and the profile after any edit.
    QCOMPARE(survey->safetySummary(),
             QStringLiteral("Safety (as of %1): %2").arg(QLocale().toString(asOfAfter, QLocale::ShortFormat), header));
    QVERIFY(survey->header().startsWith(QStringLiteral("Survey for Ann Carlson")));
    // No answers the unsaved-survey question that closing asks.
    env.messages.answers << Messages::Answer::No;
    survey->close();
}

void TestSurveyScreens::completedSurveyOpensViewOnlyFromTheList() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    QString answers(224, u'-');
    // Only index 97 carries an answer; box 97 must later show that 3.
    answers[97] = u'3';
    addSurvey(env, ann, 1); // saved for review: not in this list
    // The list's first row must be this survey, as the click on row 0 and the CurrentSurveyId
    // check rely on.
    const int completed = addSurvey(env, ann, 0, answers);
    auto main = makeMain(env);

    // The review choice handler picks completed surveys before Modify Survey opens it.
    whenModal<frmReviewSelect>([](frmReviewSelect* choice) {
        QTest::mouseClick(choice->findChild<QPushButton*>(QStringLiteral("cmdCompleted")), Qt::LeftButton);
    });
    main->dispatch(QStringLiteral("Modify Survey"));
    frmbrowse* browse = nullptr;
    QTRY_VERIFY((browse = main->findChild<frmbrowse*>()) && browse->rowCount() == 1);
    QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);

    FrmSelectSurv* list = nullptr;
    QTRY_VERIFY((list = main->findChild<FrmSelectSurv*>()) && list->isVisible());
    QTableView* grid = list->grid();
    // Clicks the centre of the first row's first cell through the viewport, as a mouse would.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);

    frmSurvey* survey = nullptr;
    QTRY_VERIFY((survey = main->surveyScreens()->surveyWindow()));
    // A completed survey opens view-only: answers disabled, the total page shown, View Schedule
    // on, Save off, and nothing asked.
    QCOMPARE(env.session->CurrentSurveyId, completed);
    QCOMPARE(survey->box(97)->text(), QStringLiteral("3"));
    QVERIFY(!survey->box(97)->isEnabled());
    QCOMPARE(survey->currentPage(), int(frmSurvey::PageTotal));
    QVERIFY(survey->findChild<QPushButton*>(QStringLiteral("cmdSch"))->isEnabled());
    QVERIFY(!survey->findChild<QPushButton*>(QStringLiteral("cmdSave"))->isEnabled());
    QVERIFY(env.messages.entries.isEmpty());
    // Its schedule: none was stored, so the scheduler says so and does not stay.
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdSch")), Qt::LeftButton);
    QCOMPARE(env.messages.texts(),
             QStringList{"Supplements not scheduled for this survey. \rPlease create a new survey."});
    // The scheduler does not stay open after its message.
    QVERIFY(!main->surveyScreens()->schedulerWindow());
    env.messages.clear();
    survey->close(); // view-only: nothing to ask
    QVERIFY(env.messages.entries.isEmpty());
}

// The survey road from "Save and Continue" to the chosen supplements in the schedule slots.
void TestSurveyScreens::saveAndContinueShowsTheResults() {
    TestEnv env;
    // Loads the catalogue whose first three products appear on the results as Alpha Complex, Beta
    // Enzyme and Gamma Herb.
    env.loadSmallCatalogue();
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    auto main = makeMain(env);
    env.messages.answers << Messages::Answer::No; // not a new patient
    main->dispatch(QStringLiteral("New Survey"));
    auto* browse = main->findChild<frmbrowse*>();
    QTRY_COMPARE(browse->rowCount(), 1);
    QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    frmSurvey* survey = main->surveyScreens()->surveyWindow();
    QVERIFY(survey);
    const char* const answers[] = {"3", "1", "2"};
    // Answers 3, 1 and 2 go to the first three boxes.
    for (int i = 0; i < 3; ++i)
        QTest::keyClicks(survey->box(i), QString::fromLatin1(answers[i]));
    survey->chooseTab(frmSurvey::PageTotal);

    QStringList shown;
    // While the results screen is open, the handler reads the first three product names, chooses
    // row 0 through cmdselect0 and clicks Selection Complete.
    whenModal<frmSurveySays2>([&](frmSurveySays2* results) {
        for (int i = 0; i < 3; ++i)
            shown << results->nameBox(i)->text();
        QTest::mouseClick(results->findChild<QPushButton*>(QStringLiteral("cmdselect0")), Qt::LeftButton);
        QTest::mouseClick(results->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    // Save and Continue stores the survey and brings up the results screen, whose handler is
    // already armed.
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    QCOMPARE(shown, (QStringList{"Alpha Complex", "Beta Enzyme", "Gamma Herb"}));
    // Exactly one Survey row is stored for the patient.
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Survey WHERE PT_ID = ?"), {ann}), 1);
    QCOMPARE(env.session->PrimaryGroup, QStringLiteral("G1"));
    // The chosen row 0 lands in schedule slot 0 of the session.
    QVERIFY(env.session->ScheduleSlots[0].Selected);
    QCOMPARE(env.session->ScheduleSlots[0].Vit, QStringLiteral("Alpha Complex"));
    QVERIFY(env.session->SurveyTmp.isEmpty()); // the tally ends with the results screen
    QVERIFY(env.messages.texts().size() == 1); // only "Is this a new patient?"

    // "Selection Complete" hands over to the scheduler, over the survey.
    frmSupScheduler2* scheduler = main->surveyScreens()->schedulerWindow();
    QVERIFY(scheduler && scheduler->isVisible());
    QCOMPARE(scheduler->nameBox(0)->text(), QStringLiteral("Alpha Complex"));
    // Row 1 was not chosen, so its name box in the scheduler is disabled.
    QVERIFY(!scheduler->nameBox(1)->isEnabled());
    // cmdSendtoVM stores the schedule: one SupSch row for this patient and survey.
    scheduler->cmdSendtoVM_Click();
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM SupSch WHERE PatID = ? AND SurID = ?"),
                   {ann, env.session->CurrentSurveyId}),
             1);
    // Stored once: the survey's "View Schedule" is off, and Cancel closes both windows.
    QVERIFY(!survey->findChild<QPushButton*>(QStringLiteral("cmdSch"))->isEnabled());
    // After storing, Cancel closes the scheduler and takes the survey window with it; QTRY waits
    // for the close.
    scheduler->cmdCancel_Click();
    QTRY_VERIFY(!main->surveyScreens()->surveyWindow());
}

// "Look up protocol": the finder lists what fits the complaint line, and the chosen protocol's
// supplements go to that line for the survey report.
void TestSurveyScreens::aRedFlagInTheComplaintsShowsOnTheResults() {
    // The survey never asks about self-harm; a patient who writes of it is referred, today.
    TestEnv env;
    // The catalogue lets the results screen list products after one answer.
    env.loadSmallCatalogue();
    addPatient(env, QStringLiteral("Ann Carlson"));
    auto main = makeMain(env);
    env.messages.answers << Messages::Answer::No; // not a new patient
    main->dispatch(QStringLiteral("New Survey"));
    auto* browse = main->findChild<frmbrowse*>();
    QTRY_COMPARE(browse->rowCount(), 1);
    QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    frmSurvey* survey = main->surveyScreens()->surveyWindow();
    QVERIFY(survey);
    QTest::keyClicks(survey->box(0), QStringLiteral("3"));
    QTest::keyClicks(survey->complaintBox(1), QStringLiteral("some days I want to end my life"));
    survey->chooseTab(frmSurvey::PageTotal);

    QString banner;
    bool visible = false;
    // The banner's text and visibility are read while the results screen is still open, before
    // Selection Complete.
    whenModal<frmSurveySays2>([&](frmSurveySays2* results) {
        auto* label = results->findChild<QLabel*>(QStringLiteral("lblReferral"));
        banner = label->text();
        visible = label->isVisible();
        QTest::mouseClick(results->findChild<QPushButton*>(QStringLiteral("cmdselect0")), Qt::LeftButton);
        QTest::mouseClick(results->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    QVERIFY(visible);
    // QVERIFY2 prints the whole banner if either end does not match.
    QVERIFY2(banner.startsWith(QStringLiteral("Act today: the patient's own words mention thoughts of self-harm.")),
             qPrintable(banner));
    QVERIFY2(banner.endsWith(QStringLiteral("Please see your physician about: thoughts of self-harm")),
             qPrintable(banner));
}

void TestSurveyScreens::lookUpProtocolAttachesToTheComplaintLine() {
    TestEnv env;
    // The second protocol carries a note, which the finder shows in a warning when that protocol
    // is added.
    ProtocolFixture::addProtocol(env, QStringLiteral("Restful Sleep"), QStringLiteral("Calm Night*"),
                                 QStringLiteral("insomnia"));
    ProtocolFixture::addProtocol(env, QStringLiteral("Joint pain"), QStringLiteral("Joint Ease*"),
                                 QStringLiteral("arthritis, knee"), QString(), 1,
                                 QStringLiteral("Ask about blood thinners."));
    addPatient(env, QStringLiteral("Ann Carlson"));
    auto main = makeMain(env);
    env.messages.answers << Messages::Answer::No; // not a new patient
    main->dispatch(QStringLiteral("New Survey"));
    auto* browse = main->findChild<frmbrowse*>();
    QTRY_COMPARE(browse->rowCount(), 1);
    QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    frmSurvey* survey = main->surveyScreens()->surveyWindow();
    QVERIFY(survey);
    // The total page holds the complaint lines. txtp2 pairs with cmdprotocol1 and complaint index
    // 1, and Txtp1 with cmdprotocol0 and index 0, as the asserts below show.
    survey->chooseTab(frmSurvey::PageTotal);
    QTest::keyClicks(survey->findChild<QLineEdit*>(QStringLiteral("txtp2")), QStringLiteral("knee joint"));
    // Clears the log so the lookup's own messages, if any, are the only ones counted.
    env.messages.clear();

    QString searched;
    QStringList listed;
    QString note;
    // The finder handler records the search text and listed names, arms a handler that reads and
    // confirms the note, picks the first row and clicks Add.
    whenModal<frmProtocolFinder>([&](frmProtocolFinder* finder) {
        searched = finder->findChild<QLineEdit*>(QStringLiteral("txtSearch"))->text();
        for (const ProtocolRow& p : finder->rows())
            listed << p.ProtocolName;
        whenModal<frmWarning>([&note](frmWarning* w) {
            note = w->findChild<QPlainTextEdit*>(QStringLiteral("txtwarning"))->toPlainText();
            w->cmdOK_Click();
        });
        finder->grid()->setCurrentIndex(finder->grid()->model()->index(0, 1));
        QTest::mouseClick(finder->findChild<QPushButton*>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    });
    // The finder opens with the line's text as its search.
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdprotocol1")), Qt::LeftButton);
    QCOMPARE(searched, QStringLiteral("knee joint"));
    // For "knee joint" only Joint pain is listed; Restful Sleep is not.
    QCOMPARE(listed, QStringList{"Joint pain"});
    QCOMPARE(note, QStringLiteral("Ask about blood thinners."));
    // The session records which line asked, that line's protocol supplements, and that the finder
    // was opened from the survey.
    QCOMPARE(env.session->ComplaintIndex, 1);
    QCOMPARE(env.session->ComplaintProtocols[1], QStringLiteral("Joint Ease*"));
    QCOMPARE(env.session->CallerMode, CallerModes::Survey);
    QVERIFY(env.messages.texts().isEmpty());
    QVERIFY(survey->isVisible());

    // A line nothing fits: the finder says so and still opens, with nothing to add.
    auto* line = survey->findChild<QLineEdit*>(QStringLiteral("Txtp1"));
    QTest::keyClicks(line, QStringLiteral("gout"));
    bool addEnabled = true;
    // The finder still opens for a line with no match, but Add is disabled; the handler cancels
    // it.
    whenModal<frmProtocolFinder>([&addEnabled](frmProtocolFinder* finder) {
        addEnabled = finder->findChild<QPushButton*>(QStringLiteral("cmdAdd"))->isEnabled();
        finder->cmdCancel_Click();
    });
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdprotocol0")), Qt::LeftButton);
    // The no-match message quotes the line text.
    QCOMPARE(env.messages.texts(), QStringList{"No matches found for 'gout'."});
    QVERIFY(!addEnabled);
    QVERIFY(env.session->ComplaintProtocols[0].isEmpty());
    QCOMPARE(env.session->ComplaintProtocols[1], QStringLiteral("Joint Ease*"));
    env.messages.answers << Messages::Answer::No;
    survey->close();
}

// A key the rules refuse, typed over an answer, leaves that answer in the box and the survey.
void TestSurveyScreens::refusedKeyLeavesTheStoredAnswer() {
    TestEnv env;
    addPatient(env, QStringLiteral("Ann Carlson"));
    auto main = makeMain(env);
    frmSurvey* survey = newSurvey(env, *main);
    QVERIFY(survey);
    // A 2 is accepted into box 2.
    QTest::keyClicks(survey->box(2), QStringLiteral("2"));
    // Each of 5, a and space is typed over the selected 2. Each is refused, and both the box and
    // the session keep 2.
    for (const QString& key : {QStringLiteral("5"), QStringLiteral("a"), QStringLiteral(" ")}) {
        survey->box(2)->setFocus();
        survey->box(2)->selectAll();
        QTest::keyClicks(survey->box(2), key);
        QCOMPARE(survey->box(2)->text(), QStringLiteral("2"));
        QCOMPARE(env.session->SurveyAnswers.answer(2), QStringLiteral("2"));
    }
    // One message for each of the three refused keys.
    QCOMPARE(env.messages.texts().size(), 3);
    QVERIFY(env.messages.texts().constFirst().startsWith(QStringLiteral("Please only enter answer")));
    // A blank box stays blank.
    QTest::keyClicks(survey->box(5), QStringLiteral("x"));
    // A refused key in an empty box leaves both the box and the session blank.
    QVERIFY(survey->box(5)->text().isEmpty());
    QVERIFY(env.session->SurveyAnswers.isBlank(5));
    // The draft written on the next page holds the same.
    survey->chooseTab(frmSurvey::Page2);
    // The draft is looked up by the current patient id.
    const auto draft = SurveyDrafts::load(env.session->DraftFolder, env.session->CurrentPatientId);
    QVERIFY(draft);
    QCOMPARE(draft->answers.answer(2), QStringLiteral("2"));
    env.messages.answers << Messages::Answer::No;
    survey->close();
}

// After "Save and Continue" the answers are stored and scored: they can no longer change on
// screen without reaching the store.
void TestSurveyScreens::answersLockOnceSaved() {
    TestEnv env;
    env.loadSmallCatalogue();
    addPatient(env, QStringLiteral("Ann Carlson"));
    auto main = makeMain(env);
    frmSurvey* survey = newSurvey(env, *main);
    QVERIFY(survey);
    QTest::keyClicks(survey->box(0), QStringLiteral("3"));
    survey->chooseTab(frmSurvey::PageTotal);
    QTest::keyClicks(survey->complaintBox(0), QStringLiteral("tired"));
    chooseOnResults({0});
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    QVERIFY(main->surveyScreens()->schedulerWindow());
    // After saving, the answer box and complaint line are locked, but the protocol button stays
    // usable.
    QVERIFY(!survey->box(0)->isEnabled());
    QVERIFY(!survey->complaintBox(0)->isEnabled());
    QVERIFY(survey->findChild<QPushButton*>(QStringLiteral("cmdprotocol0"))->isEnabled());
    // The first character of Surv_Ans joined to qmaj1 gives "3" plus "tired", which is "3tired":
    // the answer and the complaint both reached the row.
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT substr(Surv_Ans, 1, 1) || qmaj1 FROM Survey")).toString(),
             QStringLiteral("3tired"));
    main->surveyScreens()->schedulerWindow()->cmdSendtoVM_Click();
}

// "View Schedule" again while the scheduler is open: it shows and stores the new choice, and a
// product chosen both times keeps the dosage set for it.
void TestSurveyScreens::viewScheduleAgainShowsTheLastChoice() {
    TestEnv env;
    env.loadSmallCatalogue();
    addPatient(env, QStringLiteral("Ann Carlson"));
    auto main = makeMain(env);
    frmSurvey* survey = newSurvey(env, *main);
    QVERIFY(survey);
    // Boxes 0, 1, 2 and 10 are each answered 3.
    for (int i : {0, 1, 2, 10})
        QTest::keyClicks(survey->box(i), QStringLiteral("3"));
    survey->chooseTab(frmSurvey::PageTotal);
    chooseOnResults({0});
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    frmSupScheduler2* scheduler = main->surveyScreens()->schedulerWindow();
    QVERIFY(scheduler);
    QCOMPARE(scheduler->nameBox(0)->text(), QStringLiteral("Alpha Complex"));

    // Only Beta now: Alpha goes, with everything of it.
    chooseOnResults({1});
    survey->findChild<QPushButton*>(QStringLiteral("cmdSch"))->click();
    // The open scheduler is reused, not replaced.
    QCOMPARE(main->surveyScreens()->schedulerWindow(), scheduler);
    // Alpha's row is emptied and its dosage button turned off; Beta takes row 1 with its dosage
    // button on.
    QVERIFY(scheduler->nameBox(0)->text().isEmpty());
    QVERIFY(!scheduler->doseButton(0)->isEnabled());
    QCOMPARE(scheduler->nameBox(1)->text(), QStringLiteral("Beta Enzyme"));
    QVERIFY(scheduler->doseButton(1)->isEnabled());

    // Beta's dosage set, then Beta and Gamma chosen: Beta keeps it.
    const QString betaRefill = setBottles(scheduler, 1, 2);
    chooseOnResults({1, 2});
    survey->findChild<QPushButton*>(QStringLiteral("cmdSch"))->click();
    QCOMPARE(scheduler->nameBox(2)->text(), QStringLiteral("Gamma Herb"));
    // The newly chosen Gamma row is ticked in the scheduler.
    QVERIFY(scheduler->tabBox(2)->isChecked());
    scheduler->cmdSendtoVM_Click();
    const QDate today = env.clock.today();
    // Beta's stored expiry equals the refill date its dosage screen showed. Gamma, never given a
    // dosage, stores today plus 50 days.
    QCOMPARE(storedSchedule(env, env.session->CurrentSurveyId),
             (QStringList{QStringLiteral("Beta Enzyme|Beta Enzyme description|60|2x2|%1").arg(betaRefill),
                          QStringLiteral("Gamma Herb|Gamma Herb description|100|1x2|%1")
                              .arg(DateText::toDb(today.addDays(50).startOfDay()))}));
}

// No window with unsaved work closes without its own question: the survey window asks the
// scheduler above it, and so does leaving the program.
void TestSurveyScreens::closingTheSurveyAsksTheScheduler() {
    TestEnv env;
    env.loadSmallCatalogue();
    addPatient(env, QStringLiteral("Ann Carlson"));
    auto main = makeMain(env);
    // QPointer turns null when the scheduler is deleted, which shows below that it closed.
    QPointer<frmSupScheduler2> scheduler = scheduleOneResult(env, *main);
    QVERIFY(scheduler);
    frmSurvey* survey = main->surveyScreens()->surveyWindow();
    const QString question = QStringLiteral("If you cancel without saving you will not be able to print reports "
                                            "for this survey.  Are you sure?");

    env.messages.clear();
    env.messages.answers << Messages::Answer::No;
    // No to the survey's Cancel keeps both the survey and the scheduler open.
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    QCOMPARE(env.messages.texts(), QStringList{question});
    QVERIFY(survey->isVisible() && scheduler && scheduler->isVisible());

    env.messages.clear();
    env.messages.answers << Messages::Answer::No;
    // Exit asks the same question; No keeps the database open and the scheduler up.
    main->dispatch(QStringLiteral("Exit"));
    QCOMPARE(env.messages.texts(), QStringList{question});
    QVERIFY(env.db.isOpen() && scheduler && scheduler->isVisible());

    env.messages.clear();
    env.messages.answers << Messages::Answer::Yes;
    // Yes on closing the survey closes the scheduler too, with nothing stored in SupSch.
    survey->close();
    QCOMPARE(env.messages.texts(), QStringList{question});
    QTRY_VERIFY(!scheduler && !main->surveyScreens()->surveyWindow());
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM SupSch")), 0);
}

// Once stored, a schedule's dosages are not changed behind the stored rows' back.
void TestSurveyScreens::dosageOfAStoredScheduleIsRefused() {
    TestEnv env;
    env.loadSmallCatalogue();
    addPatient(env, QStringLiteral("Ann Carlson"));
    auto main = makeMain(env);
    frmSupScheduler2* scheduler = scheduleOneResult(env, *main);
    QVERIFY(scheduler);
    // Two bottles on row 0, then the schedule is stored.
    setBottles(scheduler, 0, 2);
    scheduler->cmdSendtoVM_Click();
    const QStringList stored = storedSchedule(env, env.session->CurrentSurveyId);
    QCOMPARE(stored.size(), 1);
    // Once stored, the row's dosage button is off.
    QVERIFY(!scheduler->doseButton(0)->isEnabled());

    env.messages.clear();
    bool opened = false;
    // The handler rejects the dosage screen if it ever opens; 300 is passed to whenModal with it.
    whenModal<frmDoseSch>(
        [&opened](frmDoseSch* dose) {
            opened = true;
            dose->reject();
        },
        300);
    // The slot is called directly, going past the disabled button, so the refusal is checked in
    // the slot itself.
    scheduler->cmdSetDoseSch_Click(0);
    // Waits 350 ms, longer than the 300 given to whenModal, before concluding the screen never
    // opened.
    QTest::qWait(350);
    QVERIFY(!opened);
    QCOMPARE(env.messages.texts(), QStringList{"This schedule is stored; its dosages can no longer be changed here."});
    // The stored rows are unchanged by the refused attempt.
    QCOMPARE(storedSchedule(env, env.session->CurrentSurveyId), stored);
    scheduler->cmdCancel_Click();
}

// A protocol attached to a complaint line is stored with the survey, shown on its line, and
// there again when the stored survey is reviewed and reprinted.
void TestSurveyScreens::attachedProtocolIsStoredAndReprinted() {
    TestEnv env;
    env.loadSmallCatalogue();
    // The protocol's supplements are separated by a newline.
    ProtocolFixture::addProtocol(env, QStringLiteral("Joint pain"), QStringLiteral("Joint Ease*\nAlpha Complex"),
                                 QStringLiteral("knee"));
    ProtocolFixture::addProtocol(env, QStringLiteral("Restful Sleep"), QStringLiteral("Calm Night*"),
                                 QStringLiteral("insomnia"));
    addPatient(env, QStringLiteral("Ann Carlson"));
    auto main = makeMain(env);
    frmSurvey* survey = newSurvey(env, *main);
    QVERIFY(survey);
    QTest::keyClicks(survey->box(0), QStringLiteral("3"));
    survey->chooseTab(frmSurvey::PageTotal);
    QTest::keyClicks(survey->complaintBox(1), QStringLiteral("knee"));
    // Arms a finder handler that picks the first row and adds it; it must be called again before
    // each cmdprotocol1 click.
    auto addFirst = [] {
        whenModal<frmProtocolFinder>([](frmProtocolFinder* finder) {
            finder->grid()->setCurrentIndex(finder->grid()->model()->index(0, 1));
            finder->cmdAdd_Click();
        });
    };
    addFirst();
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdprotocol1")), Qt::LeftButton);
    auto* label = survey->findChild<QLabel*>(QStringLiteral("lblprotocol1"));
    QVERIFY(label->isVisibleTo(survey));
    // The newline-separated supplements "Joint Ease*\nAlpha Complex" are shown joined with a
    // comma: "Joint Ease*, Alpha Complex".
    QCOMPARE(label->text(), QStringLiteral("Protocol added for print: Joint Ease*, Alpha Complex"));

    chooseOnResults({0});
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    const int surveyId = env.session->CurrentSurveyId;
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT qprot2 FROM Survey WHERE Sur_ID = ?"), {surveyId}).toString(),
             QStringLiteral("Joint Ease*\nAlpha Complex"));
    main->surveyScreens()->schedulerWindow()->cmdSendtoVM_Click();
    // Storing and then cancelling closes the scheduler and the survey.
    main->surveyScreens()->schedulerWindow()->cmdCancel_Click();
    QTRY_VERIFY(!main->surveyScreens()->surveyWindow());

    // Reviewed later, from the list of completed surveys: the protocol is back for the reprint.
    env.session->ComplaintProtocols = {};
    // The session's protocols were emptied, so the reviewed survey has to bring them back from its
    // stored row.
    whenModal<frmReviewSelect>([](frmReviewSelect* choice) { choice->cmdCompleted_Click(); });
    main->dispatch(QStringLiteral("Modify Survey"));
    frmbrowse* browse = nullptr;
    QTRY_VERIFY((browse = main->findChild<frmbrowse*>()) && browse->isVisible() && browse->rowCount() == 1);
    QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    FrmSelectSurv* list = nullptr;
    QTRY_VERIFY((list = main->findChild<FrmSelectSurv*>()) && list->isVisible() && list->rowCount() == 1);
    // Picks the first listed survey and presses OK through the slot.
    list->grid()->setCurrentIndex(list->grid()->model()->index(0, 0));
    list->cmdOK_Click();
    QTRY_VERIFY(main->surveyScreens()->surveyWindow());
    survey = main->surveyScreens()->surveyWindow();
    QCOMPARE(env.session->CurrentSurveyId, surveyId);
    QCOMPARE(env.session->ComplaintProtocols[1], QStringLiteral("Joint Ease*\nAlpha Complex"));
    QCOMPARE(survey->findChild<QLabel*>(QStringLiteral("lblprotocol1"))->text(),
             QStringLiteral("Protocol added for print: Joint Ease*, Alpha Complex"));

    // Attached to a stored survey: stored at once.
    env.db.exec(QStringLiteral("UPDATE Survey SET qprot2 = NULL"));
    // With qprot2 emptied in the store, attaching to an already stored survey writes qprot2 at
    // once, with no Save needed.
    addFirst();
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdprotocol1")), Qt::LeftButton);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT qprot2 FROM Survey WHERE Sur_ID = ?"), {surveyId}).toString(),
             QStringLiteral("Joint Ease*\nAlpha Complex"));
    survey->close();
}

// QTEST_MAIN builds the application object and runs every private slot of the test class.
QTEST_MAIN(TestSurveyScreens)
#include "tst_surveyscreens.moc"
