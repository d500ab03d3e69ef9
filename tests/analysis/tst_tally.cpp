/*
 * Tests the tally that turns survey answers into product rows. A Catalogue holds product
 * snapshots, each with a primary (AnswerLink) and a secondary (AnswerLinkS) pipe list of question
 * numbers. TallyPass and the TotalSurvey functions sum the answers on linked questions within the
 * concern groups into rows, FindDupes drops repeated products, and OpenTallyQuery filters by kind,
 * diet and product line. The pure forms are tested on catalogues built here, and the session forms
 * against a test database, including when a cached catalogue must be read again.
 */
#include "analysis/Analysis.h"
#include "analysis/Catalogue.h"
#include "analysis/Tally.h"
#include "support/TestEnv.h"
#include "survey/SurveyAnswers.h"
#include "survey/SurveyStore.h"

#include <QTest>

class TestTally : public QObject {
    Q_OBJECT
private slots:
    void linkedQuestions_data();
    void linkedQuestions();
    void onePass_data();
    void onePass();
    void workedExample();
    void rowOrderAcrossBlocks();
    void findDupesComparesNamesAsTheDatabase();
    void openTallyQuery_data();
    void openTallyQuery();
    void snapshotsReadEveryColumn();
    void sessionRunLeavesTheDatabaseAlone();
    void catalogueReadFailureIsReported();
    void catalogueIsKeptUntilItChanges_data();
    void catalogueIsKeptUntilItChanges();
    void rolledBackChangeIsNotKept();
};

namespace {

// One product for catalogueOf. Links left out stay empty, and diet and line default to 0.
struct Listing {
    const char* name;
    const char* link;
    const char* linkS = "";
    int vegetarian = 0;
    int supType = 0;
};

// Products get VitID 1, 2 and so on in list order, so catalogue order is the order written here.
Catalogue catalogueOf(std::initializer_list<Listing> listings) {
    std::vector<CatalogueProduct> products;
    for (const Listing& l : listings) {
        CatalogueProduct p;
        p.VitID = int(products.size()) + 1;
        p.Vit = QString::fromLatin1(l.name);
        p.AnswerLink = QString::fromLatin1(l.link);
        p.AnswerLinkS = QString::fromLatin1(l.linkS);
        p.Vegetarian = l.vegetarian;
        p.SupType = l.supType;
        products.push_back(p);
    }
    return Catalogue(std::move(products));
}

// "q98=3 q75=2"
SurveyAnswers answers(const QString& text) {
    SurveyAnswers survey;
    for (const QString& item : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.mid(1).split(u'=');
        survey.setAnswer(parts[0].toInt() - 1, parts[1]);
    }
    return survey;
}

// "Name:TmpCount:TmpCountS" per row, in order.
QStringList describe(const TallyRows& rows) {
    QStringList out;
    for (const TallyRow& row : rows)
        out << QStringLiteral("%1:%2:%3").arg(row->Vit).arg(row.TmpCount).arg(row.TmpCountS);
    return out;
}

// Every column of a product, nulls shown as "~".
QString columns(const CatalogueProduct& p) {
    const auto text = [](const QString& t) { return t.isNull() ? QStringLiteral("~") : t; };
    const auto number = [](const std::optional<int>& n) { return n ? QString::number(*n) : QStringLiteral("~"); };
    return QStringList{QString::number(p.VitID),
                       text(p.Vit),
                       text(p.VitDesc),
                       text(p.AnswerLink),
                       text(p.AnswerLinkS),
                       number(p.VitsperDay),
                       number(p.NumberperDay),
                       text(p.VitSugestions),
                       text(p.TabSheetName),
                       number(p.Alert),
                       text(p.AlertText),
                       number(p.Vegetarian),
                       number(p.SupType),
                       text(p.SupBotQuans),
                       text(p.DefBotQuan),
                       text(p.CRGInfo),
                       text(p.UA),
                       text(p.BF),
                       text(p.TenAM),
                       text(p.Lunch),
                       text(p.ThreePM),
                       text(p.Supper),
                       text(p.SevenPM),
                       text(p.BS)}
        .join(u',');
}

// A whole analysis of a new survey on the session; returns the catalogue it used.
std::shared_ptr<const Catalogue> analyse(Session& s) {
    // ResetSurveyState comes first so that each call starts from a fresh survey. The steps then
    // run in the order the tally needs, with FindHighGroups setting the concerns that the totals
    // read. The returned pointer lets callers tell by identity whether the catalogue was read
    // again.
    s.ResetSurveyState();
    // G1 total 6 (questions 1 to 3), GM total 3 (questions 223 and 224).
    s.SurveyAnswers = answers(QStringLiteral("q1=3 q2=1 q3=2 q223=1 q224=2"));
    FindHighGroups(s, s.SurveyAnswers, s);
    TotalSurvey(s, s.db, s.SurveyAnswers, s);
    TotalSurveySecondary(s, s.db, s.SurveyAnswers, s);
    FindDupes(s);
    return s.TallyCatalogue;
}

// The four rows analyse gives on the small test catalogue. kDeltaLinksQuestion1 relinks Delta Root
// to question 1, which is answered 3, so its row then reads 3.
const QStringList kSmallCatalogueRows{"Alpha Complex:6:0", "Beta Enzyme:3:0", "Gamma Herb:3:0", "Delta Root:2:0"};
const char* const kDeltaLinksQuestion1 = "UPDATE Vitamins SET AnswerLink = '|1|' WHERE Vit = 'Delta Root'";

} // namespace

// Only entries with a bar on both sides count. Each must be a plain decimal number from 1 to 224,
// with no leading zero or space. Repeats are kept once and empty entries are skipped. For example,
// "1|2|" yields only 2, because 1 has no bar before it.
void TestTally::linkedQuestions_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<int>>("questions");
    QTest::newRow("two") << "|21|25|" << QList<int>{21, 25};
    QTest::newRow("one alone") << "|1|" << QList<int>{1};
    QTest::newRow("11 and 21 are not 1") << "|11|21|" << QList<int>{11, 21};
    QTest::newRow("last question") << "|224|" << QList<int>{224};
    QTest::newRow("listed twice") << "|5|5|" << QList<int>{5};
    QTest::newRow("leading zero") << "|01|" << QList<int>{};
    QTest::newRow("no leading bar") << "1|2|" << QList<int>{2};
    QTest::newRow("no closing bar") << "|1|2" << QList<int>{1};
    QTest::newRow("empty entry") << "|3||4|" << QList<int>{3, 4};
    QTest::newRow("space") << "| 4|" << QList<int>{};
    QTest::newRow("out of range") << "|0|225|1000|" << QList<int>{};
    QTest::newRow("empty") << "" << QList<int>{};
}

void TestTally::linkedQuestions() {
    QFETCH(QString, list);
    QFETCH(QList<int>, questions);
    const std::vector<int> got = LinkedQuestions(list);
    QCOMPARE(QList<int>(got.begin(), got.end()), questions);
}

void TestTally::onePass_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("answered");
    QTest::addColumn<int>("count"); // 0: no row
    // A count of 0 means no row is expected. A question counts only when it is linked, lies inside
    // the given group and has a non-zero answer. "None" or an empty group tallies nothing, and a
    // question listed twice adds its answer once.
    QTest::newRow("sum of values") << "|21|25|"
                                   << "G2"
                                   << "q21=2 q25=3" << 5;
    QTest::newRow("3 and 1 count 4") << "|21|22|"
                                     << "G2"
                                     << "q21=3 q22=1" << 4;
    QTest::newRow("1 is not 11") << "|1|"
                                 << "G1"
                                 << "q11=3" << 0;
    QTest::newRow("1 is not 21") << "|1|"
                                 << "G2"
                                 << "q21=3" << 0;
    QTest::newRow("only zeros") << "|1|2|"
                                << "G1"
                                << "q1=0 q2=0" << 0;
    QTest::newRow("zero among values") << "|1|2|"
                                       << "G1"
                                       << "q1=0 q2=2" << 2;
    QTest::newRow("outside the group") << "|21|"
                                       << "G1"
                                       << "q21=3" << 0;
    QTest::newRow("unanswered") << "|3|"
                                << "G1"
                                << "q4=3" << 0;
    QTest::newRow("first of GM") << "|213|"
                                 << "GM"
                                 << "q213=1" << 1;
    QTest::newRow("224 counts in GM") << "|223|224|"
                                      << "GM"
                                      << "q223=1 q224=2" << 3;
    QTest::newRow("last of GF") << "|212|"
                                << "GF"
                                << "q212=3" << 3;
    QTest::newRow("None tallies nothing") << "|1|"
                                          << "None"
                                          << "q1=3" << 0;
    QTest::newRow("no concern yet") << "|1|"
                                    << ""
                                    << "q1=3" << 0;
    QTest::newRow("listed twice counts once") << "|5|5|"
                                              << "G1"
                                              << "q5=3" << 3;
}

void TestTally::onePass() {
    QFETCH(QString, list);
    QFETCH(QString, group);
    QFETCH(QString, answered);
    QFETCH(int, count);
    const QByteArray l = list.toLatin1();
    // The same list as primary link of one product and as secondary link of another.
    const Catalogue catalogue =
        catalogueOf({{"Other", "|100|", "|100|"}, {"P", l.constData()}, {"S", "", l.constData()}});
    const SurveyAnswers survey = answers(answered);
    const QStringList none;
    // The primary pass must find only P, with the count in TmpCount, and the secondary pass only
    // S, with the count in TmpCountS. Other is linked only to question 100, which is unanswered,
    // so it never shows.
    QCOMPARE(describe(TallyPass(survey, catalogue, group, TallyLink::Primary)),
             count ? QStringList{QStringLiteral("P:%1:0").arg(count)} : none);
    QCOMPARE(describe(TallyPass(survey, catalogue, group, TallyLink::Secondary)),
             count ? QStringList{QStringLiteral("S:0:%1").arg(count)} : none);
}

void TestTally::workedExample() {
    const Catalogue catalogue = catalogueOf({{"A", "|75|98|"}, {"B", "", "|99|"}});
    const SurveyAnswers survey = answers(QStringLiteral("q98=3 q75=2 q99=1"));
    // The concerns as given (the answers alone would leave G5 below its minimum).
    TallyRows rows = TotalSurvey(survey, catalogue, QStringLiteral("G6"), QStringLiteral("G5"));
    // TotalSurvey runs the primary-link pass for the primary group G6, then for the secondary
    // group G5. A gets 3 from question 98 and then 2 from question 75, as two separate rows. The
    // secondary-link pass adds B with 1 from question 99. FindDupes keeps each product's first
    // row, so A:2:0 goes.
    QCOMPARE(describe(rows), (QStringList{"A:3:0", "A:2:0"}));
    rows += TotalSurveySecondary(survey, catalogue, QStringLiteral("G6"), QStringLiteral("G5"));
    QCOMPARE(describe(rows), (QStringList{"A:3:0", "A:2:0", "B:0:1"}));
    FindDupes(rows);
    QCOMPARE(describe(rows), (QStringList{"A:3:0", "B:0:1"}));
    // Prime returns A's primary row and Sec returns B's secondary row.
    QCOMPARE(describe(OpenTallyQuery(rows, QStringLiteral("Prime"), 0, 0)), QStringList{"A:3:0"});
    QCOMPARE(describe(OpenTallyQuery(rows, QStringLiteral("Sec"), 0, 0)), QStringList{"B:0:1"});
}

void TestTally::rowOrderAcrossBlocks() {
    const Catalogue catalogue = catalogueOf({
        {"P1", "|98|", "|75|"},
        {"P2", "|99|", "|98|99|"},
        {"P3", "|75|98|"},
        {"P4", "|75|", "|99|"},
        {"P5", "|99|"},
        {"P6", "", "|98|"},
    });
    const SurveyAnswers survey = answers(QStringLiteral("q98=1 q99=3 q75=2"));
    TallyRows rows = TotalSurvey(survey, catalogue, QStringLiteral("G6"), QStringLiteral("G5"));
    rows += TotalSurveySecondary(survey, catalogue, QStringLiteral("G6"), QStringLiteral("G5"));
    // Primary links of G6, of G5; secondary links of G6, of G5. Highest first, ties in catalogue order.
    QCOMPARE(describe(rows), (QStringList{"P2:3:0", "P5:3:0", "P1:1:0", "P3:1:0", //
                                          "P3:2:0", "P4:2:0",                     //
                                          "P2:0:4", "P4:0:3", "P6:0:1",           //
                                          "P1:0:2"}));
    // Trace: the G6 primary pass gives P2 and P5 3 each (question 99), then P1 and P3 1 each
    // (question 98). The G5 primary pass gives P3 and P4 2 each. The G6 secondary pass gives P2
    // 1+3=4, P4 3 and P6 1, and the G5 secondary pass gives P1 2. FindDupes keeps each name's
    // first row, so it drops P3:2:0, P2:0:4, P4:0:3 and P1:0:2 and keeps P4:2:0 and P6:0:1.
    FindDupes(rows);
    QCOMPARE(describe(rows), (QStringList{"P2:3:0", "P5:3:0", "P1:1:0", "P3:1:0", "P4:2:0", "P6:0:1"}));
}

void TestTally::findDupesComparesNamesAsTheDatabase() {
    const auto row = [](const char* name, int count, int countS) {
        auto p = std::make_shared<CatalogueProduct>();
        p->Vit = name ? QString::fromLatin1(name) : QString();
        return TallyRow{p, count, countS};
    };
    TallyRows rows{row("Zinc", 3, 0), row(nullptr, 2, 0), row("ZINC", 5, 0),
                   row("Iron", 1, 0), row(nullptr, 0, 1), row("zinc", 0, 4)};
    // Names match regardless of letter case, so ZINC and zinc count as repeats of Zinc. Rows with
    // a null name never count as duplicates of each other, so both stay.
    FindDupes(rows);
    QCOMPARE(describe(rows), (QStringList{"Zinc:3:0", ":2:0", "Iron:1:0", ":0:1"}));
}

void TestTally::openTallyQuery_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("vegetarian");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QStringList>("expected");
    // VC: vegetarian Corvane, VP: vegetarian Phytora, NC, NP: not vegetarian, NX: no line set.
    QTest::newRow("Prime, all") << "Prime" << 0 << 0 << QStringList{"VC:1:0", "VP:2:0", "NC:3:0", "NP:4:0", "NX:5:0"};
    QTest::newRow("Prime, Corvane") << "Prime" << 0 << 1 << QStringList{"VC:1:0", "NC:3:0"};
    QTest::newRow("Prime, Phytora") << "Prime" << 0 << 2 << QStringList{"VP:2:0", "NP:4:0"};
    QTest::newRow("Prime, vegetarian") << "Prime" << 1 << 0 << QStringList{"VC:1:0", "VP:2:0"};
    QTest::newRow("Prime, vegetarian Corvane") << "Prime" << 1 << 1 << QStringList{"VC:1:0"};
    QTest::newRow("Prime, vegetarian Phytora") << "Prime" << 1 << 2 << QStringList{"VP:2:0"};
    QTest::newRow("Sec, all") << "Sec" << 0 << 0 << QStringList{"NP:0:6", "VC:0:7", "VP:0:8", "NC:0:9"};
    QTest::newRow("Sec, Corvane") << "Sec" << 0 << 1 << QStringList{"VC:0:7", "NC:0:9"};
    QTest::newRow("Sec, Phytora") << "Sec" << 0 << 2 << QStringList{"NP:0:6", "VP:0:8"};
    QTest::newRow("Sec, vegetarian") << "Sec" << 1 << 0 << QStringList{"VC:0:7", "VP:0:8"};
    QTest::newRow("Sec, vegetarian Corvane") << "Sec" << 1 << 1 << QStringList{"VC:0:7"};
    QTest::newRow("Sec, vegetarian Phytora") << "Sec" << 1 << 2 << QStringList{"VP:0:8"};
    QTest::newRow("kind in lower case") << "prime" << 0 << 0 << QStringList{};
    QTest::newRow("other diet value") << "Prime" << 2 << 0 << QStringList{};
    QTest::newRow("other product value") << "Sec" << 0 << 3 << QStringList{};
}

void TestTally::openTallyQuery() {
    QFETCH(QString, kind);
    QFETCH(int, vegetarian);
    QFETCH(int, selection);
    QFETCH(QStringList, expected);
    const auto product = [](const char* name, int veg, int type) {
        auto p = std::make_shared<CatalogueProduct>();
        p->Vit = QString::fromLatin1(name);
        p->Vegetarian = veg;
        // A negative type leaves SupType unset, as for NX.
        if (type >= 0)
            p->SupType = type;
        return p;
    };
    const auto vc = product("VC", 1, 0), vp = product("VP", 1, 1), nc = product("NC", 0, 0), np = product("NP", 0, 1),
               nx = product("NX", 0, -1);
    // The five rows with a TmpCount come first and the four with a TmpCountS follow in a different
    // product order, so the Sec cases show that the input order is kept.
    const TallyRows rows{{vc, 1, 0}, {vp, 2, 0}, {nc, 3, 0}, {np, 4, 0}, {nx, 5, 0},
                         {np, 0, 6}, {vc, 0, 7}, {vp, 0, 8}, {nc, 0, 9}};
    QCOMPARE(describe(OpenTallyQuery(rows, kind, vegetarian, selection)), expected);
}

void TestTally::snapshotsReadEveryColumn() {
    TestEnv env;
    // The small catalogue has four products. A bare row with only a name and a primary link makes
    // five, so its unset columns show as "~".
    env.loadSmallCatalogue();
    env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit, AnswerLink) VALUES ('Bare', '|98|')"));
    const auto full = Catalogue::load(env.db);
    QCOMPARE(full->size(), 5);
    QCOMPARE(columns(full->at(1)), QStringLiteral("2,Beta Enzyme,Beta Enzyme description,|1|11|21|,|2|,2,2,"
                                                  "Take 2 supplement(s) 2 times per day.,Beta Enzyme.pdf,1,"
                                                  "A clinical note.,0,0,|60|,60,Reference,0,2,0,2,0,0,0,0"));
    QCOMPARE(columns(full->at(4)), QStringLiteral("5,Bare,~,|98|,~,~,~,~,~,~,~,~,~,~,~,~,~,~,~,~,~,~,~,~"));

    // Question 1 reaches Alpha and Beta (AnswerLink) and Gamma (AnswerLinkS), nothing else.
    const SurveyAnswers survey = answers(QStringLiteral("q1=3 q98=2"));
    const QStringList concerns{QStringLiteral("G1"), QStringLiteral("None")};
    std::shared_ptr<const Catalogue> partial;
    env.db.transaction([&] { partial = Catalogue::loadFor(env.db, survey, concerns); }); // a caller's transaction
    // loadFor reads full columns only for the products the survey and concerns can reach, and
    // leaves the rest with a null name. Their links are still known, as primaryLinks(98) pointing
    // at the fifth product shows. covers tells whether a snapshot serves other concerns: this
    // partial one does not serve G6, while the full load does.
    QCOMPARE(partial->size(), 5);
    for (int i : {0, 1, 2})
        QCOMPARE(columns(partial->at(i)), columns(full->at(i)));
    QVERIFY(partial->at(3).Vit.isNull());
    QVERIFY(partial->at(4).Vit.isNull());
    QCOMPARE(QList<int>(partial->primaryLinks(98).begin(), partial->primaryLinks(98).end()), QList<int>{4});
    QVERIFY(partial->covers(survey, concerns));
    QVERIFY(!partial->covers(survey, {QStringLiteral("G6")}));
    QVERIFY(full->covers(survey, {QStringLiteral("G6")}));
    // A loadFor outside any transaction reads the same row as the full load.
    QCOMPARE(columns(Catalogue::loadFor(env.db, survey, concerns)->at(2)), columns(full->at(2)));
}

void TestTally::sessionRunLeavesTheDatabaseAlone() {
    TestEnv env;
    env.loadSmallCatalogue();
    Session& s = *env.session;
    // G1 total 6 (questions 1 to 3), GM total 3 (questions 223 and 224).
    s.SurveyAnswers = answers(QStringLiteral("q1=3 q2=1 q3=2 q223=1 q224=2"));
    s.CurrentPatientVegetarian = 1;
    s.ProductSelection = 0;
    // One analysis as the session does it, cleared first so that the second run starts from
    // nothing.
    const auto run = [&] {
        s.clearTally();
        Clean_Tables(s, s.db, true, true, true, false);
        FindHighGroups(s, s.SurveyAnswers, s);
        TotalSurvey(s, s.db, s.SurveyAnswers, s);
        TotalSurveySecondary(s, s.db, s.SurveyAnswers, s);
        FindDupes(s);
    };
    run();
    QCOMPARE(s.PrimaryGroup, QStringLiteral("G1"));
    QCOMPARE(s.SecondaryGroup, QStringLiteral("GM"));
    QCOMPARE(describe(s.SurveyTmp),
             (QStringList{"Alpha Complex:6:0", "Beta Enzyme:3:0", "Gamma Herb:3:0", "Delta Root:2:0"}));
    // With vegetarian 1 and selection 0, only Alpha Complex and Gamma Herb remain. No row has a
    // secondary count, so Sec is empty.
    QCOMPARE(describe(OpenTallyQuery(s, QStringLiteral("Prime"), s.CurrentPatientVegetarian, s.ProductSelection)),
             (QStringList{"Alpha Complex:6:0", "Gamma Herb:3:0"}));
    QVERIFY(OpenTallyQuery(s, QStringLiteral("Sec"), s.CurrentPatientVegetarian, s.ProductSelection).isEmpty());
    // A row carries the catalogue's columns.
    const CatalogueProduct& beta = *s.SurveyTmp[1].product;
    QCOMPARE(beta.VitsperDay.value_or(-1), 2);
    QCOMPARE(beta.SupBotQuans, QStringLiteral("|60|"));
    QCOMPARE(beta.AlertText, QStringLiteral("A clinical note."));
    QCOMPARE(beta.TabSheetName, QStringLiteral("Beta Enzyme.pdf"));

    const auto scalar = [&](const char* sql) { return env.db.scalar(QString::fromLatin1(sql)).toInt(); };
    // The results live only in memory: no product keeps a work count in the table, and the three
    // work tables stay empty.
    QCOMPARE(scalar("SELECT count(*) FROM Vitamins WHERE TmpCount <> 0 OR TmpCountS <> 0"), 0);
    QCOMPARE(scalar("SELECT count(*) FROM Groups") + scalar("SELECT count(*) FROM _grouptmp") +
                 scalar("SELECT count(*) FROM _surveytmp"),
             0);

    // The next run sees an edited catalogue.
    env.db.exec(QStringLiteral("UPDATE Vitamins SET AnswerLink = '|1|', Vegetarian = 1 WHERE Vit = 'Delta Root'"));
    // Delta Root is now linked to question 1, which is answered 3, and is vegetarian, so it joins
    // the Prime list with 3.
    run();
    QCOMPARE(describe(OpenTallyQuery(s, QStringLiteral("Prime"), s.CurrentPatientVegetarian, s.ProductSelection)),
             (QStringList{"Alpha Complex:6:0", "Gamma Herb:3:0", "Delta Root:3:0"}));
    QVERIFY(env.messages.entries.isEmpty());
}

void TestTally::catalogueReadFailureIsReported() {
    TestEnv env;
    Session& s = *env.session;
    s.SurveyAnswers = answers(QStringLiteral("q1=3"));
    FindHighGroups(s, s.SurveyAnswers, s);
    // Renaming the table makes the catalogue read inside TotalSurvey fail. That must end the
    // program, seen here as ProgramEnded, record one exit code, name ProgCode and TotalSurvey in
    // the message, and leave no rows.
    env.db.exec(QStringLiteral("ALTER TABLE Vitamins RENAME TO VitaminsGone"));
    try {
        TotalSurvey(s, s.db, s.SurveyAnswers, s);
        QFAIL("the failure did not end the program");
    } catch (const ProgramEnded&) {
    }
    QCOMPARE(env.exitCodes.size(), 1);
    const QString shown = env.messages.lastText();
    QVERIFY2(shown.contains(QLatin1String("Form: ProgCode")) &&
                 shown.contains(QLatin1String("Called From: TotalSurvey")),
             qPrintable(shown));
    QVERIFY(s.SurveyTmp.isEmpty());
}

void TestTally::catalogueIsKeptUntilItChanges_data() {
    QTest::addColumn<bool>("otherConnection");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<bool>("reread");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("keptAfterwards"); // a third run with no write uses the second run's catalogue
    const QStringList deltaOnQuestion1{"Alpha Complex:6:0", "Beta Enzyme:3:0", "Gamma Herb:3:0", "Delta Root:3:0"};
    const QString workCounts = QStringLiteral("UPDATE Vitamins SET TmpCount = 7, TmpCountS = 1");
    // reread means the second analysis must load a new catalogue. keptAfterwards means a third
    // analysis, with no write in between, must reuse the second one's catalogue. Writes to the
    // TmpCount work columns leave the catalogue kept, while a link edit or a delete, from this
    // connection or another, forces a fresh read.
    QTest::newRow("no write") << false << QStringList{} << false << kSmallCatalogueRows << true;
    QTest::newRow("work counts") << false << QStringList{workCounts} << false << kSmallCatalogueRows << true;
    QTest::newRow("work counts, other connection")
        << true << QStringList{workCounts} << false << kSmallCatalogueRows << true;
    QTest::newRow("link") << false << QStringList{kDeltaLinksQuestion1} << true << deltaOnQuestion1 << true;
    QTest::newRow("link, other connection")
        << true << QStringList{kDeltaLinksQuestion1} << true << deltaOnQuestion1 << true;
    QTest::newRow("product deleted, other connection")
        << true << QStringList{"DELETE FROM Vitamins WHERE Vit = 'Beta Enzyme'"} << true
        << QStringList{"Alpha Complex:6:0", "Gamma Herb:3:0", "Delta Root:2:0"} << true;
    // Without the row that holds the stamp a change cannot be told, so every run reads.
    QTest::newRow("no ProgInfo row") << false << QStringList{"DELETE FROM ProgInfo", kDeltaLinksQuestion1} << true
                                     << deltaOnQuestion1 << false;
}

void TestTally::catalogueIsKeptUntilItChanges() {
    QFETCH(bool, otherConnection);
    QFETCH(QStringList, writes);
    QFETCH(bool, reread);
    QFETCH(QStringList, rows);
    QFETCH(bool, keptAfterwards);
    TestEnv env;
    env.loadSmallCatalogue();
    Session& s = *env.session;
    const auto first = analyse(s);
    QCOMPARE(describe(s.SurveyTmp), kSmallCatalogueRows);

    Database other;
    // other stays closed unless the row asks for a second connection; the writes then go through
    // it.
    if (otherConnection)
        env.openSecond(other);
    for (const QString& sql : writes)
        (otherConnection ? other : env.db).exec(sql);
    const auto second = analyse(s);
    // Compared by pointer: the same catalogue object means it was kept.
    QCOMPARE(second != first, reread);
    QCOMPARE(describe(s.SurveyTmp), rows);
    QCOMPARE(analyse(s) == second, keptAfterwards);
    QCOMPARE(describe(s.SurveyTmp), rows);
    QVERIFY(env.messages.entries.isEmpty());
}

void TestTally::rolledBackChangeIsNotKept() {
    TestEnv env;
    env.loadSmallCatalogue();
    Session& s = *env.session;
    analyse(s);
    // An analysis inside a write that is then undone keeps a catalogue the file never had.
    env.db.begin();
    env.db.exec(QString::fromLatin1(kDeltaLinksQuestion1));
    // While the transaction is open this connection sees Delta linked to question 1, so the
    // catalogue read now has Delta with 3.
    analyse(s);
    QCOMPARE(describe(s.SurveyTmp).last(), QStringLiteral("Delta Root:3:0"));
    env.db.rollback();
    // One write again, as inside the transaction: a stamp that counted writes would match.
    env.db.exec(QStringLiteral("UPDATE Vitamins SET Vit = 'Delta Rooted' WHERE Vit = 'Delta Root'"));
    // After the rollback Delta's original link is back, so the renamed row must count 2. Keeping
    // the catalogue read inside the undone transaction would show the old name with 3.
    analyse(s);
    QCOMPARE(describe(s.SurveyTmp),
             (QStringList{"Alpha Complex:6:0", "Beta Enzyme:3:0", "Gamma Herb:3:0", "Delta Rooted:2:0"}));
}

QTEST_GUILESS_MAIN(TestTally)
#include "tst_tally.moc"
