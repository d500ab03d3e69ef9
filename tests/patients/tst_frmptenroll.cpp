/*
 * Drives the patient enrolment window with real keystrokes and mouse clicks over a fresh TestEnv,
 * then checks what reached the database, the session and the opener's hand-over signals.
 * EnrollScreen sets the caller mode and editing flag on the session, connects to the
 * PatientScreens opener's startSurvey and wizardTitle signals, and only then builds, shows and
 * activates the frmptenroll window. Each test types into named boxes, clicks named options,
 * presses Save or Cancel, and reads the stored row back through Patients::AllPatients. Safety
 * profile checks load SafetyProfiles straight from the same test database.
 */
#include "app/PatientScreens.h"
#include "controls/TxtPhone.h"
#include "patients/Patients.h"
#include "patients/SafetyProfile.h"
#include "patients/frmptenroll.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The enrolment screen over a test session, with the hand-overs recorded.
struct EnrollScreen {
    // The caller mode and editing flag are written before the window is built from the opener's
    // context, and both signal connections are in place before any save, so every hand-over lands
    // in handedOver in the order it was emitted.
    EnrollScreen(TestEnv& env, const QString& callerMode, bool editing) : opener(*env.session, nullptr) {
        env.session->CallerMode = callerMode;
        env.session->EditingPatient = editing;
        QObject::connect(&opener, &PatientScreens::startSurvey,
                         [this](const QString& header) { handedOver << "survey: " + header; });
        QObject::connect(&opener, &PatientScreens::wizardTitle,
                         [this](const QString& title) { handedOver << "wizard: " + title; });
        window = std::make_unique<frmptenroll>(opener.context());
        opener.follow(window.get());
        window->show();
        window->activateWindow();
        // The window must be active so that focus checks after a refused save compare against a
        // real focus widget.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // Looks up a child by object name and type; a wrong name or type gives a null pointer.
    template <typename W> W* get(const char* name) { return window->findChild<W*>(QLatin1String(name)); }
    // Selecting all first makes the typed text replace whatever fillFrom put in the box. An empty
    // text types nothing, so a box that is already filled keeps its old text.
    void type(const char* name, const QString& text) {
        auto* box = get<QLineEdit>(name);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // On the box or the round option itself, as a user clicks, not somewhere right of its caption.
    void click(const char* name) {
        // QAbstractButton covers check boxes, radio buttons and push buttons alike, so options,
        // cmdSave and cmdCancel all go through this one path.
        auto* button = get<QAbstractButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    void save() { click("cmdSave"); }

    // Declared before window, so it is destroyed after the window: members are destroyed in
    // reverse order of declaration.
    PatientScreens opener;
    std::unique_ptr<frmptenroll> window;
    QStringList handedOver;
};

// Scans every stored patient for the id. An id with no row gives a default record, so the field
// comparisons that follow fail instead of the test crashing.
PatientRecord stored(TestEnv& env, int id) {
    for (const PatientRecord& p : Patients::AllPatients(env.db)) {
        if (p.ptsysid == id)
            return p;
    }
    return {};
}

// Counts rows in ptdata directly, independent of the Patients functions under test.
int patientCount(TestEnv& env) {
    return env.db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt();
}

} // namespace

class TestFrmPtEnroll : public QObject {
    Q_OBJECT
private slots:
    void newPatientForASurvey();
    void optionsAsStored_data();
    void optionsAsStored();
    void saveRefuses_data();
    void saveRefuses();
    void editingRewritesThePatient();
    void safetyPanelKeepsOrDatesTheProfile();
    void newPatientForTheWizard();
    void closeSavesNothing();
    void screenshot();
};

void TestFrmPtEnroll::newPatientForASurvey() {
    TestEnv env;
    env.session->CurrentPatientVegetarian = 1; // left from an earlier patient
    // Survey mode with no edit, so a successful save is expected to emit exactly one startSurvey
    // hand-over.
    EnrollScreen screen(env, CallerModes::Survey, false);
    QCOMPARE(screen.window->windowTitle(), QStringLiteral("Enroll Patient"));
    // The defaults a new patient gets without any clicks: female and the general age group.
    QVERIFY(screen.get<QRadioButton>("OptFemale")->isChecked());
    QVERIFY(screen.get<QRadioButton>("optGeneral")->isChecked());
    screen.type("txtPtname", QStringLiteral("Ann Carlson"));
    // Ten bare digits; the stored phone checked below is the formatted "(555) 123-4567".
    screen.type("TxtPhone", QStringLiteral("5551234567"));
    screen.save();

    QVERIFY(env.messages.entries.isEmpty());
    // A successful save hides the window; a refused one leaves it visible.
    QVERIFY(!screen.window->isVisible());
    const Session& s = *env.session;
    QVERIFY(s.CurrentPatientId > 0);
    const PatientRecord p = stored(env, s.CurrentPatientId);
    QCOMPARE(p.ptname, QStringLiteral("Ann Carlson"));
    QCOMPARE(p.ptphone, QStringLiteral("(555) 123-4567"));
    // Female is stored as 2 and the general age group as 2, the same codes the option rows use.
    QCOMPARE(p.ptSex, 2);
    QCOMPARE(p.ptAgeRef, 2);
    // The vegetarian flag of 1 left in the session beforehand does not carry over: the unticked
    // box stores 0 in both the row and the session.
    QCOMPARE(p.ptVegetarian, 0);
    QCOMPARE(s.CurrentPatientName, QStringLiteral("Ann Carlson"));
    QCOMPARE(s.CurrentPatientSex, 2);
    QCOMPARE(s.CurrentPatientVegetarian, 0);
    // The header is built by SurveyHeaderFor from the name and the test clock's date, so the
    // expected text does not depend on the real date.
    QCOMPARE(screen.handedOver,
             QStringList{"survey: " + Patients::SurveyHeaderFor(QStringLiteral("Ann Carlson"), env.clock.today())});
    // The panel was there to fill: left empty, the profile is recorded as nothing to declare, today.
    const SafetyProfile safety = SafetyProfiles::Load(env.db, s.CurrentPatientId);
    QVERIFY(safety.items.isEmpty());
    QCOMPARE(safety.asOf, env.clock.today());
    // The header's opening is also pinned literally, so a change in SurveyHeaderFor's wording
    // cannot pass unseen.
    QVERIFY(screen.handedOver[0].startsWith(QLatin1String("survey: Survey for Ann Carlson - ")));
}

void TestFrmPtEnroll::optionsAsStored_data() {
    // Each row lists object names to click in order, then the expected stored codes: sex 1 male or
    // 2 female, age 1 child, 2 general or 3 senior, vegetarian 0 or 1.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("vegetarian");
    QTest::newRow("defaults") << QStringList{} << 2 << 2 << 0;
    QTest::newRow("male child vegetarian") << QStringList{"optMale", "optChild", "chkVeg"} << 1 << 1 << 1;
    // Choosing male and then female again ends at 2: the last radio option clicked wins.
    QTest::newRow("senior, back to female") << QStringList{"optSenior", "optMale", "OptFemale"} << 2 << 3 << 0;
    // A check box clicked twice is back to unticked, so 0 is stored.
    QTest::newRow("vegetarian ticked twice") << QStringList{"chkVeg", "chkVeg"} << 2 << 2 << 0;
}

void TestFrmPtEnroll::optionsAsStored() {
    QFETCH(QStringList, clicks);
    QFETCH(int, sex);
    QFETCH(int, age);
    QFETCH(int, vegetarian);
    TestEnv env;
    // An empty caller mode: the save stores the patient but nothing is handed over.
    EnrollScreen screen(env, QString(), false);
    screen.type("txtPtname", QStringLiteral("Bob Hudson"));
    screen.type("TxtPhone", QStringLiteral("5550001111"));
    for (const QString& name : clicks)
        screen.click(name.toLatin1().constData());
    screen.save();
    const PatientRecord p = stored(env, env.session->CurrentPatientId);
    QCOMPARE(p.ptSex, sex);
    QCOMPARE(p.ptAgeRef, age);
    QCOMPARE(p.ptVegetarian, vegetarian);
    QCOMPARE(env.session->CurrentPatientSex, sex);
    QCOMPARE(env.session->CurrentPatientVegetarian, vegetarian);
    QVERIFY(screen.handedOver.isEmpty()); // no caller to hand over to
}

void TestFrmPtEnroll::saveRefuses_data() {
    // An empty message means the save goes through; focus names the box that must hold focus after
    // a refusal.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("focus");
    QTest::newRow("no name") << ""
                             << "5551234567"
                             << "You must enter a patient name."
                             << "txtPtname";
    // With both boxes empty only the name message appears, so the name is checked before the
    // phone.
    QTest::newRow("no name, no phone: the name comes first") << ""
                                                             << ""
                                                             << "You must enter a patient name."
                                                             << "txtPtname";
    QTest::newRow("no phone") << "Ann Carlson"
                              << ""
                              << "You must enter a valid phone number."
                              << "TxtPhone";
    QTest::newRow("letters only in the phone box") << "Ann Carlson"
                                                   << "abc"
                                                   << "You must enter a valid phone number."
                                                   << "TxtPhone";
    // Dashes alone do not make a number valid: a partial number is refused, while a full ten-digit
    // number with dashes is accepted.
    QTest::newRow("a partly typed number") << "Ann Carlson"
                                           << "555-12"
                                           << "You must enter a valid phone number."
                                           << "TxtPhone";
    QTest::newRow("a number typed with dashes") << "Ann Carlson"
                                                << "555-123-4567"
                                                << ""
                                                << "";
    // The name is not trimmed, so three spaces count as a name and the save goes through.
    QTest::newRow("a name of spaces is a name") << "   "
                                                << "5551234567"
                                                << ""
                                                << "";
}

void TestFrmPtEnroll::saveRefuses() {
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestEnv env;
    EnrollScreen screen(env, CallerModes::Survey, false);
    screen.type("txtPtname", name);
    screen.type("TxtPhone", phone);
    screen.save();
    // A refusal shows exactly one message, and a save shows none.
    QCOMPARE(env.messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    // A refused save stores no row; an accepted one stores exactly one.
    QCOMPARE(patientCount(env), message.isEmpty() ? 1 : 0);
    QCOMPARE(screen.window->isVisible(), !message.isEmpty());
    QCOMPARE(screen.handedOver.size(), message.isEmpty() ? 1 : 0);
    // Only after a refusal is focus checked; it must be on the box whose message was shown.
    if (!message.isEmpty())
        QCOMPARE(QApplication::focusWidget(), screen.get<QWidget>(focus.toLatin1().constData()));
}

void TestFrmPtEnroll::editingRewritesThePatient() {
    TestEnv env;
    PatientRecord before;
    before.ptname = QStringLiteral("Ann Carlson");
    before.ptphone = QStringLiteral("(555) 123-4567");
    before.ptSex = 2;
    before.ptAgeRef = 3;
    before.ptVegetarian = 1;
    // Two patients with the same name are stored; only the second is edited, so the update has to
    // go by id and not by name.
    const int other = Patients::AddPatient(env.db, before);
    before.ptsysid = Patients::AddPatient(env.db, before);
    env.session->CurrentPatientId = before.ptsysid;
    env.session->CurrentPatientVegetarian = 1;

    EnrollScreen screen(env, CallerModes::EditPatient, true);
    // fillFrom loads the record into the boxes; an age code of 3 shows as optSenior and a
    // vegetarian flag of 1 as a ticked box.
    screen.window->fillFrom(before);
    QCOMPARE(screen.get<QLineEdit>("txtPtname")->text(), before.ptname);
    QCOMPARE(screen.get<QLineEdit>("TxtPhone")->text(), before.ptphone);
    QVERIFY(screen.get<QRadioButton>("optSenior")->isChecked());
    QVERIFY(screen.get<QCheckBox>("chkVeg")->isChecked());

    screen.type("txtPtname", QStringLiteral("Ann Carlson-Reed"));
    screen.click("optMale");
    // The box was ticked by fillFrom, so this click unticks it and 0 is expected after the save.
    screen.click("chkVeg");
    screen.save();
    QVERIFY(env.messages.entries.isEmpty());
    // Editing rewrites the existing row: the count stays at the two rows added above.
    QCOMPARE(patientCount(env), 2);
    // The expected record starts as a copy of the original and changes only what was edited, so
    // the phone and the age code must come back unchanged.
    PatientRecord after = before;
    after.ptname = QStringLiteral("Ann Carlson-Reed");
    after.ptSex = 1;
    after.ptVegetarian = 0;
    QCOMPARE(stored(env, before.ptsysid), after);
    QCOMPARE(stored(env, other).ptname, QStringLiteral("Ann Carlson")); // the namesake is untouched
    // The session keeps the edited patient's id and takes the new name and the new vegetarian
    // flag.
    QCOMPARE(env.session->CurrentPatientId, before.ptsysid);
    QCOMPARE(env.session->CurrentPatientName, after.ptname);
    QCOMPARE(env.session->CurrentPatientVegetarian, 0);
    QVERIFY(screen.handedOver.isEmpty());
    // The safety panel was left alone: a profile never recorded is not made up by the edit.
    QVERIFY(!SafetyProfiles::Load(env.db, before.ptsysid).recorded());
}

// The profile shows as stored, an unknown class as the clinician's text; saved untouched it keeps
// its day, changed it is as of today; a male patient is offered no pregnancy.
void TestFrmPtEnroll::safetyPanelKeepsOrDatesTheProfile() {
    TestEnv env;
    PatientRecord ann;
    ann.ptname = QStringLiteral("Ann Carlson");
    ann.ptphone = QStringLiteral("(555) 123-4567");
    ann.ptsysid = Patients::AddPatient(env.db, ann);
    // Two rows are inserted straight into PtSafety with an earlier date: a code that has its own
    // box and one that shows as free text on the panel.
    env.db.exec(QStringLiteral("INSERT INTO PtSafety (PatID, Item, Detail, AsOf) VALUES (?, 'pregnant', NULL, "
                               "'2026-01-05 00:00:00'), (?, 'glp1_agonists', NULL, '2026-01-05 00:00:00')"),
                {ann.ptsysid, ann.ptsysid});
    env.session->CurrentPatientId = ann.ptsysid;
    {
        EnrollScreen screen(env, CallerModes::EditPatient, true);
        screen.window->fillFrom(ann);
        QVERIFY(screen.get<QCheckBox>("chkSafety_pregnant")->isChecked());
        QVERIFY(screen.get<QCheckBox>("chkSafety_pregnant")->isVisible());
        QVERIFY(!screen.get<QCheckBox>("chkSafety_statins")->isChecked());
        QCOMPARE(screen.get<QLineEdit>("txtSafetyOther")->text(), QStringLiteral("glp1_agonists"));
        // The panel's date label uses the locale's short date format, so the expected text is
        // built the same way.
        QCOMPARE(screen.window->findChild<QLabel*>(QStringLiteral("lblSafetyAsOf"))->text(),
                 QStringLiteral("As of ") + QLocale().toString(QDate(2026, 1, 5), QLocale::ShortFormat));
        // Saving with the panel untouched must keep the stored day, checked after the screen is
        // gone.
        screen.save();
        QVERIFY(env.messages.entries.isEmpty());
    }
    SafetyProfile kept = SafetyProfiles::Load(env.db, ann.ptsysid);
    QCOMPARE(kept.asOf, QDate(2026, 1, 5));
    // The items come back in the order they were stored, each with an empty detail.
    QCOMPARE(kept.items, (QList<SafetyItem>{{QStringLiteral("pregnant"), {}}, {QStringLiteral("glp1_agonists"), {}}}));

    EnrollScreen screen(env, CallerModes::EditPatient, true);
    screen.window->fillFrom(ann);
    screen.click("chkSafety_anticoagulants");
    // Typing replaces the free text, so the earlier code shown there is replaced by the new text.
    screen.type("txtSafetyOther", QStringLiteral("St John's wort"));
    screen.click("optMale");
    // Choosing male hides the pregnancy box; after the save that code is no longer among the
    // stored codes.
    QVERIFY(!screen.get<QCheckBox>("chkSafety_pregnant")->isVisible());
    screen.save();
    const SafetyProfile changed = SafetyProfiles::Load(env.db, ann.ptsysid);
    // The panel was changed, so the profile is dated today by the test clock rather than keeping
    // its stored day.
    QCOMPARE(changed.asOf, env.clock.today());
    QCOMPARE(changed.codes(), QStringList{"anticoagulants"});
    QCOMPARE(changed.freeText(), QStringList{"St John's wort"});
}

void TestFrmPtEnroll::newPatientForTheWizard() {
    TestEnv env;
    // Wizard mode: the one hand-over is a wizardTitle text ending with a full stop.
    EnrollScreen screen(env, CallerModes::Supwiz, false);
    screen.type("txtPtname", QStringLiteral("Bob Hudson"));
    screen.type("TxtPhone", QStringLiteral("5550001111"));
    screen.click("chkVeg");
    screen.save();
    QCOMPARE(screen.handedOver, QStringList{"wizard: Scheduling for Bob Hudson."});
    QCOMPARE(env.session->CurrentPatientName, QStringLiteral("Bob Hudson"));
    // The session takes the ticked vegetarian flag, so later screens see 1.
    QCOMPARE(env.session->CurrentPatientVegetarian, 1);
}

void TestFrmPtEnroll::closeSavesNothing() {
    TestEnv env;
    EnrollScreen screen(env, CallerModes::Survey, false);
    screen.type("txtPtname", QStringLiteral("Ann Carlson"));
    screen.type("TxtPhone", QStringLiteral("5551234567"));
    // Cancel after filling both boxes: the window closes and nothing is stored or handed over.
    screen.click("cmdCancel");
    QVERIFY(!screen.window->isVisible());
    QCOMPARE(patientCount(env), 0);
    QVERIFY(screen.handedOver.isEmpty());
    // The current patient id stays 0, as nothing was enrolled.
    QCOMPARE(env.session->CurrentPatientId, 0);
}

void TestFrmPtEnroll::screenshot() {
    // Screenshots are taken only when the environment variable names a folder; otherwise the test
    // is skipped.
    const QString folder = qEnvironmentVariable("PELLORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set PELLORA_SCREENSHOTS to a folder to write screenshots");
    TestEnv env;
    EnrollScreen screen(env, CallerModes::Survey, false);
    // A short wait lets the window paint before it is grabbed.
    QTest::qWait(50);
    // save returns false when the file cannot be written, which fails the test.
    QVERIFY(screen.window->grab().save(QDir(folder).filePath(QStringLiteral("frmptenroll-empty.png"))));
    screen.type("txtPtname", QStringLiteral("Margaret Ellison"));
    screen.type("TxtPhone", QStringLiteral("2075550142"));
    screen.click("optSenior");
    screen.click("chkVeg");
    QTest::qWait(50);
    QVERIFY(screen.window->grab().save(QDir(folder).filePath(QStringLiteral("frmptenroll.png"))));
}

QTEST_MAIN(TestFrmPtEnroll)
#include "tst_frmptenroll.moc"
