/*
 * Unit tests for the survey comparison logic with no window open. They cover turning one stored
 * answer text into a row of the two leading concern groups, the progress step, picking a patient's
 * completed surveys between two dates, the per-slot chart sums, the bar labels, the per-group
 * lines over time and the CSV export. Surveys are built with answersWith from short
 * group-and-score strings and dated from kDay1, so expected dates can be written as day offsets.
 * Only rangeHoldsBothEndSurveys uses a database.
 */
#include "compare/SurveyComparison.h"
#include "support/PatientFixture.h"
#include "support/SurveyFixture.h"

#include <QTest>
#include <algorithm>

using namespace PatientFixture;
using SurveyFixture::answersWith;

namespace {

// The time carries seconds, so range bounds and the time column of the CSV are checked to the
// second.
const QDateTime kDay1(QDate(2026, 1, 5), QTime(9, 15, 20));

// A survey dated day days after kDay1, whose answers give the listed group scores.
ComparedSurvey surveyOn(int day, const QString& groups) {
    return {kDay1.addDays(day), answersWith(groups)};
}

QList<QDateTime> datesOf(const QList<ComparedSurvey>& surveys) {
    QList<QDateTime> out;
    for (const ComparedSurvey& s : surveys)
        out << s.date;
    return out;
}

} // namespace

class TestComparison : public QObject {
    Q_OBJECT
private slots:
    void rowFromStoredAnswers_data();
    void rowFromStoredAnswers();
    void progressStep_data();
    void progressStep();
    void progressNeverPassesHundred();
    void rangeHoldsBothEndSurveys();
    void chartSumsEachConcern();
    void barLabels();
    void totalsOverTimeOfEveryConcern();
    void csvOfTheRows();
};

void TestComparison::rowFromStoredAnswers_data() {
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("groupOne");
    QTest::addColumn<int>("scoreOne");
    QTest::addColumn<QString>("groupTwo");
    QTest::addColumn<int>("scoreTwo");
    // Group 6 comes first even though Group 5 scores far higher, so the order of the two places
    // does not follow the score.
    QTest::newRow("rank decides") << answersWith(QStringLiteral("G6:6 G5:75")) << "Group 6 - Digestive" << 6
                                  << "Group 5 - Biliary/Liver" << 75;
    QTest::newRow("only one eligible group")
        << answersWith(QStringLiteral("G6:10 G3:5")) << "Group 6 - Digestive" << 10 << "" << 0;
    // A row with no group to report keeps empty names and zero scores in both places.
    QTest::newRow("no eligible group") << answersWith(QStringLiteral("G6:2 G5:8 G2:0*4")) << "" << 0 << "" << 0;
    // The sex-specific groups can fill both places; here Male Only comes ahead of Female Only even
    // though its score is lower.
    QTest::newRow("female and male only")
        << answersWith(QStringLiteral("GF:4 GM:2")) << "Male Only" << 2 << "Female Only" << 4;
    // A short text (stored before every question existed) reads blank where it ends.
    QTest::newRow("short answer text") << QString(100, u'3') << "Group 6 - Digestive" << 9 << "Group 5 - Biliary/Liver"
                                       << 75;
    // A null text reads like an empty one and gives no groups.
    QTest::newRow("null answer text") << QString() << "" << 0 << "" << 0;
}

void TestComparison::rowFromStoredAnswers() {
    QFETCH(QString, answers);
    QFETCH(QString, groupOne);
    QFETCH(int, scoreOne);
    QFETCH(QString, groupTwo);
    QFETCH(int, scoreTwo);
    // The row keeps the survey's date exactly.
    const CompTotalsRow row = CompareRow({kDay1, answers});
    QCOMPARE(row.Surv_date, kDay1);
    QCOMPARE(row.GroupOne, groupOne);
    QCOMPARE(row.GroupOneScore, scoreOne);
    QCOMPARE(row.GroupTwo, groupTwo);
    QCOMPARE(row.GroupTwoScore, scoreTwo);
}

void TestComparison::progressStep_data() {
    QTest::addColumn<int>("surveys");
    QTest::addColumn<int>("step");
    // The step is 100 divided by the survey count, rounded to the nearest whole number with halves
    // going to the even one. For example, 6 gives 16.67 and so 17, 8 gives 12.5 and so 12, and 200
    // gives 0.5 and so 0. No surveys gives 0, with no division by zero.
    QTest::newRow("1") << 1 << 100;
    QTest::newRow("3") << 3 << 33;
    QTest::newRow("6: 16.67 up") << 6 << 17;
    QTest::newRow("8: 12.5 to the even 12") << 8 << 12;
    QTest::newRow("40: 2.5 to the even 2") << 40 << 2;
    QTest::newRow("72: 1.39 down") << 72 << 1;
    QTest::newRow("200: 0.5 to the even 0") << 200 << 0;
    QTest::newRow("67: 1.49 down") << 67 << 1;
    QTest::newRow("none") << 0 << 0;
}

void TestComparison::progressStep() {
    QFETCH(int, surveys);
    QFETCH(int, step);
    QCOMPARE(ProgressStep(surveys), step);
}

void TestComparison::progressNeverPassesHundred() {
    // 150 surveys step by 1 (0.67 rounds up); the bar stops at 100 instead of reaching 149.
    QList<ComparedSurvey> surveys;
    for (int i = 0; i < 150; ++i)
        surveys << surveyOn(i, QStringLiteral("G6:3"));
    QList<int> seen;
    // The callback receives one value per survey, starting at 0 and growing by one step each time.
    // With a step of 1, the hundred and first value is 100, and every later value is held at 100.
    const CompTotals rows = CompareSurveys(surveys, [&](int p) { seen << p; });
    QCOMPARE(rows.size(), 150);
    QCOMPARE(seen.size(), 150);
    QCOMPARE(seen.mid(0, 3), (QList<int>{0, 1, 2}));
    QCOMPARE(seen.value(100), 100);
    QCOMPARE(*std::max_element(seen.begin(), seen.end()), 100);
    QCOMPARE(seen.last(), 100);
}

void TestComparison::rangeHoldsBothEndSurveys() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    const int bob = addPatient(env, QStringLiteral("Bob Hudson"));
    const QString answers = answersWith(QStringLiteral("G6:3"));
    // Stored out of date order, to the second.
    for (int day : {20, 0, 10, 30})
        addSurvey(env, ann, 0, answers, kDay1.addDays(day));
    addSurvey(env, ann, 1, answers, kDay1.addDays(15)); // saved for review, not completed
    addSurvey(env, bob, 0, answers, kDay1.addDays(15));
    env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Dat, Surv_Ans) VALUES (?, ?, ?)"),
                {ann, DateText::toDb(kDay1.addDays(25)), answers}); // ForReview null: completed

    // Results come back in date order whatever the storage order, and both end dates are included.
    // The review survey and Bob's survey on day 15 are left out, while the row with a null
    // ForReview counts.
    QCOMPARE(datesOf(SurveysInRange(env.db, ann, kDay1.addDays(10), kDay1.addDays(25))),
             (QList<QDateTime>{kDay1.addDays(10), kDay1.addDays(20), kDay1.addDays(25)}));
    QCOMPARE(datesOf(SurveysInRange(env.db, ann, kDay1, kDay1)), QList<QDateTime>{kDay1});
    // A second short of the end survey leaves it out.
    QCOMPARE(datesOf(SurveysInRange(env.db, ann, kDay1, kDay1.addDays(10).addSecs(-1))), QList<QDateTime>{kDay1});
    // A start after the end gives an empty list; the two dates are not swapped.
    QVERIFY(SurveysInRange(env.db, ann, kDay1.addDays(30), kDay1).isEmpty());
    QCOMPARE(SurveysInRange(env.db, bob, kDay1, kDay1.addDays(30)).size(), 1);
    // Each result carries the stored answer text unchanged.
    QCOMPARE(SurveysInRange(env.db, ann, kDay1.addDays(30), kDay1.addDays(30)).first().answers, answers);
}

void TestComparison::chartSumsEachConcern() {
    // Three surveys share Group 6 as their first concern, and the fourth has no answers at all.
    const CompTotals rows =
        CompareSurveys({surveyOn(0, QStringLiteral("G6:10 G4:1")), surveyOn(30, QStringLiteral("G6:12 G1:2")),
                        surveyOn(60, QStringLiteral("G6:8")), surveyOn(90, QString())});
    QCOMPARE(rows[2].GroupTwo, QString());
    // An empty GroupTwo is reported through SecondaryGroup as None and adds nothing to the
    // secondary sums.
    QCOMPARE(rows[2].SecondaryGroup, QStringLiteral("None"));

    // The array index is the slot minus one: G6 sits at index 5 and sums 10 + 12 + 8 = 30, and the
    // empty survey adds nothing.
    std::array<int, ChartSlotCount> primary{};
    primary[5] = 30; // G6
    QCOMPARE(ChartGroups(rows, Concern::Primary), primary);
    std::array<int, ChartSlotCount> secondary{};
    secondary[0] = 2; // G1
    secondary[3] = 1; // G4
    QCOMPARE(ChartGroups(rows, Concern::Secondary), secondary);
    QCOMPARE(ChartGroups({}, Concern::Primary), (std::array<int, ChartSlotCount>{}));
}

void TestComparison::barLabels() {
    QStringList labels;
    for (int slot = 1; slot <= ChartSlotCount; ++slot)
        labels << GetGroupLabel(slot);
    QCOMPARE(labels,
             (QStringList{"Group 1", "Group 2", "Group 3", "Group 4", "Group 5", "Group 6", "Group 7a", "Group 7b",
                          "Group 7c", "Group 7d", "Group fe", "Group 7f", "Group 8", "Female Only", "Male Only"}));
    // GetGroup gives the full group name for a slot, while GetGroupLabel gives the short bar
    // label; slots outside 1 to ChartSlotCount give an empty string from both.
    QCOMPARE(GetGroup(11), QStringLiteral("Group 7e - Endocrine - Hyperadrenal"));
    QCOMPARE(GetGroup(15), QStringLiteral("Male Only"));
    QCOMPARE(GetGroup(0), QString());
    QCOMPARE(GetGroupLabel(16), QString());
}

void TestComparison::totalsOverTimeOfEveryConcern() {
    // G3 has totals but is never a concern; G1 is one only in the second survey.
    const CompTotals rows =
        CompareSurveys({surveyOn(0, QStringLiteral("G6:10 G4:1 G3:4")), surveyOn(30, QStringLiteral("G6:12 G1:2 G3:5")),
                        surveyOn(60, QStringLiteral("G1:7"))});
    // Lines are ordered by group code, and there is one for each group that was a concern in any
    // survey.
    const QList<GroupLine> lines = ConcernTotalsOverTime(rows);
    QStringList codes;
    for (const GroupLine& line : lines)
        codes << line.code;
    QCOMPARE(codes, (QStringList{"G1", "G4", "G6"}));
    using Points = QList<std::pair<QDateTime, int>>;
    // Each line has one point per survey, with 0 where the group had no score: G1 reads 0, 2, 7
    // and G6 reads 10, 12, 0.
    QCOMPARE(lines[0].points, (Points{{kDay1, 0}, {kDay1.addDays(30), 2}, {kDay1.addDays(60), 7}}));
    QCOMPARE(lines[2].points, (Points{{kDay1, 10}, {kDay1.addDays(30), 12}, {kDay1.addDays(60), 0}}));
    // A single survey with no concern gives no line at all.
    QVERIFY(ConcernTotalsOverTime(CompareSurveys({surveyOn(0, QString())})).isEmpty());
}

void TestComparison::csvOfTheRows() {
    const CompTotals rows =
        CompareSurveys({surveyOn(0, QStringLiteral("G6:10 G5:12")), surveyOn(1, QStringLiteral("G7a:3"))});
    // Lines end in CRLF, and dates are written as year-month-day with seconds. A missing second
    // group leaves its name empty but still writes 0 as its score, and with no rows only the
    // header is written.
    QCOMPARE(CompTotalsCsv(rows), QByteArray("Survey Date,Group One,G1 Score,Group Two,G2 Score\r\n"
                                             "2026-01-05 09:15:20,Group 6 - Digestive,10,Group 5 - Biliary/Liver,12\r\n"
                                             "2026-01-06 09:15:20,Group 7a - Endocrine - Hyperthyroid,3,,0\r\n"));
    QCOMPARE(CompTotalsCsv({}), QByteArray("Survey Date,Group One,G1 Score,Group Two,G2 Score\r\n"));
}

QTEST_MAIN(TestComparison)
#include "tst_comparison.moc"
