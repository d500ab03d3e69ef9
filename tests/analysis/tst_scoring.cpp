/*
 * Tests how survey answers become group totals and then the two main concerns. GroupTotalsOf sums
 * the answers in each group. FindHighGroups picks a primary and a secondary group from those
 * totals using each group's minimum and rank. GroupTransformer turns a group code into its display
 * name. The minimums and ranks are held in a local table, and each table row is checked alone and
 * against the row after it; the last test runs the session form to check that an ineligible survey
 * clears earlier concerns.
 */
#include "analysis/Analysis.h"
#include "analysis/GroupScoring.h"
#include "support/SurveyFixture.h"
#include "support/TestEnv.h"
#include "survey/SurveyAnswers.h"
#include "survey/SurveyGroups.h"

#include <QTest>

class TestScoring : public QObject {
    Q_OBJECT
private slots:
    void eachAnswerCountsInItsOwnGroup_data();
    void eachAnswerCountsInItsOwnGroup();
    void concerns_data();
    void concerns();
    void minimumAndRankOfEachGroup_data();
    void minimumAndRankOfEachGroup();
    void groupTransformer_data();
    void groupTransformer();
    void noEligibleGroupLeavesNone();
};

using SurveyFixture::surveyWith;

void TestScoring::eachAnswerCountsInItsOwnGroup_data() {
    QTest::addColumn<int>("group");
    for (int g = 0; g < GroupCount; ++g)
        QTest::newRow(SymptomGroups[g].code) << g;
}

// The group gets 1 on its first question, 3 on its last and "0" between them, so its total must be
// 4 and every other group's total 0. The middle answer is set only when the group has a question
// between its first and last.
void TestScoring::eachAnswerCountsInItsOwnGroup() {
    QFETCH(int, group);
    // The first and the last question of the group, and a "0" between them.
    SurveyAnswers survey;
    survey.setAnswer(SymptomGroups[group].first, QStringLiteral("1"));
    survey.setAnswer(SymptomGroups[group].last, QStringLiteral("3"));
    if (SymptomGroups[group].last - SymptomGroups[group].first > 1)
        survey.setAnswer(SymptomGroups[group].first + 1, QStringLiteral("0"));
    GroupTotalList expected{};
    expected[group] = 4;
    QCOMPARE(GroupTotalsOf(survey), expected);
}

void TestScoring::concerns_data() {
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<int>("primaryTotal");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<int>("secondaryTotal");
    // Rules these rows trace: a group counts only at or above its minimum, and a smaller rank
    // number wins whatever the totals. GF and GM share a rank, so the smaller total leads, and on
    // a tie GF comes first. With no eligible group, both picks are "None" with 0. For example, in
    // "G6:2 G5:12" G6 needs 3, so G5, whose 12 clears its minimum of 9, is primary and nothing is
    // second.
    QTest::newRow("digestive before liver") << "G6:6 G5:75"
                                            << "G6" << 6 << "G5" << 75;
    QTest::newRow("rank beats size") << "G6:3 G5:40 G8:60"
                                     << "G6" << 3 << "G5" << 40;
    QTest::newRow("a total of 1 beats 60") << "G2:60 G4:1"
                                           << "G4" << 1 << "G2" << 60;
    QTest::newRow("G6 below its minimum") << "G6:2 G5:12"
                                          << "G5" << 12 << "None" << 0;
    QTest::newRow("G3 below its minimum") << "G3:5 G1:1"
                                          << "G1" << 1 << "None" << 0;
    QTest::newRow("G5 below its minimum is never second") << "G5:8 G1:1 G2:1"
                                                          << "G1" << 1 << "G2" << 1;
    QTest::newRow("G8 at its minimum") << "G8:9 G7f:40"
                                       << "G8" << 9 << "G7f" << 40;
    QTest::newRow("cardio before adrenal") << "G4:1 G7f:40"
                                           << "G4" << 1 << "G7f" << 40;
    QTest::newRow("endocrine order") << "G7e:1 G7d:2 G7c:3 G7a:4 G7b:5"
                                     << "G7b" << 5 << "G7a" << 4;
    QTest::newRow("GF and GM: smaller total first") << "GF:4 GM:2"
                                                    << "GM" << 2 << "GF" << 4;
    QTest::newRow("GF and GM tie") << "GF:3 GM:3"
                                   << "GF" << 3 << "GM" << 3;
    QTest::newRow("only zeros") << "G6:0*9 G5:0*25"
                                << "None" << 0 << "None" << 0;
    QTest::newRow("nothing answered") << ""
                                      << "None" << 0 << "None" << 0;
}

// Besides the two picks, anyEligible must be true exactly when a primary was found, and the totals
// held in the result must equal GroupTotalsOf for the same survey.
void TestScoring::concerns() {
    QFETCH(QString, answers);
    QFETCH(QString, primary);
    QFETCH(int, primaryTotal);
    QFETCH(QString, secondary);
    QFETCH(int, secondaryTotal);
    const SurveyAnswers survey = surveyWith(answers);
    const HighGroups high = FindHighGroups(survey);
    QCOMPARE(high.primary, primary);
    QCOMPARE(high.primaryTotal, primaryTotal);
    QCOMPARE(high.secondary, secondary);
    QCOMPARE(high.secondaryTotal, secondaryTotal);
    QCOMPARE(high.anyEligible, primary != QLatin1String("None"));
    QCOMPARE(high.totals, GroupTotalsOf(survey));
}

namespace {

// One group's minimum total to count as a concern, and its rank, where the smaller number wins.
struct Priority {
    const char* group;
    int minimum;
    int rank;
};

// Kept apart from the program's table on purpose: a change to either shows here.
constexpr Priority kPriorities[] = {
    {"G6", 3, 1},   {"G5", 9, 2},  {"G8", 9, 3},  {"G3", 6, 4},  {"G4", 1, 5},
    {"G7f", 1, 6},  {"G7b", 1, 7}, {"G7a", 1, 8}, {"G7c", 1, 9}, {"G7d", 1, 10},
    {"G7e", 1, 11}, {"G1", 1, 12}, {"G2", 1, 13}, {"GF", 1, 14}, {"GM", 1, 14},
};

// Builds one "code:total" item for surveyWith, such as "G6:3".
QString totals(const QString& group, int total) {
    return group + u':' + QString::number(total);
}

} // namespace

// Each row also carries the values of the row that follows it, so neighbouring ranks get compared.
// The last row gets an empty next and zeros.
void TestScoring::minimumAndRankOfEachGroup_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("next"); // the group after it in the table; empty for the last
    QTest::addColumn<int>("nextMinimum");
    QTest::addColumn<int>("nextRank");
    const int rows = int(std::size(kPriorities));
    for (int i = 0; i < rows; ++i) {
        const Priority& p = kPriorities[i];
        const Priority* n = i + 1 < rows ? &kPriorities[i + 1] : nullptr;
        QTest::newRow(p.group) << QString::fromLatin1(p.group) << p.minimum << p.rank
                               << (n ? QString::fromLatin1(n->group) : QString()) << (n ? n->minimum : 0)
                               << (n ? n->rank : 0);
    }
}

void TestScoring::minimumAndRankOfEachGroup() {
    QFETCH(QString, group);
    QFETCH(int, minimum);
    QFETCH(int, rank);
    QFETCH(QString, next);
    QFETCH(int, nextMinimum);
    QFETCH(int, nextRank);

    const HighGroups atMinimum = FindHighGroups(surveyWith(totals(group, minimum)));
    QCOMPARE(atMinimum.primary, group);
    QCOMPARE(atMinimum.primaryTotal, minimum);
    QCOMPARE(atMinimum.secondary, QStringLiteral("None"));

    // One below the minimum. For a minimum of 1 this is a total of 0, which must not count either.
    const HighGroups below = FindHighGroups(surveyWith(totals(group, minimum - 1)));
    QCOMPARE(below.primary, QStringLiteral("None"));
    QVERIFY(!below.anyEligible);

    if (next.isEmpty())
        return;
    // The next group at its minimum and this one above it: a better rank must win over a
    // smaller total; in an equal rank the smaller total comes first.
    const int total = std::max(minimum, nextMinimum + 1);
    // The total is at least this group's minimum and above the next group's, so both are eligible
    // and this group has the larger total. For G6 (minimum 3) before G5 (minimum 9), the total is
    // 10, and G6 wins on rank 1 with 10. For GF before GM, both rank 14, the total is 2, so GM
    // leads with 1.
    const HighGroups pair = FindHighGroups(surveyWith(totals(group, total) + u' ' + totals(next, nextMinimum)));
    const bool groupFirst = rank < nextRank;
    QCOMPARE(pair.primary, groupFirst ? group : next);
    QCOMPARE(pair.secondary, groupFirst ? next : group);
    QCOMPARE(pair.primaryTotal, groupFirst ? total : nextMinimum);
}

// Every known code maps to its full name. Anything else maps to an empty string, including "None",
// the empty code and a known code in different letter case.
void TestScoring::groupTransformer_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("G1") << "G1"
                        << "Group 1 - Sympathetic Dominance";
    QTest::newRow("G2") << "G2"
                        << "Group 2 - Parasympathetic Dominance";
    QTest::newRow("G3") << "G3"
                        << "Group 3 - Sugar Handling";
    QTest::newRow("G4") << "G4"
                        << "Group 4 - Cardio-Vascular";
    QTest::newRow("G5") << "G5"
                        << "Group 5 - Biliary/Liver";
    QTest::newRow("G6") << "G6"
                        << "Group 6 - Digestive";
    QTest::newRow("G7a") << "G7a"
                         << "Group 7a - Endocrine - Hyperthyroid";
    QTest::newRow("G7b") << "G7b"
                         << "Group 7b - Endocrine - Hypothyroid";
    QTest::newRow("G7c") << "G7c"
                         << "Group 7c - Endocrine - Hyperpituitary";
    QTest::newRow("G7d") << "G7d"
                         << "Group 7d - Endocrine - Hypopituitary";
    QTest::newRow("G7e") << "G7e"
                         << "Group 7e - Endocrine - Hyperadrenal";
    QTest::newRow("G7f") << "G7f"
                         << "Group 7f - Endocrine - Hypoadrenal";
    QTest::newRow("G8") << "G8"
                        << "Group 8 - Vitamin B Deficiency";
    QTest::newRow("GF") << "GF"
                        << "Female Only";
    QTest::newRow("GM") << "GM"
                        << "Male Only";
    QTest::newRow("None") << "None"
                          << "";
    QTest::newRow("letter case counts") << "g7A"
                                        << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestScoring::groupTransformer() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(GroupTransformer(code), name);
}

// The session form writes its picks into the session. A survey that leaves nothing eligible must
// reset both picks to "None" and 0 and still store the totals. It must also show exactly the one
// message checked below and record no exit.
void TestScoring::noEligibleGroupLeavesNone() {
    TestEnv env;
    Session& s = *env.session;
    s.SurveyAnswers = surveyWith(QStringLiteral("G6:9"));
    FindHighGroups(s, s.SurveyAnswers, s);
    QCOMPARE(s.PrimaryGroup, QStringLiteral("G6"));
    QVERIFY(env.messages.entries.isEmpty());

    // Only answers below the minimums, and "0"s: the previous survey's concerns must go.
    s.SurveyAnswers = surveyWith(QStringLiteral("G5:8 G3:5 G6:0*9"));
    FindHighGroups(s, s.SurveyAnswers, s);
    QCOMPARE(s.PrimaryGroup, QStringLiteral("None"));
    QCOMPARE(s.PrimaryGroupTotal, 0);
    QCOMPARE(s.SecondaryGroup, QStringLiteral("None"));
    QCOMPARE(s.SecondaryGroupTotal, 0);
    QCOMPARE(s.GroupTotals[GroupIndex(QStringLiteral("G5"))], 8);
    QCOMPARE(s.GroupTotals[GroupIndex(QStringLiteral("G6"))], 0);
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("You must Select a record First.")});
    QVERIFY(env.exitCodes.isEmpty());
}

QTEST_GUILESS_MAIN(TestScoring)
#include "tst_scoring.moc"
