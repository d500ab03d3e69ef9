#include "survey/ReferralSigns.h"
#include "survey/SurveyAnswers.h"

#include <QTest>

namespace {

const QString kSigns = QStringLiteral("# comment line\n"
                                      "\n"
                                      "76|pale or clay-coloured stools\n"
                                      "61|chest tightness on exertion\r\n"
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
};

void TestReferralSigns::signsAnsweredModerateOrSevere_data() {
    QTest::addColumn<QString>("answers"); // "question=answer ..."
    QTest::addColumn<QString>("expected");
    QTest::newRow("none answered") << "1=3 60=3" << QString();
    QTest::newRow("mild is not enough, nor 0") << "61=1 76=0" << QString();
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
    for (const QString& pair : answers.split(u' ', Qt::SkipEmptyParts))
        QVERIFY(survey.setAnswer(pair.section(u'=', 0, 0).toInt() - 1, pair.section(u'=', 1)));
    QCOMPARE(ReferralSigns::blockText(ReferralSigns::found(survey, signs)), expected);
}

void TestReferralSigns::malformedLinesAreRefused_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("no bar") << "61 chest tightness";
    QTest::newRow("no sign") << "61|  ";
    QTest::newRow("no number") << "x|chest tightness";
    QTest::newRow("question 0") << "0|nothing";
    QTest::newRow("question 225") << "225|beyond the survey";
}

void TestReferralSigns::malformedLinesAreRefused() {
    QFETCH(QString, line);
    QString error;
    QVERIFY(ReferralSigns::parse(kSigns + line + QStringLiteral("\n"), &error).isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("line 6: ")), qPrintable(error));
}

void TestReferralSigns::theListIsBuiltIn() {
    const QList<WarningSign>& signs = ReferralSigns::builtIn();
    QVERIFY(!signs.isEmpty());
    SurveyAnswers survey;
    survey.setAnswer(signs.first().question - 1, QStringLiteral("3"));
    QCOMPARE(ReferralSigns::found(survey), QStringList{signs.first().sign});
}

QTEST_MAIN(TestReferralSigns)
#include "tst_referralsigns.moc"
