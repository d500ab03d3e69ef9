#include "app/PatientScreens.h"
#include "app/SurveyScreens.h"
#include "app/frmmain.h"
#include "controls/TxtPhone.h"
#include "controls/txtquestion.h"
#include "patients/frmbrowse.h"
#include "patients/frmptenroll.h"
#include "protocols/frmProtocolFinder.h"
#include "supplements/frmSupScheduler2.h"
#include "supplements/frmSurveySays2.h"
#include "supplements/frmWarning.h"
#include "support/PatientFixture.h"
#include "support/ProtocolFixture.h"
#include "survey/FrmSelectSurv.h"
#include "survey/SurveyDraft.h"
#include "survey/frmReviewSelect.h"
#include "survey/frmSurvey.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace PatientFixture;

// The survey's ways in from the main window, driven as a user would.
class TestSurveyScreens : public QObject {
    Q_OBJECT
private slots:
    void newPatientGetsANewSurveyAndOnlyOneWindow();
    void unsavedSurveyIsOfferedBackToTheSamePatient();
    void completedSurveyOpensViewOnlyFromTheList();
    void saveAndContinueShowsTheResults();
    void lookUpProtocolAttachesToTheComplaintLine();

private:
    static std::unique_ptr<frmmain> makeMain(TestEnv& env) {
        env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
        env.session->PrefOverdueCheck = 0;
        env.session->PrefAutoUpdate = 0;
        auto w = std::make_unique<frmmain>(*env.session);
        w->show();
        return w;
    }
};

void TestSurveyScreens::newPatientGetsANewSurveyAndOnlyOneWindow() {
    TestEnv env;
    auto main = makeMain(env);
    env.messages.answers << Messages::Answer::Yes; // a new patient
    main->dispatch(QStringLiteral("New Survey"));
    auto* enroll = main->findChild<frmptenroll*>();
    QVERIFY(enroll);
    QTest::keyClicks(enroll->findChild<QLineEdit*>(QStringLiteral("txtPtname")), QStringLiteral("Ann Carlson"));
    QTest::keyClicks(enroll->findChild<TxtPhone*>(QStringLiteral("TxtPhone")), QStringLiteral("5551234567"));
    QTest::mouseClick(enroll->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);

    frmSurvey* survey = main->surveyScreens()->surveyWindow();
    QVERIFY(survey && survey->isVisible());
    QCOMPARE(survey->header(), QStringLiteral("Survey for Ann Carlson - %1 (Group One)")
                                   .arg(QLocale().toString(env.clock.today(), QLocale::ShortFormat)));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(survey->box(0)));
    QTest::keyClicks(survey->box(0), QStringLiteral("2"));

    // Asked again while it is open: the same window comes forward, the survey is untouched.
    env.messages.clear();
    main->dispatch(QStringLiteral("New Survey"));
    main->dispatch(QStringLiteral("Modify Survey"));
    QVERIFY(env.messages.entries.isEmpty());
    QCOMPARE(main->surveyScreens()->surveyWindow(), survey);
    QCOMPARE(env.session->SurveyAnswers.answer(0), QStringLiteral("2"));
    QVERIFY(env.session->CurrentPatientId != 0);

    // " Exit" with the survey unsaved: the user may still save it, and the program waits.
    env.messages.clear();
    env.messages.answers << Messages::Answer::Yes;
    main->dispatch(QStringLiteral("Exit"));
    QCOMPARE(env.messages.texts(), QStringList{"Do you want to save this survey?"});
    QVERIFY(env.db.isOpen() && survey->isVisible());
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
    QVERIFY(SurveyDrafts::save(env.session->DraftFolder, draft));

    auto main = makeMain(env);
    env.messages.answers << Messages::Answer::No;  // not a new patient
    env.messages.answers << Messages::Answer::Yes; // resume
    main->dispatch(QStringLiteral("New Survey"));
    auto* browse = main->findChild<frmbrowse*>();
    QVERIFY(browse);
    QTRY_COMPARE(browse->rowCount(), 1);
    QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);

    QCOMPARE(env.messages.texts(), (QStringList{"Is this a new patient?",
                                                QStringLiteral("Resume the unsaved survey for Ann Carlson started %1?")
                                                    .arg(QLocale().toString(draft.started, QLocale::ShortFormat))}));
    frmSurvey* survey = main->surveyScreens()->surveyWindow();
    QVERIFY(survey);
    QCOMPARE(survey->box(9)->text(), QStringLiteral("3"));
    QVERIFY(survey->box(9)->isEnabled());
    env.messages.answers << Messages::Answer::No; // not saved: discarded on purpose
    survey->close();
    QTRY_VERIFY(!main->surveyScreens()->surveyWindow());
    QVERIFY(!SurveyDrafts::load(env.session->DraftFolder, ann));

    // Through " Review Survey" the same offer comes first; declined, the review goes on.
    QVERIFY(SurveyDrafts::save(env.session->DraftFolder, draft));
    env.messages.clear();
    env.messages.answers << Messages::Answer::No;
    whenModal<frmReviewSelect>([](frmReviewSelect* choice) {
        QTest::mouseClick(choice->findChild<QPushButton*>(QStringLiteral("cmdCompleted")), Qt::LeftButton);
    });
    main->dispatch(QStringLiteral("Modify Survey"));
    frmbrowse* again = nullptr;
    QTRY_VERIFY((again = main->findChild<frmbrowse*>()) && again->isVisible() && again->rowCount() == 1);
    QTest::mouseClick(again->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QTRY_COMPARE(env.messages.texts().value(0), QStringLiteral("Resume the unsaved survey for Ann Carlson started %1?")
                                                    .arg(QLocale().toString(draft.started, QLocale::ShortFormat)));
    QVERIFY(!SurveyDrafts::load(env.session->DraftFolder, ann));
    // No completed survey: the list says so and the browser comes back.
    QTRY_COMPARE(env.messages.texts().value(1), QStringLiteral("Patient does not have a prior survey."));
}

void TestSurveyScreens::completedSurveyOpensViewOnlyFromTheList() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    QString answers(224, u'-');
    answers[97] = u'3';
    addSurvey(env, ann, 1); // saved for review: not in this list
    const int completed = addSurvey(env, ann, 0, answers);
    auto main = makeMain(env);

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
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);

    frmSurvey* survey = nullptr;
    QTRY_VERIFY((survey = main->surveyScreens()->surveyWindow()));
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
    QVERIFY(!main->surveyScreens()->schedulerWindow());
    env.messages.clear();
    survey->close(); // view-only: nothing to ask
    QVERIFY(env.messages.entries.isEmpty());
}

// The survey road from "Save and Continue" to the chosen supplements in the schedule slots.
void TestSurveyScreens::saveAndContinueShowsTheResults() {
    TestEnv env;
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
    for (int i = 0; i < 3; ++i)
        QTest::keyClicks(survey->box(i), QString::fromLatin1(answers[i]));
    survey->chooseTab(frmSurvey::PageTotal);

    QStringList shown;
    whenModal<frmSurveySays2>([&](frmSurveySays2* results) {
        for (int i = 0; i < 3; ++i)
            shown << results->nameBox(i)->text();
        QTest::mouseClick(results->findChild<QPushButton*>(QStringLiteral("cmdselect0")), Qt::LeftButton);
        QTest::mouseClick(results->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    QCOMPARE(shown, (QStringList{"Alpha Complex", "Beta Enzyme", "Gamma Herb"}));
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Survey WHERE PT_ID = ?"), {ann}), 1);
    QCOMPARE(env.session->PrimaryGroup, QStringLiteral("G1"));
    QVERIFY(env.session->ScheduleSlots[0].Selected);
    QCOMPARE(env.session->ScheduleSlots[0].Vit, QStringLiteral("Alpha Complex"));
    QVERIFY(env.session->SurveyTmp.isEmpty()); // the tally ends with the results screen
    QVERIFY(env.messages.texts().size() == 1); // only "Is this a new patient?"

    // "Selection Complete" hands over to the scheduler, over the survey.
    frmSupScheduler2* scheduler = main->surveyScreens()->schedulerWindow();
    QVERIFY(scheduler && scheduler->isVisible());
    QCOMPARE(scheduler->nameBox(0)->text(), QStringLiteral("Alpha Complex"));
    QVERIFY(!scheduler->nameBox(1)->isEnabled());
    scheduler->cmdSendtoVM_Click();
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM SupSch WHERE PatID = ? AND SurID = ?"),
                   {ann, env.session->CurrentSurveyId}),
             1);
    // Stored once: the survey's "View Schedule" is off, and Cancel closes both windows.
    QVERIFY(!survey->findChild<QPushButton*>(QStringLiteral("cmdSch"))->isEnabled());
    scheduler->cmdCancel_Click();
    QTRY_VERIFY(!main->surveyScreens()->surveyWindow());
}

// "Look up protocol": the finder lists what fits the complaint line, and the chosen protocol's
// supplements go to that line for the survey report.
void TestSurveyScreens::lookUpProtocolAttachesToTheComplaintLine() {
    TestEnv env;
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
    survey->chooseTab(frmSurvey::PageTotal);
    QTest::keyClicks(survey->findChild<QLineEdit*>(QStringLiteral("txtp2")), QStringLiteral("knee joint"));
    env.messages.clear();

    QString searched;
    QStringList listed;
    QString note;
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
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdprotocol1")), Qt::LeftButton);
    QCOMPARE(searched, QStringLiteral("knee joint"));
    QCOMPARE(listed, QStringList{"Joint pain"});
    QCOMPARE(note, QStringLiteral("Ask about blood thinners."));
    QCOMPARE(env.session->ComplaintIndex, 1);
    QCOMPARE(env.session->ComplaintProtocols[1], QStringLiteral("Joint Ease*"));
    QCOMPARE(env.session->CallerMode, CallerModes::Survey);
    QVERIFY(env.messages.texts().isEmpty());
    QVERIFY(survey->isVisible());

    // A line nothing fits: the finder says so and still opens, with nothing to add.
    auto* line = survey->findChild<QLineEdit*>(QStringLiteral("Txtp1"));
    QTest::keyClicks(line, QStringLiteral("gout"));
    bool addEnabled = true;
    whenModal<frmProtocolFinder>([&addEnabled](frmProtocolFinder* finder) {
        addEnabled = finder->findChild<QPushButton*>(QStringLiteral("cmdAdd"))->isEnabled();
        finder->cmdCancel_Click();
    });
    QTest::mouseClick(survey->findChild<QPushButton*>(QStringLiteral("cmdprotocol0")), Qt::LeftButton);
    QCOMPARE(env.messages.texts(), QStringList{"No matches found for 'gout'."});
    QVERIFY(!addEnabled);
    QVERIFY(env.session->ComplaintProtocols[0].isEmpty());
    QCOMPARE(env.session->ComplaintProtocols[1], QStringLiteral("Joint Ease*"));
    env.messages.answers << Messages::Answer::No;
    survey->close();
}

QTEST_MAIN(TestSurveyScreens)
#include "tst_surveyscreens.moc"
