/*
 * Tests ReferralSigns in two parts. The first parses a list of warning signs keyed to survey
 * questions and finds which signs a survey's answers trigger. The second parses red-flag wordings,
 * screens the free-text complaint lines against them, and builds the message block from what was
 * found. A bad line in either list makes its parse return an empty list, with an error starting
 * "line N: ". kSigns and kFlags are small inline lists. builtIn and referralFor use the lists that
 * come with the program.
 */
#include "survey/ReferralSigns.h"
#include "survey/SurveyAnswers.h"

#include <QTest>

namespace {

const QString kSigns = QStringLiteral("# comment line\n"
                                      "\n"
                                      "76|pale or clay-coloured stools\n"
                                      "61|chest tightness on exertion|1\r\n"
                                      " 224 | a sign on the last question \n");

} // namespace

class TestReferralSigns : public QObject {
    Q_OBJECT
private slots:
    void signsAnsweredModerateOrSevere_data();
    void signsAnsweredModerateOrSevere();
    void malformedLinesAreRefused_data();
    void malformedLinesAreRefused();
    void theListIsBuiltIn();
    void complaintLinesAreScreened_data();
    void complaintLinesAreScreened();
    void theRedFlagsAreBuiltIn_data();
    void theRedFlagsAreBuiltIn();
    void malformedRedFlagsAreRefused();
};

void TestReferralSigns::signsAnsweredModerateOrSevere_data() {
    QTest::addColumn<QString>("answers"); // "question=answer ..."
    QTest::addColumn<QString>("expected");
    // Questions missing from the list never trigger a sign, even when answered 3.
    QTest::newRow("none answered") << "1=3 60=3" << QString();
    // A 0 answer is below question 61's lowest answer of 1.
    QTest::newRow("mild is not enough, nor 0") << "76=1 224=1 61=0" << QString();
    QTest::newRow("the gravest signs count from a mild answer")
        << "61=1 76=1"
        << "Please see your physician about: chest tightness on exertion";
    // Signs come out in question order, 61 before 76, whatever order the answers were set in.
    // Question 224 at 1 stays below its threshold of 2.
    QTest::newRow("moderate and severe, in question order")
        << "76=3 61=2 224=1"
        << "Please see your physician about: chest tightness on exertion; pale or clay-coloured stools";
    QTest::newRow("the last question") << "224=2"
                                       << "Please see your physician about: a sign on the last question";
}

void TestReferralSigns::signsAnsweredModerateOrSevere() {
    QFETCH(QString, answers);
    QFETCH(QString, expected);
    QString error;
    const QList<WarningSign> signs = ReferralSigns::parse(kSigns, &error);
    QCOMPARE(error, QString());
    SurveyAnswers survey;
    // Each "question=answer" pair is stored at index question minus one, and every set must
    // succeed.
    for (const QString& pair : answers.split(u' ', Qt::SkipEmptyParts))
        QVERIFY(survey.setAnswer(pair.section(u'=', 0, 0).toInt() - 1, pair.section(u'=', 1)));
    // The found signs are joined with "; " after the fixed prefix.
    QCOMPARE(ReferralSigns::blockText(ReferralSigns::found(survey, signs)), expected);
}

// Refused cases: no bar, a blank sign, a question that is not a number or lies outside 1 to 224, a
// lowest answer of 0 or one that is not a number, and a fourth field.
void TestReferralSigns::malformedLinesAreRefused_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("no bar") << "61 chest tightness";
    QTest::newRow("no sign") << "61|  ";
    QTest::newRow("no number") << "x|chest tightness";
    QTest::newRow("question 0") << "0|nothing";
    QTest::newRow("question 225") << "225|beyond the survey";
    QTest::newRow("lowest answer 0") << "61|chest tightness|0";
    QTest::newRow("lowest answer not a number") << "61|chest tightness|mild";
    QTest::newRow("a field too many") << "61|chest tightness|1|2";
}

void TestReferralSigns::malformedLinesAreRefused() {
    QFETCH(QString, line);
    QString error;
    QVERIFY(ReferralSigns::parse(kSigns + line + QStringLiteral("\n"), &error).isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("line 6: ")), qPrintable(error));
}

void TestReferralSigns::theListIsBuiltIn() {
    // With one argument, found uses this built-in list. Its first sign answered 3 must be the only
    // sign found.
    const QList<WarningSign>& signs = ReferralSigns::builtIn();
    QVERIFY(!signs.isEmpty());
    SurveyAnswers survey;
    survey.setAnswer(signs.first().question - 1, QStringLiteral("3"));
    QCOMPARE(ReferralSigns::found(survey), QStringList{signs.first().sign});
}

namespace {

// Each line is "sign|wording", and several lines may give wordings for the same sign. A leading !
// marks a sign to act on today. The "suicidal" line has no ! but still acts today, because its
// sign is marked on another line.
const QString kFlags = QStringLiteral("# comment\n"
                                      "blood in the stool|blood in stool\n"
                                      "blood in the stool|bloody stool\n"
                                      "difficulty swallowing|can't swallow\n"
                                      "!thoughts of self-harm|kill myself\n"
                                      "thoughts of self-harm|suicidal\n");

} // namespace

// Matching ignores case, plurals, filler words between the key words, apostrophes (curly, straight
// or none) and accents. Each key word must begin a word in the complaint.
void TestReferralSigns::complaintLinesAreScreened_data() {
    QTest::addColumn<QStringList>("complaints");
    QTest::addColumn<QStringList>("signs");
    QTest::addColumn<QStringList>("actToday");
    QTest::newRow("nothing") << QStringList{"tired all day", "poor sleep"} << QStringList() << QStringList();
    QTest::newRow("plural, case and filler words between")
        << QStringList{"Some BLOOD in my Stools lately"} << QStringList{"blood in the stool"} << QStringList();
    // Key words spread too far apart across the line do not match.
    QTest::newRow("too far apart is another matter")
        << QStringList{"blood test was fine, stools are loose"} << QStringList() << QStringList();
    QTest::newRow("apostrophe or none, curly or straight") << QStringList{"I cant swallow bread", "can\u2019t swallow"}
                                                           << QStringList{"difficulty swallowing"} << QStringList();
    QTest::newRow("accents do not hide a word")
        << QStringList{"Suicid\u00e1l thoughts"} << QStringList{"thoughts of self-harm"}
        << QStringList{"thoughts of self-harm"};
    QTest::newRow("any wording of an act-today sign acts today")
        << QStringList{"", "feeling suicidal"} << QStringList{"thoughts of self-harm"}
        << QStringList{"thoughts of self-harm"};
    QTest::newRow("each sign once, in the order found")
        << QStringList{"I want to kill myself", "bloody stool", "blood in stool again"}
        << QStringList{"thoughts of self-harm", "blood in the stool"} << QStringList{"thoughts of self-harm"};
    QTest::newRow("a word must start a word, not sit inside one")
        << QStringList{"reblood instool"} << QStringList() << QStringList();
}

void TestReferralSigns::complaintLinesAreScreened() {
    QFETCH(QStringList, complaints);
    QFETCH(QStringList, signs);
    QFETCH(QStringList, actToday);
    QString error;
    const QList<RedFlagWording> flags = ReferralSigns::parseRedFlags(kFlags, &error);
    QCOMPARE(error, QString());
    SurveyAnswers survey;
    for (int i = 0; i < complaints.size(); ++i)
        survey.setComplaint(i, complaints[i]);
    const Referral r = ReferralSigns::complaintFlags(survey, flags);
    QCOMPARE(r.signs, signs);
    QCOMPARE(r.actToday, actToday);
    // The block starts with the act-today sentence exactly when there is an act-today sign.
    const QString text = ReferralSigns::blockText(r.signs, r.actToday);
    QCOMPARE(text.startsWith(QStringLiteral("Act today: the patient's own words mention ") +
                             actToday.join(QStringLiteral("; "))),
             !actToday.isEmpty());
}

// referralFor screens complaints against the built-in wordings; each row puts its text in
// complaint slot 2 only.
void TestReferralSigns::theRedFlagsAreBuiltIn_data() {
    // Patients' own spellings of each red flag the survey never asks about.
    QTest::addColumn<QString>("complaint");
    QTest::addColumn<QString>("sign");
    QTest::newRow("blood in stool") << "noticed blood in my stool"
                                    << "blood in the stool";
    QTest::newRow("rectal bleeding") << "Rectal bleeding"
                                     << "blood in the stool";
    QTest::newRow("black stools") << "black, tarry stools"
                                  << "black stools";
    QTest::newRow("swallowing") << "trouble swallowing food"
                                << "difficulty swallowing";
    QTest::newRow("food sticks") << "food gets stuck in my throat"
                                 << "difficulty swallowing";
    QTest::newRow("fainting") << "fainted twice last week"
                              << "fainting";
    QTest::newRow("passing out") << "keeps passing out"
                                 << "fainting";
    QTest::newRow("blood in urine") << "blood in urine"
                                    << "blood in the urine";
    QTest::newRow("haematuria") << "haematuria"
                                << "blood in the urine";
    QTest::newRow("breast lump") << "found a lump in my left breast"
                                 << "a breast lump";
    QTest::newRow("after menopause") << "some bleeding after menopause"
                                     << "bleeding after the menopause";
    QTest::newRow("self-harm") << "thinking about self-harm"
                               << "thoughts of self-harm";
    QTest::newRow("ending life") << "want to end my life"
                                 << "thoughts of self-harm";
}

void TestReferralSigns::theRedFlagsAreBuiltIn() {
    QFETCH(QString, complaint);
    QFETCH(QString, sign);
    SurveyAnswers survey;
    survey.setComplaint(2, complaint);
    const Referral r = ReferralSigns::referralFor(survey);
    QCOMPARE(r.signs, QStringList{sign});
    // Of these signs, only thoughts of self-harm is to be acted on today.
    QCOMPARE(r.actToday, sign == QLatin1String("thoughts of self-harm") ? QStringList{sign} : QStringList());
}

void TestReferralSigns::malformedRedFlagsAreRefused() {
    QString error;
    QVERIFY(ReferralSigns::parseRedFlags(kFlags + QStringLiteral("no wording here\n"), &error).isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("line 7: ")), qPrintable(error));
    // A line with an empty sign is refused.
    QVERIFY(ReferralSigns::parseRedFlags(QStringLiteral("|blood\n"), &error).isEmpty());
    // A wording made only of spaces and punctuation has no word to match and is refused.
    QVERIFY(ReferralSigns::parseRedFlags(QStringLiteral("sign| ,. \n"), &error).isEmpty());
}

QTEST_MAIN(TestReferralSigns)
#include "tst_referralsigns.moc"
