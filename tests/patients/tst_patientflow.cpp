/*
 * Checks PatientFlow's two decisions with data tables: which PatientNext step and text follow a
 * patient chosen in the browser, and which follow a newly enrolled patient, given the caller mode
 * and, for browsing, the review-list and view-only flags. Both use a fixed date and a patient
 * record with only a name set.
 */
#include "core/CallerModes.h"
#include "patients/PatientFlow.h"

#include <QLocale>
#include <QTest>

// What follows a chosen or saved patient, by why the patient screen was opened.
class TestPatientFlow : public QObject {
    Q_OBJECT
private slots:
    void afterBrowse_data();
    void afterBrowse();
    void afterEnrolment_data();
    void afterEnrolment();
};

namespace {

// A fixed date, so the expected survey header does not depend on the day the test runs.
const QDate kToday(2026, 6, 15);

PatientRecord ann() {
    PatientRecord p;
    p.ptname = QStringLiteral("Ann Carlson");
    return p;
}

QString header() {
    // Built with the locale's short date format, the same way the survey header under test is
    // expected to be.
    return QStringLiteral("Survey for Ann Carlson - ") + QLocale().toString(kToday, QLocale::ShortFormat);
}

} // namespace

void TestPatientFlow::afterBrowse_data() {
    QTest::addColumn<QString>("callerMode");
    QTest::addColumn<bool>("reviewList");
    QTest::addColumn<bool>("viewOnly");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("text");
    using N = PatientNext;
    QTest::newRow("new survey") << CallerModes::Survey << false << false << int(N::StartSurvey) << header();
    QTest::newRow("view a stored survey")
        << CallerModes::Survey << false << true << int(N::ChooseStoredSurvey) << "Survey for Ann Carlson";
    QTest::newRow("review list") << CallerModes::ReviewSurv << true << false << int(N::ReviewSurvey) << "";
    // The review list wins over whatever the view-only flag says.
    QTest::newRow("review list, view only") << CallerModes::ReviewSurv << true << true << int(N::ReviewSurvey) << "";
    QTest::newRow("edit patient") << CallerModes::EditPatient << false << false << int(N::EditPatient) << "";
    QTest::newRow("wizard") << CallerModes::Supwiz << false << false << int(N::WizardTitle)
                            << "Scheduling for Ann Carlson";
    // The schedule browser and the comparison screen both get the bare patient name in a patient
    // box.
    QTest::newRow("schedule browser") << CallerModes::SchBrowse << false << false << int(N::PatientBox)
                                      << "Ann Carlson";
    QTest::newRow("comparison") << CallerModes::CompSurv << false << false << int(N::PatientBox) << "Ann Carlson";
    QTest::newRow("protocol finder: nothing") << CallerModes::Protocol << false << false << int(N::Nothing) << "";
    // Lower case "survey" gives Nothing, so caller modes are matched with their exact letter case.
    QTest::newRow("case counts") << "survey" << false << false << int(N::Nothing) << "";
    QTest::newRow("empty") << "" << false << false << int(N::Nothing) << "";
}

void TestPatientFlow::afterBrowse() {
    QFETCH(QString, callerMode);
    QFETCH(bool, reviewList);
    QFETCH(bool, viewOnly);
    QFETCH(int, next);
    QFETCH(QString, text);
    const PatientHandoff got = PatientFlow::afterBrowse(callerMode, reviewList, viewOnly, ann(), kToday);
    // Compared as ints to match the column type.
    QCOMPARE(int(got.next), next);
    QCOMPARE(got.text, text);
}

void TestPatientFlow::afterEnrolment_data() {
    QTest::addColumn<QString>("callerMode");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("text");
    using N = PatientNext;
    QTest::newRow("new survey") << CallerModes::Survey << int(N::StartSurvey) << header();
    // The wizard's title from enrolment ends with a full stop; from the browser it does not.
    QTest::newRow("wizard") << CallerModes::Supwiz << int(N::WizardTitle) << "Scheduling for Ann Carlson.";
    // After enrolment, editing and the schedule browser lead nowhere further, unlike after
    // browsing, where editing leads to the EditPatient step.
    QTest::newRow("edit patient") << CallerModes::EditPatient << int(N::Nothing) << "";
    QTest::newRow("schedule browser") << CallerModes::SchBrowse << int(N::Nothing) << "";
}

void TestPatientFlow::afterEnrolment() {
    QFETCH(QString, callerMode);
    QFETCH(int, next);
    QFETCH(QString, text);
    const PatientHandoff got = PatientFlow::afterEnrolment(callerMode, ann(), kToday);
    QCOMPARE(int(got.next), next);
    QCOMPARE(got.text, text);
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPatientFlow)
#include "tst_patientflow.moc"
