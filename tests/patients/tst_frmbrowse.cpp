/*
 * Widget tests for the patient browser (frmbrowse), run in three modes: choosing a patient,
 * reviewing stored surveys, and deleting a patient with all their records. Each test builds a
 * fresh TestEnv, which holds the session, database, message log and clock, and seeds it with the
 * fixture's addPatient, addSurvey and addSchedule helpers. It then drives the screen through
 * BrowseScreen, using clicks, key presses and grid selection. Results are checked in three places:
 * the grid model, the Session fields the browser writes, and the PatientScreens signals recorded
 * in handedOver. The last functional test goes through frmmain's navigation bar to enrol, edit and
 * delete a patient end to end.
 */
#include "app/ListBar.h"
#include "app/PatientScreens.h"
#include "app/frmmain.h"
#include "controls/TxtPhone.h"
#include "patients/frmbrowse.h"
#include "patients/frmptenroll.h"
#include "support/PatientFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace PatientFixture;

namespace {

// The browser over a test session, shown and filled, with the hand-overs recorded.
struct BrowseScreen {
    // Each of the five hand-over signals is connected before the window exists, so any signal
    // fired while choosing is recorded. Every entry gets a prefix naming its signal, so one string
    // comparison checks both which signal fired and the text it carried.
    BrowseScreen(TestEnv& env, frmbrowse::Mode mode = frmbrowse::Mode::Choose, QWidget* owner = nullptr)
        : opener(*env.session, owner) {
        QObject::connect(&opener, &PatientScreens::startSurvey,
                         [this](const QString& text) { handedOver << "survey: " + text; });
        QObject::connect(&opener, &PatientScreens::chooseStoredSurvey,
                         [this](const QString& text) { handedOver << "stored: " + text; });
        QObject::connect(&opener, &PatientScreens::reviewSurvey, [this] { handedOver << QStringLiteral("review"); });
        QObject::connect(&opener, &PatientScreens::wizardTitle,
                         [this](const QString& text) { handedOver << "wizard: " + text; });
        QObject::connect(&opener, &PatientScreens::patientBox,
                         [this](const QString& text) { handedOver << "box: " + text; });
        // The browser takes the opener's context. When an owner widget is given, the browser
        // becomes its child, so screens it opens can be found from that owner.
        window = new frmbrowse(opener.context(), mode, owner);
        opener.follow(window);
        // With delete-on-close, a closed window frees itself later. The QPointer below becomes
        // null when that happens, so the destructor frees only a window that is still alive.
        window->setAttribute(Qt::WA_DeleteOnClose);
        guard = window;
        window->show();
        // Fails the construction if the window reports a negative row count. Every test reads the
        // grid straight after this.
        QTRY_VERIFY(window->rowCount() >= 0);
    }
    // Deleting through the guard is a no-op once the window has already deleted itself, because
    // deleting a null pointer does nothing.
    ~BrowseScreen() { delete guard.data(); }
    // Looks a child widget up by its object name. It returns null if no child has that name and
    // type.
    template <typename W> W* get(const char* name) { return window->findChild<W*>(QLatin1String(name)); }
    QPushButton* button(const char* name) { return get<QPushButton>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Clears the box first so the new text does not join the previous search, then runs the search
    // through the named button.
    void search(const QString& text, const char* how) {
        auto* box = get<QLineEdit>("txtSearch");
        box->clear();
        QTest::keyClicks(box, text);
        click(how);
    }
    // What the user reads in the grid: the name column, or name and second column.
    QStringList names() const {
        // Reads the model row by row, not the view, so rows scrolled out of sight still count.
        QStringList out;
        const QAbstractItemModel* m = window->grid()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            out << m->index(row, frmbrowse::ColName).data().toString();
        return out;
    }
    // Moving the current index is enough to change the selected row. The gender and age fields
    // follow it, as currentRowShowsGenderAndAge shows.
    void select(int row) {
        QTableView* grid = window->grid();
        grid->setCurrentIndex(grid->model()->index(row, frmbrowse::ColName));
    }
    // OK counts as usable only when both the button and the grid are enabled. An empty list must
    // turn off at least one of them.
    bool okEnabled() { return button("cmdOK")->isEnabled() && window->grid()->isEnabled(); }

    PatientScreens opener;
    frmbrowse* window = nullptr;
    QPointer<frmbrowse> guard;
    QStringList handedOver;
};

// Runs a count query with a single bound id, so a test can write each per-table check on one line.
int rows(TestEnv& env, const char* sql, int id) {
    return count(env, QString::fromLatin1(sql), {id});
}

} // namespace

// Each slot makes its own TestEnv, so no test sees another's patients or session state. The _data
// slots supply the rows for the slot of the same name without the suffix.
class TestFrmBrowse : public QObject {
    Q_OBJECT
private slots:
    void emptyListDisablesOkUntilPatientsShow();
    void searchesFromTheScreen();
    void currentRowShowsGenderAndAge();
    void okLeavesTheWholePatientAndHandsOver_data();
    void okLeavesTheWholePatientAndHandsOver();
    void chosenWithTheKeyboardAlone();
    void editModeOpensTheFilledEnrolmentScreen();
    void reviewModeListsSurveysAndLoadsThePickedOne();
    void reviewOfASurveyDeletedElsewhereKeepsTheList();
    void deleteConfirmation_data();
    void deleteConfirmation();
    void deleteModeIgnoresALeftoverCallerMode();
    void deletingTheLastListedPatientDisablesOk();
    void enrolEditFindAndDelete();
    void screenshot();
};

// The first screen lives in its own block and is destroyed before a patient is added, so the
// second screen loads the list afresh.
void TestFrmBrowse::emptyListDisablesOkUntilPatientsShow() {
    TestEnv env;
    {
        BrowseScreen screen(env);
        QCOMPARE(screen.window->rowCount(), 0);
        QVERIFY(!screen.okEnabled());
    }
    addPatient(env, QStringLiteral("Ann Carlson"));
    BrowseScreen screen(env);
    QVERIFY(screen.okEnabled());
    // "xyz" matches no one. An empty result must disable OK and blank the gender field, not leave
    // the last patient's values showing.
    screen.search(QStringLiteral("xyz"), "cmdLikeSearch");
    QCOMPARE(screen.window->rowCount(), 0);
    QVERIFY(!screen.okEnabled());
    QCOMPARE(screen.get<QLineEdit>("txtptsex")->text(), QString());
    // Reset must both empty the search box and reload the full list.
    screen.click("cmdReset");
    QCOMPARE(screen.names(), QStringList{"Ann Carlson"});
    QVERIFY(screen.okEnabled());
    QVERIFY(screen.get<QLineEdit>("txtSearch")->text().isEmpty());
}

void TestFrmBrowse::searchesFromTheScreen() {
    TestEnv env;
    for (const char* name : {"Sonia Lee", "Bob Hudson", "Pat O'Brien", "Ann Carlson", "Al Under_go", "Ed Underxgo"})
        addPatient(env, QString::fromLatin1(name));
    BrowseScreen screen(env);
    // The unfiltered list comes back in ascending order of the full stored name.
    QCOMPARE(screen.names(),
             (QStringList{"Al Under_go", "Ann Carlson", "Bob Hudson", "Ed Underxgo", "Pat O'Brien", "Sonia Lee"}));
    // Only the two patients whose last names end in "son" are expected. The first name "Sonia"
    // does not match, so this search looks at last names only.
    screen.search(QStringLiteral("son"), "cmdLnameSearch");
    QCOMPARE(screen.names(), (QStringList{"Ann Carlson", "Bob Hudson"}));
    // The apostrophe goes into the search unchanged and still finds exactly one row.
    screen.search(QStringLiteral("O'Brien"), "cmdLnameSearch");
    QCOMPARE(screen.names(), QStringList{"Pat O'Brien"});
    // Only "Under_go" is expected, not "Underxgo". That shows "r_" is matched with the underscore
    // as a literal character.
    screen.search(QStringLiteral("r_"), "cmdLikeSearch");
    QCOMPARE(screen.names(), QStringList{"Al Under_go"});
    // Return in the search box searches by last name; it never chooses a patient.
    auto* box = screen.get<QLineEdit>("txtSearch");
    box->clear();
    QTest::keyClicks(box, QStringLiteral("lee"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(screen.names(), QStringList{"Sonia Lee"});
    QVERIFY(screen.window->isVisible());
    // No message box was raised during any of the searches.
    QVERIFY(env.messages.entries.isEmpty());
}

void TestFrmBrowse::currentRowShowsGenderAndAge() {
    TestEnv env;
    // The trailing numbers pick gender and age group. This test expects 2,3 to show "Female
    // Senior", 1,1 "Male Child" and 1,2 "Male General".
    addPatient(env, QStringLiteral("Ann Carlson"), {}, 2, 3);
    addPatient(env, QStringLiteral("Bob Hudson"), {}, 1, 1);
    addPatient(env, QStringLiteral("Cy Dunn"), {}, 1, 2);
    BrowseScreen screen(env);
    auto* sex = screen.get<QLineEdit>("txtptsex");
    auto* age = screen.get<QLineEdit>("txtptage");
    QCOMPARE(sex->text() + " " + age->text(), QStringLiteral("Female Senior")); // the first row is current
    screen.select(1);
    QCOMPARE(sex->text() + " " + age->text(), QStringLiteral("Male Child"));
    screen.select(2);
    QCOMPARE(sex->text() + " " + age->text(), QStringLiteral("Male General"));
}

// The session's CallerMode decides which signal OK fires. In Survey mode, SurveyViewOnly further
// chooses between starting a new survey and choosing a stored one.
void TestFrmBrowse::okLeavesTheWholePatientAndHandsOver_data() {
    QTest::addColumn<QString>("callerMode");
    QTest::addColumn<bool>("viewOnly");
    QTest::addColumn<QString>("handedOver"); // %1: today's header text
    // %1 is filled in the test with the survey header built for that patient and today's date.
    QTest::newRow("new survey") << "Survey" << false << "survey: %1";
    QTest::newRow("stored survey to view") << "Survey" << true << "stored: Survey for Bob Hudson";
    QTest::newRow("supplement wizard") << "Supwiz" << false << "wizard: Scheduling for Bob Hudson";
    // Both SchBrowse and CompSurv hand over the bare patient name in the same way.
    QTest::newRow("schedule browser") << "SchBrowse" << false << "box: Bob Hudson";
    QTest::newRow("survey comparison") << "CompSurv" << false << "box: Bob Hudson";
}

// The session is preloaded with a different patient, so the test shows that OK overwrites every
// patient field, not just the id.
void TestFrmBrowse::okLeavesTheWholePatientAndHandsOver() {
    QFETCH(QString, callerMode);
    QFETCH(bool, viewOnly);
    QFETCH(QString, handedOver);
    TestEnv env;
    addPatient(env, QStringLiteral("Ann Carlson"), {}, 2, 2, 1);
    const int bob = addPatient(env, QStringLiteral("Bob Hudson"), {}, 1, 3, 0);
    Session& s = *env.session;
    // What the previous patient, a vegetarian woman, left behind.
    s.CurrentPatientId = 1;
    s.CurrentPatientName = QStringLiteral("Ann Carlson");
    s.CurrentPatientSex = 2;
    // Vegetarian is 1 here, while the chosen patient was added with 0. Leaving the old value in
    // place would fail the check at 192.
    s.CurrentPatientVegetarian = 1;
    s.CallerMode = callerMode;
    s.SurveyViewOnly = viewOnly;

    BrowseScreen screen(env);
    screen.select(1);
    screen.click("cmdOK");
    QCOMPARE(s.CurrentPatientId, bob);
    QCOMPARE(s.CurrentPatientName, QStringLiteral("Bob Hudson"));
    QCOMPARE(s.CurrentPatientSex, 1);
    QCOMPARE(s.CurrentPatientVegetarian, 0);
    // Exactly one hand-over is expected, and the browser must hide itself afterwards.
    QCOMPARE(screen.handedOver,
             QStringList{handedOver.arg(Patients::SurveyHeaderFor(QStringLiteral("Bob Hudson"), env.clock.today()))});
    QVERIFY(!screen.window->isVisible());
}

void TestFrmBrowse::chosenWithTheKeyboardAlone() {
    TestEnv env;
    addPatient(env, QStringLiteral("Ann Carlson"));
    addPatient(env, QStringLiteral("Bob Hudson"));
    // SchBrowse mode is set so that a keyboard choice has a visible hand-over to check.
    env.session->CallerMode = CallerModes::SchBrowse;
    {
        // Escape leaves, handing nothing over.
        BrowseScreen screen(env);
        QTest::keyClick(screen.window, Qt::Key_Escape);
        QVERIFY(!screen.window->isVisible());
        QVERIFY(screen.handedOver.isEmpty());
    }
    BrowseScreen screen(env);
    // Activating the window lets focus changes and key presses reach it while the test runs
    // offscreen.
    screen.window->activateWindow();
    QTableView* grid = screen.window->grid();
    grid->setFocus();
    // Tab leaves the grid for the next control, Shift+Tab comes back.
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(!grid->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(grid->hasFocus());
    // Down moves from the first row to the second, and Return chooses that row.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(screen.handedOver, QStringList{"box: Bob Hudson"}); // once
    QVERIFY(!screen.window->isVisible());
}

// In EditPatient mode, OK sets EditingPatient and opens the enrolment screen without firing any
// hand-over signal.
void TestFrmBrowse::editModeOpensTheFilledEnrolmentScreen() {
    TestEnv env;
    addPatient(env, QStringLiteral("Ann Carlson"));
    const int bob = addPatient(env, QStringLiteral("Bob Hudson"), QStringLiteral("(555) 222-3333"), 1, 1, 1);
    env.session->CallerMode = CallerModes::EditPatient;
    env.session->EditingPatient = false;
    QWidget owner;
    // An owner widget is passed so the enrolment screen opened by OK can be found as a child of
    // it.
    BrowseScreen screen(env, frmbrowse::Mode::Choose, &owner);
    screen.select(1);
    screen.click("cmdOK");
    QVERIFY(env.session->EditingPatient);
    QCOMPARE(env.session->CurrentPatientId, bob);
    auto* enroll = owner.findChild<frmptenroll*>();
    QVERIFY(enroll);
    QVERIFY(enroll->isVisible());
    // The enrolment screen is expected to be non-modal, so it does not block the browser's caller.
    QVERIFY(!enroll->isModal());
    QCOMPARE(enroll->findChild<QLineEdit*>(QStringLiteral("txtPtname"))->text(), QStringLiteral("Bob Hudson"));
    QCOMPARE(enroll->findChild<QLineEdit*>(QStringLiteral("TxtPhone"))->text(), QStringLiteral("(555) 222-3333"));
    QVERIFY(enroll->findChild<QRadioButton*>(QStringLiteral("optMale"))->isChecked());
    QVERIFY(enroll->findChild<QRadioButton*>(QStringLiteral("optChild"))->isChecked());
    QVERIFY(enroll->findChild<QCheckBox*>(QStringLiteral("chkVeg"))->isChecked());
    QVERIFY(screen.handedOver.isEmpty());
}

// In ReviewSurv mode the grid lists surveys instead of patients, and its phone column becomes the
// survey date. OK then loads the chosen survey into the session.
void TestFrmBrowse::reviewModeListsSurveysAndLoadsThePickedOne() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"), {}, 2, 2, 1);
    const int bob = addPatient(env, QStringLiteral("Bob Hudson"), {}, 1, 2, 0);
    // The 224 answers start blank ("-"). Only the first and last positions are set, so an
    // off-by-one at either end would show in the checks at 282–284.
    QString answers(224, u'-');
    answers[0] = u'3';
    answers[223] = u'2';
    const QDateTime when(QDate(2026, 6, 3), QTime(15, 45));
    addSurvey(env, ann, 1, QString(224, u'-'), when.addDays(-1));
    const int picked = addSurvey(env, ann, 1, answers, when);
    // The comment marks surveys added with 0 as completed. Bob's survey must therefore be left
    // out, and only Ann's two rows appear.
    addSurvey(env, bob, 0); // completed: not for review
    // Puts a complaint into the picked survey's qmaj1 column so complaint(0) can be checked after
    // loading.
    env.db.exec(QStringLiteral("UPDATE Survey SET qmaj1 = 'Tired' WHERE Sur_ID = ?"), {picked});
    Session& s = *env.session;
    s.CallerMode = CallerModes::ReviewSurv;
    s.SurveyViewOnly = false;
    s.SurveyChanged = false;

    BrowseScreen screen(env);
    QVERIFY(screen.window->isReviewMode());
    for (const char* hidden : {"txtSearch", "cmdLnameSearch", "cmdLikeSearch", "cmdReset"})
        QVERIFY2(!screen.get<QWidget>(hidden)->isVisible(), hidden);
    const QAbstractItemModel* model = screen.window->grid()->model();
    QCOMPARE(model->headerData(frmbrowse::ColPhone, Qt::Horizontal).toString(), QStringLiteral("Survey Date"));
    QCOMPARE(screen.names(), (QStringList{"Ann Carlson", "Ann Carlson"}));
    // Row 1 holds the survey being picked. Its date shows in the locale's short date-time format.
    QCOMPARE(model->index(1, frmbrowse::ColPhone).data().toString(), QLocale().toString(when, QLocale::ShortFormat));
    screen.select(1);
    QCOMPARE(s.CurrentSurveyId, 0); // moving through the list chooses nothing yet
    screen.click("cmdOK");
    QCOMPARE(s.CurrentSurveyId, picked);
    QCOMPARE(s.CurrentPatientId, ann);
    QCOMPARE(s.CurrentPatientVegetarian, 1);
    // Both flags were set false before the screen opened. Loading a survey for review must set
    // them to true.
    QVERIFY(s.SurveyViewOnly);
    QVERIFY(s.SurveyChanged);
    QCOMPARE(s.SurveyAnswers.answer(0), QStringLiteral("3"));
    QCOMPARE(s.SurveyAnswers.answer(223), QStringLiteral("2"));
    QVERIFY(s.SurveyAnswers.isBlank(1));
    QCOMPARE(s.SurveyAnswers.complaint(0), QStringLiteral("Tired"));
    QCOMPARE(screen.handedOver, QStringList{"review"});
}

// The survey row that is current when OK is pressed has been deleted behind the browser's back. OK
// must then warn and stay open, leaving the session untouched.
void TestFrmBrowse::reviewOfASurveyDeletedElsewhereKeepsTheList() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    const int gone = addSurvey(env, ann, 1);
    addSurvey(env, ann, 1);
    env.session->CallerMode = CallerModes::ReviewSurv;
    BrowseScreen screen(env);
    env.db.exec(QStringLiteral("DELETE FROM Survey WHERE Sur_ID = ?"), {gone});
    screen.click("cmdOK");
    QCOMPARE(env.messages.texts(), QStringList{"You must Select a record First."});
    QVERIFY(screen.window->isVisible());
    QCOMPARE(env.session->CurrentPatientId, 0);
    QCOMPARE(env.session->CurrentSurveyId, 0);
    QVERIFY(!env.session->SurveyViewOnly);
    QVERIFY(screen.handedOver.isEmpty());
}

// sure is the answer to the first question. typed is what the YES input box returns, and shown is
// every message text in order.
void TestFrmBrowse::deleteConfirmation_data() {
    QTest::addColumn<bool>("sure");
    QTest::addColumn<QString>("typed"); // null: the input box was cancelled
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("deleted");
    const QString question = QStringLiteral("This will Delete Bob Hudson's records, incuding surveys and supplements, "
                                            "are you sure you want to do this?");
    const QString prompt = QStringLiteral("Please type YES to delete Bob Hudson's file");
    // Answering No ends the deletion, so no input box appears.
    QTest::newRow("No asks nothing further") << false << QString() << QStringList{question} << false;
    QTest::newRow("YES deletes") << true << "YES" << QStringList{question, prompt} << true;
    // Only the exact text "YES" deletes. Lower case, a trailing space and a cancelled box each
    // give the same error and keep every record.
    QTest::newRow("lower-case yes deletes nothing")
        << true << "yes" << QStringList{question, prompt, "That is incorect."} << false;
    QTest::newRow("YES with a space deletes nothing")
        << true << "YES " << QStringList{question, prompt, "That is incorect."} << false;
    QTest::newRow("cancelled input deletes nothing")
        << true << QString() << QStringList{question, prompt, "That is incorect."} << false;
}

void TestFrmBrowse::deleteConfirmation() {
    QFETCH(bool, sure);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QFETCH(bool, deleted);
    TestEnv env;
    // Three patients are listed with Bob in the middle. Ann's survey and schedule check that
    // deletion reaches only the chosen patient's rows.
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    const int bob = addPatient(env, QStringLiteral("Bob Hudson"));
    const int cy = addPatient(env, QStringLiteral("Cy Dunn"));
    addSchedule(env, bob, addSurvey(env, bob), QStringLiteral("Alpha Complex"));
    addSchedule(env, ann, addSurvey(env, ann), QStringLiteral("Alpha Complex"));

    BrowseScreen screen(env, frmbrowse::Mode::Delete);
    screen.select(1);
    // Queues the answer to the first question and the text the input box will return, in the order
    // the browser asks for them.
    env.messages.answers << (sure ? Messages::Answer::Yes : Messages::Answer::No);
    env.messages.inputs << typed;
    screen.click("cmdOK");
    QCOMPARE(env.messages.texts(), shown);
    // Return alone must not delete a patient.
    QCOMPARE(env.messages.entries[0].kind, QStringLiteral("askNo"));
    if (sure) {
        QCOMPARE(env.messages.entries[1].kind, QStringLiteral("input"));
        QCOMPARE(env.messages.entries[1].title, QStringLiteral("Delete Confirmation"));
    }
    // A deletion must remove the patient row and the Survey and SupSch rows keyed to that patient,
    // or none of them.
    QCOMPARE(rows(env, "SELECT count(*) FROM ptdata WHERE ptsysid = ?", bob), deleted ? 0 : 1);
    QCOMPARE(rows(env, "SELECT count(*) FROM Survey WHERE PT_ID = ?", bob), deleted ? 0 : 1);
    QCOMPARE(rows(env, "SELECT count(*) FROM SupSch WHERE PatID = ?", bob), deleted ? 0 : 1);
    QCOMPARE(rows(env, "SELECT count(*) FROM Survey WHERE PT_ID = ?", ann), 1);
    QCOMPARE(rows(env, "SELECT count(*) FROM SupSch WHERE PatID = ?", ann), 1);
    QCOMPARE(rows(env, "SELECT count(*) FROM ptdata WHERE ptsysid = ?", cy), 1);
    // The browser stays open on what is left, the row below moving up into place.
    QVERIFY(screen.window->isVisible());
    const QStringList left =
        deleted ? QStringList{"Ann Carlson", "Cy Dunn"} : QStringList{"Ann Carlson", "Bob Hudson", "Cy Dunn"};
    QCOMPARE(screen.names(), left);
    // The current row stays at index 1. After Bob is deleted, Cy moves up into it.
    QCOMPARE(screen.window->grid()->currentIndex().row(), 1);
}

// The Delete mode passed to the constructor takes precedence over a ReviewSurv CallerMode left in
// the session. The title, button, search box, column header and list all stay in patient-deletion
// form.
void TestFrmBrowse::deleteModeIgnoresALeftoverCallerMode() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    addSurvey(env, ann, 1); // would be listed in review mode
    addPatient(env, QStringLiteral("Bob Hudson"));
    env.session->CallerMode = CallerModes::ReviewSurv;
    BrowseScreen screen(env, frmbrowse::Mode::Delete);
    QVERIFY(screen.window->isDeleteMode());
    QVERIFY(!screen.window->isReviewMode());
    QCOMPARE(screen.get<QLabel>("ISAniLabel1")->text(), QStringLiteral("Patient Deletions"));
    QCOMPARE(screen.button("cmdOK")->text(), QStringLiteral("&Delete"));
    QVERIFY(screen.get<QLineEdit>("txtSearch")->isVisible());
    QCOMPARE(screen.window->grid()->model()->headerData(frmbrowse::ColPhone, Qt::Horizontal).toString(),
             QStringLiteral("Patient Phone"));
    QCOMPARE(screen.names(), (QStringList{"Ann Carlson", "Bob Hudson"}));
    // Double-clicking a row in delete mode deletes nothing and asks nothing.
    QTest::mouseDClick(
        screen.window->grid()->viewport(), Qt::LeftButton, {},
        screen.window->grid()->visualRect(screen.window->grid()->model()->index(0, frmbrowse::ColName)).center());
    // A double-click chooses rows in the other modes. In delete mode it must not start a deletion,
    // since that would skip the OK button.
    QVERIFY(env.messages.entries.isEmpty());
    // The leftover CallerMode is not reset by the delete screen.
    QCOMPARE(env.session->CallerMode, CallerModes::ReviewSurv);
}

// Deleting the only row left after a search must leave an empty, disabled list, and must not raise
// a "select a record" error.
void TestFrmBrowse::deletingTheLastListedPatientDisablesOk() {
    TestEnv env;
    addPatient(env, QStringLiteral("Ann Carlson"));
    addPatient(env, QStringLiteral("Bob Hudson"));
    BrowseScreen screen(env, frmbrowse::Mode::Delete);
    screen.search(QStringLiteral("Hudson"), "cmdLnameSearch");
    QCOMPARE(screen.names(), QStringList{"Bob Hudson"});
    env.messages.answers << Messages::Answer::Yes;
    env.messages.inputs << QStringLiteral("YES");
    screen.click("cmdOK");
    QCOMPARE(screen.window->rowCount(), 0);
    QVERIFY(!screen.okEnabled());
    QCOMPARE(screen.get<QLineEdit>("txtptsex")->text(), QString());
    // Only two messages are recorded: the question and the input box. Refreshing the now-empty
    // grid shows nothing else.
    QCOMPARE(env.messages.entries.size(), 2); // the question and the input box, no error
    screen.click("cmdReset");
    QCOMPARE(screen.names(), QStringList{"Ann Carlson"});
    QVERIFY(screen.okEnabled());
}

void TestFrmBrowse::enrolEditFindAndDelete() {
    TestEnv env;
    // Both values are set before frmmain is built, because the message log is compared exactly
    // from the first question onwards.
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    env.session->PrefOverdueCheck = 0;
    // This other patient's last name differs from Ann's by one letter. The "lson" search must
    // leave her out, and deleting Ann must keep her survey and schedule.
    const int other = addPatient(env, QStringLiteral("Cy Carlsen"));
    addSchedule(env, other, addSurvey(env, other), QStringLiteral("Beta Enzyme"));
    frmmain main(*env.session);
    main.show();

    // Enrol through "Add New Survey" (Yes: a new patient).
    QStringList surveys;
    QObject::connect(main.patientScreens(), &PatientScreens::startSurvey,
                     [&](const QString& header) { surveys << header; });
    env.messages.answers << Messages::Answer::Yes;
    main.patientScreens()->NewSurvey();
    QCOMPARE(env.messages.texts(), QStringList{"Is this a new patient?"});
    auto* enroll = main.findChild<frmptenroll*>();
    QVERIFY(enroll && enroll->isVisible());
    QTest::keyClicks(enroll->findChild<QLineEdit*>(QStringLiteral("txtPtname")), QStringLiteral("Ann Carlson"));
    // Ten bare digits typed into the phone control are expected to be stored formatted, as the
    // check at 448 shows.
    QTest::keyClicks(enroll->findChild<TxtPhone*>(QStringLiteral("TxtPhone")), QStringLiteral("5551234567"));
    QTest::mouseClick(enroll->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    QCOMPARE(surveys.size(), 1);
    const int ann = env.session->CurrentPatientId;
    // The survey screen would store her survey and schedule.
    addSchedule(env, ann, addSurvey(env, ann), QStringLiteral("Alpha Complex"));
    addSurvey(env, ann, 1);
    // Waits until the enrolment screen is gone before the next action opens another one.
    QTRY_VERIFY(!main.findChild<frmptenroll*>());

    // Edit: find her by the ending of her last name, change her phone.
    env.messages.clear();
    // The callback is set up before the navigation item is activated, since the browser that item
    // opens is driven only through this callback.
    whenModal<frmbrowse>([&](frmbrowse* browse) {
        QTRY_COMPARE(browse->rowCount(), 2);
        QTest::keyClicks(browse->findChild<QLineEdit*>(QStringLiteral("txtSearch")), QStringLiteral("lson"));
        QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdLnameSearch")), Qt::LeftButton);
        QCOMPARE(browse->rowCount(), 1);
        QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    // Edit Patient opens the browser and then the enrolment screen for the chosen patient.
    main.navigationBar()->activate(QStringLiteral("Edit Patient"));
    enroll = main.findChild<frmptenroll*>();
    QVERIFY(enroll && enroll->isVisible());
    auto* phone = enroll->findChild<TxtPhone*>(QStringLiteral("TxtPhone"));
    phone->selectAll();
    QTest::keyClicks(phone, QStringLiteral("5559876543"));
    QTest::mouseClick(enroll->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT ptphone FROM ptdata WHERE ptsysid = ?"), {ann}).toString(),
             QStringLiteral("(555) 987-6543"));
    // Still two patient rows after saving, so editing updated the patient and did not add a new
    // one.
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM ptdata")), 2);

    // Delete: find her again and confirm with YES.
    env.messages.answers << Messages::Answer::Yes;
    env.messages.inputs << QStringLiteral("YES");
    whenModal<frmbrowse>([&](frmbrowse* browse) {
        QTRY_COMPARE(browse->rowCount(), 2);
        QTest::keyClicks(browse->findChild<QLineEdit*>(QStringLiteral("txtSearch")), QStringLiteral("son"));
        QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdLnameSearch")), Qt::LeftButton);
        // OK deletes after the queued Yes and YES. Cancel then closes the browser, because delete
        // mode stays open after a deletion.
        QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    main.navigationBar()->activate(QStringLiteral("Delete Patient"));
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM ptdata WHERE ptsysid = ?"), {ann}), 0);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Survey WHERE PT_ID = ?"), {ann}), 0);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM SupSch WHERE PatID = ?"), {ann}), 0);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Survey WHERE PT_ID = ?"), {other}), 1);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM SupSch WHERE PatID = ?"), {other}), 1);
    // Both survey items stay enabled after the current patient is deleted.
    QVERIFY(main.navigationBar()->isItemEnabled(QStringLiteral("New Survey")));
    QVERIFY(main.navigationBar()->isItemEnabled(QStringLiteral("Modify Survey")));
}

// Writes three screenshots to the folder named by the environment variable: choose mode, delete
// mode after a last-name search, and review mode. It is skipped when the variable is unset.
void TestFrmBrowse::screenshot() {
    const QString folder = qEnvironmentVariable("PELLORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set PELLORA_SCREENSHOTS to a folder to write screenshots");
    TestEnv env;
    const struct {
        const char* name;
        const char* phone;
        int sex, age;
    } people[] = {{"Margaret Ellison", "(207) 555-0142", 2, 3},   {"Daniel Okafor", "(207) 555-0198", 1, 2},
                  {"Rosa Delgado-Marsh", "(207) 555-0134", 2, 2}, {"Tommy Reed", "(207) 555-0177", 1, 1},
                  {"Ann Carlson", "(207) 555-0110", 2, 2},        {"Patrick O'Brien", "(207) 555-0165", 1, 3}};
    for (const auto& p : people)
        addPatient(env, QString::fromLatin1(p.name), QString::fromLatin1(p.phone), p.sex, p.age);
    {
        BrowseScreen screen(env);
        screen.select(2);
        // The short wait lets pending layout and paint events run before the window is grabbed.
        QTest::qWait(50);
        QVERIFY(screen.window->grab().save(QDir(folder).filePath(QStringLiteral("frmbrowse.png"))));
    }
    {
        BrowseScreen screen(env, frmbrowse::Mode::Delete);
        QTest::keyClicks(screen.get<QLineEdit>("txtSearch"), QStringLiteral("son"));
        screen.click("cmdLnameSearch");
        QTest::qWait(50);
        QVERIFY(screen.window->grab().save(QDir(folder).filePath(QStringLiteral("frmbrowse-delete.png"))));
    }
    // Surveys are added only now, after the first two screenshots, so the review screenshot has
    // rows while the earlier ones show patients alone.
    addSurvey(env, 1, 1, QString(224, u'-'), QDateTime(QDate(2026, 6, 3), QTime(15, 45)));
    addSurvey(env, 3, 1, QString(224, u'-'), QDateTime(QDate(2026, 6, 9), QTime(10, 5)));
    env.session->CallerMode = CallerModes::ReviewSurv;
    BrowseScreen screen(env);
    QTest::qWait(50);
    QVERIFY(screen.window->grab().save(QDir(folder).filePath(QStringLiteral("frmbrowse-review.png"))));
}

// The test class is declared in this .cpp file, so its moc output is included here for its
// Q_OBJECT code to link.
QTEST_MAIN(TestFrmBrowse)
#include "tst_frmbrowse.moc"
