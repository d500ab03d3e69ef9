/*
 * Drives three survey dialogs through QTest: the quick entry window, where question numbers are
 * typed box by box; the review choice window; and the survey selection list. Each test builds a
 * fresh TestEnv, whose message log records each box the code under test would show, so refusals
 * are checked as logged texts instead of modal popups. QuickScreen shows and activates its window
 * so that focus moves and the checks run when a box is left. SelectScreen creates the selection
 * dialog hidden, as its opener does, and spies on its three result signals before the dialog fills
 * and shows itself. The tests assert what the dialogs emit or return and which messages were
 * logged.
 */
#include "controls/ScreenKit.h"
#include "core/CallerModes.h"
#include "support/PatientFixture.h"
#include "survey/FrmSelectSurv.h"
#include "survey/SurveyStore.h"
#include "survey/frmQuickServ.h"
#include "survey/frmReviewSelect.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace PatientFixture;

namespace {

// Refusal texts are compared word for word with the logged message, so any change to the dialog's
// wording must be copied here.
const QString kMaleOnlyForFemale = QStringLiteral(
    "The question number is for the Male group and this patient is Female.  Please enter another number.");
const QString kFemaleOnlyForMale = QStringLiteral(
    "The question number is for the Female group and this patient is Male.  Please enter another number.");
const QString kOutOfRange = QStringLiteral("Please Enter a Number Between 1 and 224.");

// The quick entry window, shown and active so that boxes take and lose the focus.
struct QuickScreen {
    // Waiting for activation matters: without an active window the boxes never gain or lose focus,
    // and the checks run on leaving a box would not fire.
    QuickScreen(TestEnv& env, int sex) : window(*env.session, sex) {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Relies on the dialog naming its boxes txtq0, txtq1 and so on, counting from zero up to
    // BoxCount - 1.
    QLineEdit* box(int i) { return window.findChild<QLineEdit*>(QStringLiteral("txtq%1").arg(i)); }
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(QLatin1String(name)); }
    // Types into box i and leaves it the way named: "Tab", "Return", or "click away".
    void enter(int i, const QString& text, const QString& leave = QStringLiteral("Tab")) {
        // keyClicks sends the text straight to the box whether or not it has focus, so the caller
        // must pick the box that is open.
        QTest::keyClicks(box(i), text);
        // Any value other than "Tab" or "Return" moves focus to cmdReset with a mouse reason
        // without clicking it, so the box loses focus with no key event and Reset does not run.
        if (leave == QLatin1String("Tab"))
            QTest::keyClick(box(i), Qt::Key_Tab);
        else if (leave == QLatin1String("Return"))
            QTest::keyClick(box(i), Qt::Key_Return);
        else
            button("cmdReset")->setFocus(Qt::MouseFocusReason);
    }
    // Boxes that can be typed in.
    QList<int> enabledBoxes() {
        // Scans every box. Tests compare the result with a one-element list to assert that exactly
        // one box is open at a time.
        QList<int> out;
        for (int i = 0; i < frmQuickServ::BoxCount; ++i) {
            if (box(i)->isEnabled())
                out << i;
        }
        return out;
    }

    frmQuickServ window;
};

// quickList returns one entry per box, empty where nothing was accepted, so expected lists are
// padded to BoxCount: listOf({"15"}) gives "15" followed by BoxCount - 1 empty strings.
QStringList listOf(const QStringList& first) {
    QStringList out = first;
    while (out.size() < frmQuickServ::BoxCount)
        out << QString();
    return out;
}

// The survey list, made as the opener makes it: hidden, left to show itself.
struct SelectScreen {
    // The spies are built in the initializer list straight after the dialog, before control
    // returns to the event loop, so signals emitted when the dialog fills itself later are still
    // caught. The name passed is the one shown in lblmsg.
    SelectScreen(TestEnv& env, int patient, const QString& callerMode)
        : window(new FrmSelectSurv(*env.session, env.db, patient, QStringLiteral("Ann Carlson"), callerMode)),
          noPrior(window, &FrmSelectSurv::noPriorSurvey), dates(window, &FrmSelectSurv::dateChosen),
          chosen(window, &FrmSelectSurv::surveyChosen) {}
    ~SelectScreen() { delete window; }
    void click(const char* name) {
        QTest::mouseClick(window->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // The dialog reads the chosen survey from the grid's current row; until this is called
    // currentSurveyId stays 0.
    void select(int row) { window->grid()->setCurrentIndex(window->grid()->model()->index(row, 0)); }
    // Collects the display text of column c row by row, top to bottom, so the order of rows in the
    // model can be compared.
    QStringList column(int c) const {
        QStringList out;
        const QAbstractItemModel* m = window->grid()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            out << m->index(row, c).data().toString();
        return out;
    }

    FrmSelectSurv* window;
    QSignalSpy noPrior, dates, chosen;
};

// Formats with the default locale's short format, the same one the grid is expected to use, so the
// comparison does not depend on which locale the test runs under.
QString shortDate(const QDateTime& when) {
    return QLocale().toString(when, QLocale::ShortFormat);
}

} // namespace

// Slots ending in _data feed rows to the slot of the same name; each row runs against its own
// TestEnv.
class TestSurveyPickers : public QObject {
    Q_OBJECT
private slots:
    void quickEntryFillsBoxByBox_data();
    void quickEntryFillsBoxByBox();
    void quickEntryChecksEachNumber_data();
    void quickEntryChecksEachNumber();
    void quickEntryOkByItsKeyChecksTheOpenBox_data();
    void quickEntryOkByItsKeyChecksTheOpenBox();
    void quickEntryTakesOnlyDigits();
    void quickEntryFillsAllSixtyBoxes();
    void quickEntryResetAndCancel();

    void reviewSelection_data();
    void reviewSelection();

    void noCompletedSurveySaysSoOnce_data();
    void noCompletedSurveySaysSoOnce();
    void listsCompletedSurveysOldestFirst();
    void okNeedsASurveyMovedTo();
    void okHandsOverTheStoredSurvey();
    void surveyDeletedMeanwhileKeepsTheList();
    void dateModesHandOverTheDate_data();
    void dateModesHandOverTheDate();
};

// Three ways of leaving a box: each must run the same check and open the next box.
void TestSurveyPickers::quickEntryFillsBoxByBox_data() {
    QTest::addColumn<QString>("leave");
    QTest::newRow("Tab") << "Tab";
    QTest::newRow("Return") << "Return";
    QTest::newRow("focus moved away") << "click away";
}

void TestSurveyPickers::quickEntryFillsBoxByBox() {
    QFETCH(QString, leave);
    TestEnv env;
    // Sex 2 is the female patient, as the row names in quickEntryChecksEachNumber_data show; none
    // of 15, 150 or 88 lies in a one-sex group.
    QuickScreen screen(env, 2);
    // Only box 0 is open at first, and the window gives it focus.
    QCOMPARE(screen.enabledBoxes(), QList<int>{0});
    QTRY_VERIFY(screen.box(0)->hasFocus());
    screen.enter(0, QStringLiteral("15"), leave);
    screen.enter(1, QStringLiteral("150"), leave);
    screen.enter(2, QStringLiteral("88"), leave);
    // Accepted numbers log no message.
    QVERIFY(env.messages.entries.isEmpty());
    // Each accepted box is locked, and only the next one is opened and focused.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(!screen.box(i)->isEnabled(), qPrintable(screen.box(i)->objectName()));
    QCOMPARE(screen.enabledBoxes(), QList<int>{3});
    QTRY_VERIFY(screen.box(3)->hasFocus());
    // Nothing counts as accepted until Save is pressed.
    QVERIFY(!screen.window.quickListAccepted());

    // Save accepts the dialog, hides it, and keeps the numbers in box order, with the unused boxes
    // empty.
    QTest::mouseClick(screen.button("cmdSave"), Qt::LeftButton);
    QVERIFY(screen.window.quickListAccepted());
    QCOMPARE(screen.window.result(), int(QDialog::Accepted));
    QVERIFY(!screen.window.isVisible());
    QCOMPARE(screen.window.quickList(), listOf({"15", "150", "88"}));
}

// Sex 1 is male and 2 is female. An empty refusal means the number is accepted. Questions 200 to
// 212 are the female group and 213 to 224 the male group, matching index ranges GF and GM in the
// store's test.
void TestSurveyPickers::quickEntryChecksEachNumber_data() {
    QTest::addColumn<int>("sex");
    QTest::addColumn<QString>("before"); // a number entered earlier, if any
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::newRow("male, female question 205") << 1 << ""
                                               << "205" << kFemaleOnlyForMale;
    QTest::newRow("male, female question 200") << 1 << ""
                                               << "200" << kFemaleOnlyForMale;
    QTest::newRow("male, female question 212") << 1 << ""
                                               << "212" << kFemaleOnlyForMale;
    QTest::newRow("male, male question 213") << 1 << ""
                                             << "213"
                                             << "";
    // 199 lies just below the female group, so it is open to either sex.
    QTest::newRow("male, question 199") << 1 << ""
                                        << "199"
                                        << "";
    QTest::newRow("female, male question 213") << 2 << ""
                                               << "213" << kMaleOnlyForFemale;
    QTest::newRow("female, male question 224") << 2 << ""
                                               << "224" << kMaleOnlyForFemale;
    QTest::newRow("female, female question 205") << 2 << ""
                                                 << "205"
                                                 << "";
    // 225 and 0 lie outside 1 to 224 and are refused whatever the sex.
    QTest::newRow("225") << 1 << ""
                         << "225" << kOutOfRange;
    QTest::newRow("0") << 2 << ""
                       << "0" << kOutOfRange;
    QTest::newRow("224 for a male") << 1 << ""
                                    << "224"
                                    << "";
    QTest::newRow("1") << 2 << ""
                       << "1"
                       << "";
    // The duplicate check compares numeric values, so "015" clashes with "15". The message repeats
    // the text exactly as it was typed.
    QTest::newRow("duplicate 15") << 2 << "15"
                                  << "15"
                                  << "Question number 15 has already been entered, please enter another number.";
    QTest::newRow("015 after 15") << 2 << "15"
                                  << "015"
                                  << "Question number 015 has already been entered, please enter another number.";
}

void TestSurveyPickers::quickEntryChecksEachNumber() {
    QFETCH(int, sex);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    TestEnv env;
    QuickScreen screen(env, sex);
    // With a number entered earlier, it goes into box 0 and the one under test into box 1, so i is
    // the index of the box under test.
    int i = 0;
    if (!before.isEmpty())
        screen.enter(i++, before);
    screen.enter(i, typed);
    QLineEdit* box = screen.box(i);
    if (refusal.isEmpty()) {
        // On acceptance the box keeps the text, is locked, and focus moves to the next box.
        QVERIFY(env.messages.entries.isEmpty());
        QCOMPARE(box->text(), typed);
        QVERIFY(!box->isEnabled());
        QCOMPARE(screen.enabledBoxes(), QList<int>{i + 1});
        QTRY_VERIFY(screen.box(i + 1)->hasFocus());
        return;
    }
    // Exactly one message is logged, with the application title and of kind "show".
    QCOMPARE(env.messages.texts(), QStringList{refusal});
    QCOMPARE(env.messages.entries[0].title, QStringLiteral("Pellora"));
    QCOMPARE(env.messages.entries[0].kind, QStringLiteral("show"));
    // A refused box is emptied but stays the only open box and keeps focus, so the user types
    // again in place.
    QCOMPARE(box->text(), QString());
    QCOMPARE(screen.enabledBoxes(), QList<int>{i});
    QTRY_VERIFY(box->hasFocus());
    // The emptied box may be left now: an empty box is not checked again.
    QTest::keyClick(box, Qt::Key_Tab);
    // Leaving the emptied box logs nothing more and opens no next box.
    QCOMPARE(env.messages.entries.size(), 1);
    QCOMPARE(screen.enabledBoxes(), QList<int>{i});
}

void TestSurveyPickers::quickEntryOkByItsKeyChecksTheOpenBox_data() {
    QTest::addColumn<int>("sex");
    QTest::addColumn<QString>("typed");   // into box 1, after 15 in box 0, and not left
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::newRow("male, female question") << 1 << "205" << kFemaleOnlyForMale;
    QTest::newRow("female, male question") << 2 << "213" << kMaleOnlyForFemale;
    QTest::newRow("duplicate") << 2 << "015"
                               << "Question number 015 has already been entered, please enter another number.";
    QTest::newRow("out of range") << 1 << "225" << kOutOfRange;
    QTest::newRow("zero") << 1 << "0" << kOutOfRange;
    QTest::newRow("a good number") << 1 << "88"
                                   << "";
}

// Alt+O leaves no box, so the number still being typed is checked by OK itself: a refused one
// keeps the window open with the box emptied; it never reaches the list.
void TestSurveyPickers::quickEntryOkByItsKeyChecksTheOpenBox() {
    // The typed number goes into box 1 after 15 has been accepted in box 0, so the duplicate row
    // has something to clash with.
    QFETCH(int, sex);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    TestEnv env;
    QuickScreen screen(env, sex);
    screen.enter(0, QStringLiteral("15"));
    QTRY_VERIFY(screen.box(1)->hasFocus());
    // Typed but not left, so no leave check has run yet.
    QTest::keyClicks(screen.box(1), typed);
    // A button's key clicks it a moment later, as it shows itself pressed.
    QTest::keyClick(screen.box(1), Qt::Key_O, Qt::AltModifier);
    // QTRY is needed because the button's key click arrives a moment later, on a timer.
    if (refusal.isEmpty()) {
        QTRY_VERIFY(screen.window.quickListAccepted());
        QVERIFY(env.messages.entries.isEmpty());
        QVERIFY(!screen.window.isVisible());
        QCOMPARE(screen.window.quickList(), listOf({"15", typed}));
        return;
    }
    // The refusal also arrives after the delayed click, so the comparison must wait for it.
    QTRY_COMPARE(env.messages.texts(), QStringList{refusal});
    QVERIFY(!screen.window.quickListAccepted());
    QVERIFY(screen.window.isVisible());
    // The refused number is cleared from the box rather than kept.
    QCOMPARE(screen.box(1)->text(), QString());
    QTRY_VERIFY(screen.box(1)->hasFocus());
    // Another number, and OK again: the list has what passed the checks.
    QTest::keyClicks(screen.box(1), QStringLiteral("88"));
    QTest::keyClick(screen.box(1), Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(screen.window.quickListAccepted());
    // Still just the first message: 88 passed, and OK closed the window.
    QCOMPARE(env.messages.entries.size(), 1);
    // The refused number never reaches the list; box 1 holds 88.
    QCOMPARE(screen.window.quickList(), listOf({"15", "88"}));
}

// Only digits are taken, and no more than three: "1a-2 .3456" drops the letters, dash, space and
// dot, and of the digits 1 to 6 only 123 are kept.
void TestSurveyPickers::quickEntryTakesOnlyDigits() {
    TestEnv env;
    QuickScreen screen(env, 1);
    QTest::keyClicks(screen.box(0), QStringLiteral("1a-2 .3456"));
    QCOMPARE(screen.box(0)->text(), QStringLiteral("123"));
}

void TestSurveyPickers::quickEntryFillsAllSixtyBoxes() {
    TestEnv env;
    QuickScreen screen(env, 1);
    QStringList typed;
    for (int i = 0; i < frmQuickServ::BoxCount; ++i) {
        // Numbers run 100, 101 and so on, one per box. They are distinct and lie below the sex
        // groups, so none is refused for a male patient.
        typed << QString::number(100 + i);
        screen.enter(i, typed.last());
    }
    QVERIFY(env.messages.entries.isEmpty());
    // The last box has no next box to open; it stays as it is.
    QCOMPARE(screen.enabledBoxes(), QList<int>{frmQuickServ::BoxCount - 1});
    QTest::mouseClick(screen.button("cmdSave"), Qt::LeftButton);
    QVERIFY(screen.window.quickListAccepted());
    // Every box is filled, so the list has no padding and equals the typed numbers exactly.
    QCOMPARE(screen.window.quickList(), typed);
}

void TestSurveyPickers::quickEntryResetAndCancel() {
    TestEnv env;
    QuickScreen screen(env, 2);
    screen.enter(0, QStringLiteral("15"));
    screen.enter(1, QStringLiteral("16"));
    // Reset clears every box, reopens only box 0 and keeps the window open.
    QTest::mouseClick(screen.button("cmdReset"), Qt::LeftButton);
    QCOMPARE(screen.enabledBoxes(), QList<int>{0});
    for (int i = 0; i < frmQuickServ::BoxCount; ++i)
        QVERIFY2(screen.box(i)->text().isEmpty(), qPrintable(screen.box(i)->objectName()));
    QTRY_VERIFY(screen.box(0)->hasFocus());
    QVERIFY(screen.window.isVisible());
    // What was typed before the reset is gone: 15 is no duplicate now.
    screen.enter(0, QStringLiteral("15"));
    // Accepting 15 again opens box 1 and logs nothing, which shows that the earlier entries were
    // forgotten.
    QCOMPARE(screen.enabledBoxes(), QList<int>{1});
    QVERIFY(env.messages.entries.isEmpty());

    // Cancel rejects and hides the window and leaves every entry empty, even the 15 accepted after
    // the reset.
    QTest::mouseClick(screen.button("cmdCancel"), Qt::LeftButton);
    QVERIFY(!screen.window.quickListAccepted());
    QCOMPARE(screen.window.result(), int(QDialog::Rejected));
    QVERIFY(!screen.window.isVisible());
    QCOMPARE(screen.window.quickList(), listOf({}));
}

// Each row names the button to press and whether completedChosen rather than savedChosen should
// fire.
void TestSurveyPickers::reviewSelection_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("completed");
    QTest::newRow("Review Completed") << "cmdCompleted" << true;
    QTest::newRow("Review Saved") << "cmdSaved" << false;
}

void TestSurveyPickers::reviewSelection() {
    QFETCH(QString, button);
    QFETCH(bool, completed);
    TestEnv env;
    // One window is reused: shown twice and left without a choice, then shown again for the real
    // choice.
    frmReviewSelect window(*env.session);
    QSignalSpy completedSpy(&window, &frmReviewSelect::completedChosen);
    QSignalSpy savedSpy(&window, &frmReviewSelect::savedChosen);
    // Escape and Cancel leave without a choice: nothing has begun, so nothing is asked.
    for (const bool byKey : {true, false}) {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (byKey)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        // Neither choice signal fires on leaving, and no confirmation is logged.
        QCOMPARE(completedSpy.count() + savedSpy.count(), 0);
        QVERIFY(env.messages.entries.isEmpty());
    }

    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The chosen button emits exactly its own signal and closes the dialog as Accepted.
    QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(completedSpy.count(), completed ? 1 : 0);
    QCOMPARE(savedSpy.count(), completed ? 0 : 1);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

// backToBrowser says whether noPriorSurvey is emitted; in the two date-picking modes it is not,
// though the message still shows.
void TestSurveyPickers::noCompletedSurveySaysSoOnce_data() {
    QTest::addColumn<QString>("callerMode");
    QTest::addColumn<bool>("backToBrowser");
    QTest::newRow("view a survey") << CallerModes::Survey << true;
    QTest::newRow("compare surveys") << CallerModes::CompSurv << true;
    QTest::newRow("begin date") << CallerModes::BegDateBrowse << false;
    QTest::newRow("end date") << CallerModes::EndDateBrowse << false;
}

void TestSurveyPickers::noCompletedSurveySaysSoOnce() {
    QFETCH(QString, callerMode);
    QFETCH(bool, backToBrowser);
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    // The third argument is the survey's ForReview value. This patient has only a survey saved for
    // review, and the other patient's completed survey belongs to someone else, so neither counts.
    addSurvey(env, ann, 1); // saved for review only
    addSurvey(env, addPatient(env, QStringLiteral("Bob Hudson")), 0);
    SelectScreen screen(env, ann, callerMode);
    // Attached before the event loop runs, so the dialog's own finishing during its deferred fill
    // is caught.
    QSignalSpy finished(screen.window, &QDialog::finished);

    // The fill runs after construction, from the event loop, so the message is waited for.
    QTRY_COMPARE(env.messages.entries.size(), 1);
    QCOMPARE(env.messages.entries[0].text, QStringLiteral("Patient does not have a prior survey."));
    QCOMPARE(env.messages.entries[0].title, QStringLiteral("Pellora"));
    QCOMPARE(env.messages.entries[0].icon, MsgIcon::Information);
    QCOMPARE(screen.noPrior.count(), backToBrowser ? 1 : 0);
    // The dialog finishes exactly once and is never left visible.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!screen.window->isVisible());
    // The fill runs once: no second message comes.
    QVERIFY(!QTest::qWaitFor([&] { return env.messages.entries.size() > 1; }, 350));
    QCOMPARE(screen.noPrior.count(), backToBrowser ? 1 : 0);
}

void TestSurveyPickers::listsCompletedSurveysOldestFirst() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"), QStringLiteral("(555) 010-2000"));
    const QDateTime newer(QDate(2026, 3, 9), QTime(14, 30));
    const QDateTime older(QDate(2025, 11, 20), QTime(9, 5));
    // The newer survey is inserted first, so a list in insertion or id order would come out the
    // other way round and fail the date order check below.
    const int newerId = addSurvey(env, ann, 0, QString(224, u'-'), newer);
    const int olderId = addSurvey(env, ann, 0, QString(224, u'-'), older);
    // Stored before review existed: no ForReview value, still a completed survey.
    env.db.exec(QStringLiteral("UPDATE Survey SET ForReview = NULL WHERE Sur_ID = ?"), {olderId});
    // A review-only survey that is older still, and another patient's survey, must both be left
    // out of the list.
    addSurvey(env, ann, 1, QString(224, u'-'), older.addDays(-1));
    addSurvey(env, addPatient(env, QStringLiteral("Bob Hudson")), 0, QString(224, u'-'), older.addDays(-2));

    SelectScreen screen(env, ann, CallerModes::Survey);
    // Hidden right after construction; the dialog shows itself later from the event loop.
    QVERIFY(!screen.window->isVisible());
    QTRY_VERIFY(screen.window->isVisible());
    QVERIFY(screen.window->isModal());
    QCOMPARE(screen.window->findChild<QLabel*>(QStringLiteral("lblmsg"))->text(),
             QStringLiteral("Select Survey for Ann Carlson"));
    const QAbstractItemModel* model = screen.window->grid()->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Survey Date"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Patient Phone"));
    QCOMPARE(screen.column(0), (QStringList{shortDate(older), shortDate(newer)}));
    QCOMPARE(screen.column(1), (QStringList{"(555) 010-2000", "(555) 010-2000"}));
    // IdRole carries Sur_ID, so row 0 is the older survey although it was inserted second, and the
    // NULL ForReview row is listed.
    QCOMPARE(model->index(0, 0).data(RowModel::IdRole).toInt(), olderId);
    QCOMPARE(model->index(1, 0).data(RowModel::IdRole).toInt(), newerId);
    QVERIFY(env.messages.entries.isEmpty());
    QCOMPARE(screen.noPrior.count(), 0);
}

void TestSurveyPickers::okNeedsASurveyMovedTo() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    addSurvey(env, ann, 0);
    SelectScreen screen(env, ann, CallerModes::Survey);
    QTRY_VERIFY(screen.window->isVisible());
    // No row is current until one is moved to, so the id is 0.
    QCOMPARE(screen.window->currentSurveyId(), 0);
    screen.click("cmdOK");
    // OK with no row chosen logs an information message and keeps the window open without emitting
    // surveyChosen.
    QCOMPARE(env.messages.texts(), QStringList{"You must select a survey first."});
    QCOMPARE(env.messages.entries[0].icon, MsgIcon::Information);
    QVERIFY(screen.window->isVisible());
    QCOMPARE(screen.chosen.count(), 0);

    // Cancel closes without emitting anything.
    screen.click("cmdCancel");
    QVERIFY(!screen.window->isVisible());
    QCOMPARE(screen.chosen.count(), 0);
}

void TestSurveyPickers::okHandsOverTheStoredSurvey() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    // Only the first and last answers are set: index 0 is '3', index 223 is '1', the rest are
    // dashes, which read as blank.
    QString answers(224, u'-');
    answers[0] = u'3';
    answers[223] = u'1';
    // An earlier survey with every answer '2' is listed first, so loading the wrong row would show
    // up in the answers.
    addSurvey(env, ann, 0, QString(224, u'2'), QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
    const int picked = addSurvey(env, ann, 0, answers, QDateTime(QDate(2026, 2, 2), QTime(8, 0)));
    // qmaj2 is read back as complaint(1), so complaints index qmaj1 to qmaj5 from zero.
    env.db.exec(QStringLiteral("UPDATE Survey SET qmaj2 = 'Tired' WHERE Sur_ID = ?"), {picked});
    SelectScreen screen(env, ann, CallerModes::Survey);
    QTRY_VERIFY(screen.window->isVisible());
    // Row 1 is the later survey, since the list runs oldest first.
    screen.select(1);
    QCOMPARE(screen.window->currentSurveyId(), picked);
    screen.click("cmdOK");

    QCOMPARE(screen.chosen.count(), 1);
    // surveyChosen carries the id and the answers loaded from the stored row.
    QCOMPARE(screen.chosen[0][0].toInt(), picked);
    const auto survey = screen.chosen[0][1].value<SurveyAnswers>();
    QCOMPARE(survey.answer(0), QStringLiteral("3"));
    QCOMPARE(survey.answer(223), QStringLiteral("1"));
    QVERIFY(survey.isBlank(1));
    QCOMPARE(survey.complaint(1), QStringLiteral("Tired"));
    QVERIFY(!screen.window->isVisible());
    QCOMPARE(screen.dates.count(), 0);
    QVERIFY(env.messages.entries.isEmpty());
}

// The row is deleted after the list was filled, so the grid still shows it when OK is pressed.
void TestSurveyPickers::surveyDeletedMeanwhileKeepsTheList() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    const int gone = addSurvey(env, ann, 0);
    SelectScreen screen(env, ann, CallerModes::Survey);
    QTRY_VERIFY(screen.window->isVisible());
    screen.select(0);
    env.db.exec(QStringLiteral("DELETE FROM Survey WHERE Sur_ID = ?"), {gone});
    screen.click("cmdOK");
    // This message differs from the one for no row chosen; the window stays open and nothing is
    // emitted.
    QCOMPARE(env.messages.texts(), QStringList{"You must Select a record First."});
    QVERIFY(screen.window->isVisible());
    QCOMPARE(screen.chosen.count(), 0);
}

// beginDate is the flag dateChosen is expected to carry: true in the begin-date mode, false in the
// end-date mode.
void TestSurveyPickers::dateModesHandOverTheDate_data() {
    QTest::addColumn<QString>("callerMode");
    QTest::addColumn<bool>("beginDate");
    QTest::newRow("begin date") << CallerModes::BegDateBrowse << true;
    QTest::newRow("end date") << CallerModes::EndDateBrowse << false;
}

void TestSurveyPickers::dateModesHandOverTheDate() {
    QFETCH(QString, callerMode);
    QFETCH(bool, beginDate);
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    // The time has seconds, so the comparison shows they survive storage and the hand-over.
    const QDateTime second(QDate(2026, 4, 15), QTime(16, 20, 5));
    addSurvey(env, ann, 0, QString(224, u'-'), second.addDays(-30));
    addSurvey(env, ann, 0, QString(224, u'-'), second);
    SelectScreen screen(env, ann, callerMode);
    QTRY_VERIFY(screen.window->isVisible());
    // Row 1 is the later survey, oldest first.
    screen.select(1);
    screen.click("cmdOK");
    QCOMPARE(screen.dates.count(), 1);
    // dateChosen carries the survey's date and time and the begin flag; surveyChosen is not
    // emitted in these modes.
    QCOMPARE(screen.dates[0][0].toDateTime(), second);
    QCOMPARE(screen.dates[0][1].toBool(), beginDate);
    QCOMPARE(screen.chosen.count(), 0);
    QVERIFY(!screen.window->isVisible());
    QVERIFY(env.messages.entries.isEmpty());
}

// QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(TestSurveyPickers)
#include "tst_surveypickers.moc"
