/*
 * Tests the Patients storage functions and SafetyProfiles against a TestEnv database seeded with
 * PatientFixture helpers. The search tests add ten names that include an apostrophe and the SQL
 * LIKE wildcard and escape characters, so each search must treat those as ordinary characters.
 * Other tests check that a new id is the caller's own row, that update and delete touch only the
 * intended patient's rows, which surveys the review list picks, and how safety profiles are saved,
 * dated, reported and flagged for confirming.
 */
#include "patients/Patients.h"
#include "patients/SafetyProfile.h"
#include "support/PatientFixture.h"

#include <QLocale>
#include <QTest>

using namespace PatientFixture;

namespace {

// Names with a quote, a percent sign, an underscore and a backslash, plus a near-miss for the
// underscore, so a wildcard not treated as a plain character shows up as an extra match.
const QStringList kNames{"Ann Carlson",   "Bob Hudson",  "Sonia Lee",   "Jo HUDSON",   "Pat O'Brien",
                         "Rita Gain 10%", "Al Under_go", "Ed Underxgo", "Back\\Slash", "Zoe Quinn"};

QStringList names(const PatientList& rows) {
    QStringList out;
    for (const PatientRecord& p : rows)
        out << p.ptname;
    return out;
}

// Both result and expectation are sorted, so the search results may come back in any order.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

void addEveryone(TestEnv& env) {
    for (const QString& name : kNames)
        addPatient(env, name);
}

} // namespace

class TestPatients : public QObject {
    Q_OBJECT
private slots:
    void lastNameSearch_data();
    void lastNameSearch();
    void likeSearch_data();
    void likeSearch();
    void newIdIsOurOwnRow();
    void updateWritesEveryFieldAndRefusesAGonePatient();
    void deleteTakesSurveysAndSchedulesOfThatPatientOnly();
    void reviewListsEachSurveyWaitingForReview();
    void safetyProfileIsStoredWholeAndDated();
    void safetyProfileNeedsConfirming_data();
    void safetyProfileNeedsConfirming();
};

void TestPatients::lastNameSearch_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found"); // by name
    // The last name search matches the end of the name, ignoring letter case: "son" finds Carlson,
    // Hudson and HUDSON.
    QTest::newRow("ending, any letter case") << "son" << QStringList{"Ann Carlson", "Bob Hudson", "Jo HUDSON"};
    // "Sonia" begins a name but ends none, so nothing is found.
    QTest::newRow("start of a name is no ending") << "Sonia" << QStringList{};
    QTest::newRow("apostrophe") << "O'Brien" << QStringList{"Pat O'Brien"};
    // A lone quote must neither break the query nor match anything.
    QTest::newRow("a lone quote breaks nothing") << "'" << QStringList{};
    QTest::newRow("percent matches itself") << "%" << QStringList{"Rita Gain 10%"};
    // "_go" matches only "Al Under_go", not "Ed Underxgo", so the underscore is not a
    // single-character wildcard.
    QTest::newRow("underscore matches itself") << "_go" << QStringList{"Al Under_go"};
    QTest::newRow("backslash matches itself") << "\\Slash" << QStringList{"Back\\Slash"};
    // The search text is not trimmed, so a trailing space matches no name.
    QTest::newRow("trailing space finds nothing") << "Lee " << QStringList{};
    QTest::newRow("empty text lists everyone") << "" << QStringList(kNames);
}

void TestPatients::lastNameSearch() {
    QFETCH(QString, search);
    QFETCH(QStringList, found);
    TestEnv env;
    addEveryone(env);
    QCOMPARE(sorted(names(Patients::LastNameSearch(env.db, search))), sorted(found));
}

void TestPatients::likeSearch_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");
    // "on" anywhere in the name, letter case ignored: the first name Sonia matches as well as the
    // last names.
    QTest::newRow("anywhere in the name") << "on" << QStringList{"Ann Carlson", "Bob Hudson", "Jo HUDSON", "Sonia Lee"};
    QTest::newRow("apostrophe") << "'bri" << QStringList{"Pat O'Brien"};
    QTest::newRow("underscore matches itself") << "_" << QStringList{"Al Under_go"};
    QTest::newRow("percent matches itself") << "0%" << QStringList{"Rita Gain 10%"};
    QTest::newRow("nothing") << "xyz" << QStringList{};
}

void TestPatients::likeSearch() {
    QFETCH(QString, search);
    QFETCH(QStringList, found);
    TestEnv env;
    addEveryone(env);
    QCOMPARE(sorted(names(Patients::LikeSearch(env.db, search))), sorted(found));
}

void TestPatients::newIdIsOurOwnRow() {
    // On a server the temporary trigger cannot play the other workstation, so this case is left to
    // the two-workstation test.
    if (TestEnv::onServer())
        QSKIP("a file's temporary trigger plays the other workstation; the two-workstation test covers the server");
    TestEnv env;
    // A row already exists, so the new patient is not the table's first row.
    addPatient(env, QStringLiteral("Earlier Patient"));
    // Another workstation adds a patient right after ours, before we could look.
    env.db.exec(QStringLiteral("CREATE TEMP TRIGGER other_workstation AFTER INSERT ON main.ptdata "
                               "WHEN NEW.ptname <> 'Someone Else' BEGIN "
                               "INSERT INTO ptdata (ptname, ptSex, ptAgeRef, ptVegetarian) "
                               "VALUES ('Someone Else', 1, 2, 0); END"));
    PatientRecord p;
    p.ptname = QStringLiteral("Ann Carlson");
    p.ptphone = QStringLiteral("(555) 123-4567");
    const int id = Patients::AddPatient(env.db, p);
    // With the extra row in place the largest id is ours plus one, so an AddPatient that returned
    // the largest id would fail here.
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT max(ptsysid) FROM ptdata")).toInt(), id + 1);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT ptname FROM ptdata WHERE ptsysid = ?"), {id}).toString(),
             QStringLiteral("Ann Carlson"));
}

void TestPatients::updateWritesEveryFieldAndRefusesAGonePatient() {
    TestEnv env;
    const int id = addPatient(env, QStringLiteral("Ann Carlson"));
    const int other = addPatient(env, QStringLiteral("Bob Hudson"));
    // A record for the first patient's id carrying new values for name, phone and the number
    // fields.
    PatientRecord p{id, {}, QStringLiteral("Ann Carlson-Reed"), QStringLiteral("(555) 999-0000"), 1, 3, 1, 0, {}};
    Patients::UpdatePatient(env.db, p);
    const PatientList all = Patients::AllPatients(env.db);
    QCOMPARE(all.size(), 2);
    // The whole updated record compares equal, and the second patient is left as it was.
    QCOMPARE(all[0], p);
    QCOMPARE(all[1].ptname, QStringLiteral("Bob Hudson"));

    Patients::DeletePatient(env.db, other);
    p.ptsysid = other;
    // An update of a deleted patient's id throws AppError with NoCurrentRecord instead of silently
    // changing no row.
    try {
        Patients::UpdatePatient(env.db, p);
        QFAIL("a deleted patient was updated");
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::NoCurrentRecord);
    }
}

void TestPatients::deleteTakesSurveysAndSchedulesOfThatPatientOnly() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    const int bob = addPatient(env, QStringLiteral("Bob Hudson"));
    // Ann gets two surveys and two schedules, one schedule tied to no survey (0); Bob gets one of
    // each, so every row of his can be checked as left alone.
    const int annSurvey = addSurvey(env, ann);
    addSurvey(env, ann, 1);
    const int bobSurvey = addSurvey(env, bob);
    addSchedule(env, ann, annSurvey, QStringLiteral("Alpha Complex"));
    addSchedule(env, ann, 0, QStringLiteral("Beta Enzyme"));
    addSchedule(env, bob, bobSurvey, QStringLiteral("Alpha Complex"));

    // Both patients get a safety profile, so the delete can be checked to remove only Ann's rows.
    SafetyProfiles::Save(env.db, ann, {{{QStringLiteral("statins"), {}}}, QDate(2026, 1, 5)});
    SafetyProfiles::Save(env.db, bob, {{{QStringLiteral("digoxin"), {}}}, QDate(2026, 1, 5)});

    Patients::DeletePatient(env.db, ann);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM ptdata WHERE ptsysid = ?"), {ann}), 0);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM PtSafety WHERE PatID = ?"), {ann}), 0);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM PtSafety WHERE PatID = ?"), {bob}), 1);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Survey WHERE PT_ID = ?"), {ann}), 0);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM SupSch WHERE PatID = ?"), {ann}), 0);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Survey WHERE PT_ID = ?"), {bob}), 1);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM SupSch WHERE PatID = ?"), {bob}), 1);
}

void TestPatients::reviewListsEachSurveyWaitingForReview() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    const int bob = addPatient(env, QStringLiteral("Bob Hudson"));
    const QDateTime may(QDate(2026, 5, 2), QTime(14, 30));
    // Two surveys waiting for review for the same patient, a week apart, plus completed surveys
    // for both patients that must not appear.
    const int first = addSurvey(env, ann, 1, QString(224, u'-'), may);
    const int second = addSurvey(env, ann, 1, QString(224, u'-'), may.addDays(7));
    addSurvey(env, ann, 0); // completed
    addSurvey(env, bob, 0);
    const PatientList rows = Patients::ReviewList(env.db);
    // One row per waiting survey, not per patient, and the earlier survey comes first.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].ptsysid, ann);
    QCOMPARE(rows[0].surId, first);
    QCOMPARE(rows[0].survDat, may);
    QCOMPARE(rows[1].surId, second);
}

// A save replaces the whole profile, one row an item, every row with the day; nothing to declare
// keeps its day; a confirmation moves the day and nothing else; other patients keep theirs.
void TestPatients::safetyProfileIsStoredWholeAndDated() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    const int bob = addPatient(env, QStringLiteral("Bob Hudson"));
    // A patient with no saved profile is not recorded and is summarised as "not recorded".
    QCOMPARE(SafetyProfiles::Load(env.db, ann).recorded(), false);
    QCOMPARE(SafetyProfiles::SummaryText(SafetyProfiles::Load(env.db, ann)), QStringLiteral("Safety: not recorded"));

    const SafetyProfile first{{{QStringLiteral("pregnant"), {}},
                               {QStringLiteral("levothyroxine"), {}},
                               {SafetyProfiles::OtherCode, QStringLiteral("St John's wort")},
                               {SafetyProfiles::OtherCode, QStringLiteral("  ")}},
                              QDate(2026, 1, 5)};
    SafetyProfiles::Save(env.db, ann, first);
    // Bob's profile has another date, so later changes to Ann's can be checked to leave his alone.
    SafetyProfiles::Save(env.db, bob, {{{QStringLiteral("statins"), {}}}, QDate(2025, 3, 1)});
    SafetyProfile loaded = SafetyProfiles::Load(env.db, ann);
    QCOMPARE(loaded.items, first.items.mid(0, 3)); // an empty free text is no item
    QCOMPARE(loaded.asOf, QDate(2026, 1, 5));
    // The report puts the date first, then each code with a capital letter and the free text as
    // typed, one per line.
    QCOMPARE(SafetyProfiles::ReportText(loaded), QStringLiteral("As of %1:\nPregnant\nLevothyroxine\nSt John's wort")
                                                     .arg(QLocale().toString(QDate(2026, 1, 5), QLocale::ShortFormat)));

    // Saving an empty list still records a profile, dated with the new day, and summarised as
    // nothing to declare.
    SafetyProfiles::Save(env.db, ann, {{}, QDate(2026, 2, 1)});
    loaded = SafetyProfiles::Load(env.db, ann);
    QVERIFY(loaded.items.isEmpty());
    QCOMPARE(loaded.asOf, QDate(2026, 2, 1));
    QVERIFY(SafetyProfiles::SummaryText(loaded).startsWith(QStringLiteral("Safety: nothing to declare")));

    // Confirming only moves the day: the same date check is made for Bob to show his profile is
    // untouched.
    SafetyProfiles::Confirm(env.db, ann, QDate(2026, 6, 15));
    QCOMPARE(SafetyProfiles::Load(env.db, ann).asOf, QDate(2026, 6, 15));
    QCOMPARE(SafetyProfiles::Load(env.db, bob).asOf, QDate(2025, 3, 1));
    QCOMPARE(SafetyProfiles::Load(env.db, bob).codes(), QStringList{"statins"});
}

void TestPatients::safetyProfileNeedsConfirming_data() {
    // Today is always 2026-06-15 in these rows; months is the confirmation period passed in.
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<int>("months");
    QTest::addColumn<bool>("ask");
    QTest::newRow("never recorded: nothing to confirm") << QDate() << 6 << false;
    // Exactly the period ago does not ask; one day more does, so the check is strictly older than
    // today minus the period.
    QTest::newRow("six months to the day") << QDate(2025, 12, 15) << 6 << false;
    QTest::newRow("a day more") << QDate(2025, 12, 14) << 6 << true;
    // With a one-month period, a date one day more than a month back asks.
    QTest::newRow("a shorter preference") << QDate(2026, 5, 14) << 1 << true;
    QTest::newRow("today") << QDate(2026, 6, 15) << 1 << false;
}

void TestPatients::safetyProfileNeedsConfirming() {
    QFETCH(QDate, asOf);
    QFETCH(int, months);
    QFETCH(bool, ask);
    // The profile has no items, as only the date matters to the check.
    QCOMPARE(SafetyProfiles::NeedsConfirming({{}, asOf}, QDate(2026, 6, 15), months), ask);
}

QTEST_MAIN(TestPatients)
#include "tst_patients.moc"
