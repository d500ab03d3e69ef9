/*
 * Checks DoseCheck, which adds up each nutrient's daily amount over the products of a schedule,
 * compares the sums with upper limits, and words the warnings, the removal hints and the
 * zinc-without-copper note. Some cases build products from compact text through products(). Others
 * seed a temporary database with zincCatalogue and stored ScheduleRecord rows, so that
 * CheckSchedule and the scheduler form can see the patient's other current supplements, with a
 * fixed "now" and message answers queued in advance. The last two cases use DeliveredCatalogue, a
 * copy of the shipped catalogue database. They repeat the results screen's choice of products for
 * survey pairs and check the limits and the sex-specific rules across all of them.
 */
#include "analysis/Catalogue.h"
#include "analysis/GroupScoring.h"
#include "analysis/Tally.h"
#include "supplements/DoseCheck.h"
#include "supplements/ScheduleStore.h"
#include "supplements/TabSheets.h"
#include "supplements/frmSupScheduler2.h"
#include "support/PatientFixture.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Refill dates in the stored rows are set relative to this instant, and the same instant is passed
// as "now", so whether a row has run out does not depend on the real clock.
const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 15));

// Warnings are listed in the order of this list, which is why the magnesium excess is reported
// after the zinc one.
const QList<NutrientLimitRow> kLimits = {
    {QStringLiteral("zinc_mg"), QStringLiteral("Zinc"), QStringLiteral("mg"), 40},
    {QStringLiteral("vitamin_d_ug"), QStringLiteral("Vitamin D"), QStringLiteral("µg"), 100},
    {QStringLiteral("magnesium_mg"), QStringLiteral("Magnesium"), QStringLiteral("mg"), 350},
};

// "Name|units a day|code=amount,code=amount;..." -> the products of a schedule.
QList<DoseProduct> products(const QString& text) {
    // Each item must carry two pipes, because parts[2] is read without checking; a product with no
    // amounts, such as "Plain Herb|4|", keeps the final empty part.
    QList<DoseProduct> out;
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u'|');
        // A units-a-day value that cannot be read as a number becomes 0.
        DoseProduct p{parts[0], parts[1].toDouble(), {}};
        for (const QString& amount : parts[2].split(u',', Qt::SkipEmptyParts))
            p.perUnit.insert(amount.section(u'=', 0, 0), amount.section(u'=', 1).toDouble());
        out << p;
    }
    return out;
}

// Lets the scheduler run without a window: show does nothing and print reports no result.
class NoTabSheets : public TabSheetOutput {
public:
    void show(const QString&, QWidget*) override {}
    std::optional<QString> print(const QStringList&, bool, QWidget*) override { return std::nullopt; }
};

// A catalogue of zinc products with their amounts, and the zinc limit.
void zincCatalogue(TestEnv& env) {
    // Holds milligrams of zinc per unit; Plain Herb, with 0, gets no VitNutrient row at all.
    const struct {
        const char* name;
        double zinc;
    } rows[] = {{"Zinc One", 30}, {"Zinc Two", 30}, {"Zinc Three", 30}, {"Thyroid Complex", 10}, {"Plain Herb", 0}};
    for (const auto& r : rows) {
        // The nutrient insert below needs the id of this Vitamins row, so it must run before the
        // next product is inserted.
        const QSqlQuery q =
            env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES (?)"), {QString::fromLatin1(r.name)});
        if (r.zinc > 0)
            env.db.exec(QStringLiteral("INSERT INTO VitNutrient (VitID, Nutrient, Amount) VALUES (?, 'zinc_mg', ?)"),
                        {env.db.lastInsertId(q), r.zinc});
    }
    // Only zinc gets a limit (40 mg), so the zinc sums are the only ones checked in the
    // database-backed cases.
    env.db.exec(QStringLiteral("INSERT INTO NutrientLimit VALUES ('zinc_mg', 'Zinc', 'mg', 40)"));
}

// Leaves SurID and expdate at their defaults; theWholeCurrentScheduleCounts treats a row with no
// SurID as a wizard row.
ScheduleRecord row(int patient, const QString& name, int pills, int doses) {
    ScheduleRecord r;
    r.PatID = patient;
    r.Supplement = name;
    r.Numperday = pills;
    r.Timesperday = doses;
    return r;
}

// 3 × 30 = 90 mg; leaving out any one product still leaves 60 mg, which is above 40, so no single
// removal is named.
const QString kStackedZinc = QStringLiteral("Zinc: 90 mg a day (upper limit 40 mg)\n"
                                            "    Zinc One: 30 mg\n"
                                            "    Zinc Two: 30 mg\n"
                                            "    Zinc Three: 30 mg\n"
                                            "    No single product left out brings it within the limit.");

// The delivered qn.mdb (a copy) and what the results screen offers from it.
struct DeliveredCatalogue {
    // Declared before db so that the folder is created first and removed last, after the database
    // on the copy inside it has been destroyed.
    QTemporaryDir dir;
    Database db;
    std::shared_ptr<const Catalogue> catalogue;
    QList<NutrientLimitRow> limits;
    QHash<QString, QHash<QString, double>> amounts; // product -> nutrient -> amount a unit

    DeliveredCatalogue() {
        const QString copy = dir.filePath(QStringLiteral("qn.mdb"));
        // Working on a copy keeps any writes away from the database in the program folder.
        QFile::copy(QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb")), copy);
        db.open(copy);
        catalogue = Catalogue::load(db);
        QSqlQuery q = db.exec(QStringLiteral("SELECT Nutrient, Caption, Unit, UpperLimit FROM NutrientLimit"));
        while (q.next())
            limits.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble()});
        q = db.exec(QStringLiteral("SELECT v.Vit, n.Nutrient, n.Amount FROM VitNutrient n JOIN Vitamins v "
                                   "ON v.VitID = n.VitID"));
        // Products are keyed by name, so two catalogue rows with the same name share one inner
        // hash.
        while (q.next())
            amounts[q.value(0).toString()].insert(q.value(1).toString(), q.value(2).toDouble());
    }

    // The 15 products offered for every answer 3 in groups a and b: 5 primary, 10 secondary.
    QList<const CatalogueProduct*> offered(int a, int b, int vegetarian, int productSelection) const {
        // Builds a survey that answers "3" to every question of groups a and b, then runs the same
        // ranking steps as the results screen.
        SurveyAnswers survey;
        for (int g : {a, b})
            for (int i = SymptomGroups[g].first; i <= SymptomGroups[g].last; ++i)
                survey.setAnswer(i, QStringLiteral("3"));
        const HighGroups high = FindHighGroups(survey);
        TallyRows rows = TotalSurvey(survey, *catalogue, high.primary, high.secondary);
        rows += TotalSurveySecondary(survey, *catalogue, high.primary, high.secondary);
        FindDupes(rows);
        QList<const CatalogueProduct*> out;
        for (const auto& [kind, count] :
             {std::pair{QStringLiteral("Prime"), 5}, std::pair{QStringLiteral("Sec"), 10}}) {
            // Takes up to 5 rows of the primary tally and up to 10 of the secondary one, filtered
            // by the vegetarian and product-line settings; a shorter list gives fewer products.
            const TallyRows chosen = OpenTallyQuery(rows, kind, vegetarian, productSelection);
            for (int k = 0; k < count && k < chosen.size(); ++k)
                out << chosen[k].product.get();
        }
        return out;
    }
};

} // namespace

class TestDoseCheck : public QObject {
    Q_OBJECT
private slots:
    void dailyTotalsAgainstTheLimits_data();
    void dailyTotalsAgainstTheLimits();
    void theWholeCurrentScheduleCounts_data();
    void theWholeCurrentScheduleCounts();
    void savingAScheduleOverALimitAsksFirst_data();
    void savingAScheduleOverALimitAsksFirst();
    void noLimitsMeansNoCheck();
    void zincWithoutCopperGetsANote_data();
    void zincWithoutCopperGetsANote();
    void aZincNoteAloneDoesNotStopTheSave();
    void offeredProductsOfTwoGroupSurveysStayWithinLimits_data();
    void offeredProductsOfTwoGroupSurveysStayWithinLimits();
    void noProductOfOneSexReachesTheOther();
};

void TestDoseCheck::dailyTotalsAgainstTheLimits_data() {
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three zinc products stack past the limit")
        << "Zinc One|1|zinc_mg=30;Zinc Two|1|zinc_mg=30;Zinc Three|1|zinc_mg=30" << kStackedZinc;
    // Zinc is 30 + 7.5 = 37.5 mg, within 40, and vitamin D is 25 µg, within 100.
    QTest::newRow("under the limit") << "Zinc One|1|zinc_mg=30;Multi|1|zinc_mg=7.5,vitamin_d_ug=25" << QString();
    // 2 × 20 = 40 mg: a sum equal to the limit is not reported.
    QTest::newRow("at the limit is not above it") << "Zinc Twenty|2|zinc_mg=20" << QString();
    // 3 units × 50 µg = 150 µg; Plain Herb adds nothing and is not listed.
    QTest::newRow("units a day multiply the amount") << "D3 Drops|3|vitamin_d_ug=50;Plain Herb|4|"
                                                     << "Vitamin D: 150 µg a day (upper limit 100 µg)\n"
                                                        "    D3 Drops: 150 µg\n"
                                                        "    Leaving out D3 Drops alone brings it within the limit.";
    // Two units of Multi give 25 mg of zinc and 400 mg of magnesium; zinc is 55 mg, and leaving
    // out either Multi (30 left) or Zinc One (25 left) is enough, so the smaller contributor,
    // Multi, is named.
    QTest::newRow("each nutrient in the limits' order, with only its own contributors")
        << "Multi|2|magnesium_mg=200,zinc_mg=12.5;Zinc One|1|zinc_mg=30"
        << "Zinc: 55 mg a day (upper limit 40 mg)\n"
           "    Multi: 25 mg\n"
           "    Zinc One: 30 mg\n"
           "    Leaving out Multi alone brings it within the limit.\n"
           "Magnesium: 400 mg a day (upper limit 350 mg)\n"
           "    Multi: 400 mg\n"
           "    Leaving out Multi alone brings it within the limit.";
    // 46 − 40 means at least 6 mg must go: Zinc Small (4) is not enough, so of Zinc Mid (12) and
    // Zinc One (30), the smaller is named.
    QTest::newRow("the smallest product whose removal is enough is named, not the first or the largest")
        << "Zinc One|1|zinc_mg=30;Zinc Small|1|zinc_mg=4;Zinc Mid|1|zinc_mg=12"
        << "Zinc: 46 mg a day (upper limit 40 mg)\n"
           "    Zinc One: 30 mg\n"
           "    Zinc Small: 4 mg\n"
           "    Zinc Mid: 12 mg\n"
           "    Leaving out Zinc Mid alone brings it within the limit.";
    // Iron is not in kLimits, so 135 mg of iron gives no warning.
    QTest::newRow("a nutrient without a limit is not checked") << "Iron|3|iron_mg=45" << QString();
}

void TestDoseCheck::dailyTotalsAgainstTheLimits() {
    QFETCH(QString, schedule);
    QFETCH(QString, expected);
    const QList<DoseExcess> excesses = DoseCheck::CombinedDoses(products(schedule), kLimits);
    QCOMPARE(DoseCheck::WarningLines(excesses), expected);
    // The report text is empty exactly when there are no warning lines.
    QCOMPARE(DoseCheck::ReportText(excesses).isEmpty(), expected.isEmpty());
}

void TestDoseCheck::theWholeCurrentScheduleCounts_data() {
    // The schedule being saved is Zinc One, 30 mg a day; the other row is the patient's earlier one.
    QTest::addColumn<QString>("otherRow");
    QTest::addColumn<int>("refillInDays"); // 0: no refill date
    QTest::addColumn<QString>("rowOf");    // "this survey", "another survey", "wizard", "another patient"
    QTest::addColumn<QString>("expected");
    // The earlier row, 1 × 2 units of Thyroid Complex at 10 mg, gives 20 mg, making 50 mg with
    // Zinc One; leaving out Thyroid Complex (30 left) is enough and it is the smaller contributor.
    const QString over = QStringLiteral("Zinc: 50 mg a day (upper limit 40 mg)\n"
                                        "    Zinc One: 30 mg\n"
                                        "    Thyroid Complex: 20 mg\n"
                                        "    Leaving out Thyroid Complex alone brings it within the limit.");
    QTest::newRow("another survey's running row adds") << "Thyroid Complex" << 20 << "another survey" << over;
    QTest::newRow("a wizard row adds") << "Thyroid Complex" << 1 << "wizard" << over;
    // A refill date of one day before kNow means the earlier supply has run out, so that row is
    // not counted.
    QTest::newRow("a row that has run out does not") << "Thyroid Complex" << -1 << "another survey" << QString();
    QTest::newRow("a row without a refill date does not") << "Thyroid Complex" << 0 << "wizard" << QString();
    // The row belongs to a different patient and so is not part of this patient's intake.
    QTest::newRow("another patient's row does not") << "Thyroid Complex" << 20 << "another patient" << QString();
    // Rows already stored for the survey being saved are replaced by the new schedule, not added
    // to it.
    QTest::newRow("the survey's own rows are the schedule") << "Thyroid Complex" << 20 << "this survey" << QString();
    // If the stored "zinc one" row (1 × 2 units = 60 mg) were counted, it alone would exceed 40
    // mg; no warning is expected, so the product name is matched regardless of letter case and the
    // new row takes its place.
    QTest::newRow("the same product again replaces its earlier row") << "zinc one" << 20 << "wizard" << QString();
}

void TestDoseCheck::theWholeCurrentScheduleCounts() {
    QFETCH(QString, otherRow);
    QFETCH(int, refillInDays);
    QFETCH(QString, rowOf);
    QFETCH(QString, expected);
    TestEnv env;
    zincCatalogue(env);
    const int patient = PatientFixture::addPatient(env, QStringLiteral("Ada Quill"));
    const int other = PatientFixture::addPatient(env, QStringLiteral("Bo Other"));
    const int survey = PatientFixture::addSurvey(env, patient);
    const int earlier = PatientFixture::addSurvey(env, patient);
    // Only the "another patient" case stores the row under the second patient.
    ScheduleRecord stored = row(rowOf == QLatin1String("another patient") ? other : patient, otherRow, 1, 2);
    if (rowOf == QLatin1String("this survey"))
        stored.SurID = survey;
    else if (rowOf != QLatin1String("wizard"))
        stored.SurID = earlier;
    if (refillInDays != 0)
        stored.expdate = kNow.addDays(refillInDays);
    ScheduleStore::Store(env.db, {stored});

    // The survey id marks which stored rows the new schedule replaces, and kNow is the instant
    // refill dates are compared with.
    const QList<DoseExcess> excesses =
        DoseCheck::CheckSchedule(env.db, patient, {row(patient, QStringLiteral("Zinc One"), 1, 1)}, survey, kNow);
    QCOMPARE(DoseCheck::WarningLines(excesses), expected);
}

void TestDoseCheck::savingAScheduleOverALimitAsksFirst_data() {
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saveAnyway");
    const QStringList stacked{"Zinc One", "Zinc Two", "Zinc Three"};
    QTest::newRow("over the limit, go back") << stacked << true << false;
    QTest::newRow("over the limit, save anyway") << stacked << true << true;
    QTest::newRow("under the limit") << QStringList{"Zinc One", "Plain Herb"} << false << false;
}

void TestDoseCheck::savingAScheduleOverALimitAsksFirst() {
    QFETCH(QStringList, chosen);
    QFETCH(bool, asked);
    QFETCH(bool, saveAnyway);
    TestEnv env;
    // Fixes the time the form sees, so refill dates and current rows are judged against kNow.
    env.clock.setFixed(kNow);
    zincCatalogue(env);
    Session& s = *env.session;
    const int patient = PatientFixture::addPatient(env, QStringLiteral("Ada Quill"));
    const int survey = PatientFixture::addSurvey(env, patient);
    for (int i = 0; i < chosen.size(); ++i) {
        // Each chosen product goes into its own slot, one unit a day, with a bottle count, before
        // the form reads the slots.
        ScheduleSlot& slot = s.ScheduleSlots[size_t(i)];
        slot.Selected = true;
        slot.Vit = chosen[i];
        slot.Numperday = 1;
        slot.Timesperday = 1;
        slot.BotCount = 60;
    }
    NoTabSheets tabs;
    // NoTabSheets stands in for the sheet output, so saving never opens or prints a sheet.
    SchedulerContext context(s, s.db, s, tabs);
    context.patientId = patient;
    context.surveyId = survey;
    frmSupScheduler2 scheduler(context);
    // The slots must be copied into the form before load runs.
    scheduler.fillFromSlots();
    QVERIFY(scheduler.load());
    // The answer must be queued before the click, because the question is asked during the click;
    // the row with no question queues nothing.
    if (asked)
        env.messages.answers.enqueue(saveAnyway ? Messages::Answer::Yes : Messages::Answer::No);
    scheduler.cmdSendtoVM_Click();

    // Rows are stored if no question came up or if the answer was Yes.
    const bool stored = !asked || saveAnyway;
    if (asked) {
        // The excess warning and the zinc-without-copper note are combined in one question whose
        // default is No.
        QCOMPARE(env.messages.entries.first().kind, QStringLiteral("askNo"));
        QCOMPARE(env.messages.entries.first().text,
                 QStringLiteral("Together with the patient's other current supplements, this schedule goes above "
                                "the adult upper limit for a day:\n\n") +
                     kStackedZinc +
                     QStringLiteral("\n\nZinc: 90 mg a day and no copper in the schedule. Taken for months, zinc "
                                    "from 25 mg a day can lower copper; consider a product that carries copper."
                                    "\n\nSave anyway? No goes back to change the schedule."));
    }
    QCOMPARE(env.messages.lastText() == QLatin1String("Information stored for Reminder."), stored);
    // Either every chosen product becomes a stored row for the survey, or none does.
    QCOMPARE(ScheduleStore::ForSurvey(s.db, survey).size(), stored ? chosen.size() : 0);
    // Going back leaves the schedule to change and save again.
    QCOMPARE(scheduler.findChild<QPushButton*>(QStringLiteral("cmdSendtoVM"))->isEnabled(), !stored);
}

void TestDoseCheck::noLimitsMeansNoCheck() {
    // An older database whose nutrient tables the catalogue has not filled yet.
    TestEnv env;
    zincCatalogue(env);
    // With an empty limit table, even 3 × 3 units × 30 = 270 mg of zinc yields no excess.
    env.db.exec(QStringLiteral("DELETE FROM NutrientLimit"));
    const int patient = PatientFixture::addPatient(env, QStringLiteral("Ada Quill"));
    const QList<ScheduleRecord> schedule{row(patient, QStringLiteral("Zinc One"), 3, 3)};
    QVERIFY(DoseCheck::CheckSchedule(env.db, patient, schedule, std::nullopt, kNow).isEmpty());
}

void TestDoseCheck::zincWithoutCopperGetsANote_data() {
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("expected");
    const QString note30 = QStringLiteral("Zinc: 30 mg a day and no copper in the schedule. Taken for months, zinc "
                                          "from 25 mg a day can lower copper; consider a product that carries "
                                          "copper.");
    // A single product at 30 mg of zinc with no copper anywhere gets the note.
    QTest::newRow("30 mg, no copper") << "Zinc One|1|zinc_mg=30" << note30;
    // 2 × 10 + 10 = 30 mg, so the sum over all products is what counts.
    QTest::newRow("two products add up to it") << "Zinc Mid|2|zinc_mg=10;Multi|1|zinc_mg=10" << note30;
    // The threshold includes 25 mg, whereas 2 × 12 = 24 mg in the next row gets no note.
    QTest::newRow("exactly 25 mg counts")
        << "Zinc Mid|1|zinc_mg=25"
        << QStringLiteral("Zinc: 25 mg a day and no copper in the schedule. Taken for months, zinc from 25 mg a "
                          "day can lower copper; consider a product that carries copper.");
    QTest::newRow("under 25 mg") << "Zinc Mid|2|zinc_mg=12" << QString();
    // Copper in any product of the schedule, whether another product or the zinc product itself,
    // removes the note.
    QTest::newRow("copper in another product") << "Zinc One|1|zinc_mg=30;Multi|1|copper_mg=0.5" << QString();
    QTest::newRow("copper in the zinc product itself") << "Zinc Cu|1|zinc_mg=30,copper_mg=1" << QString();
}

void TestDoseCheck::zincWithoutCopperGetsANote() {
    QFETCH(QString, schedule);
    QFETCH(QString, expected);
    QCOMPARE(DoseCheck::ZincWithoutCopperNote(products(schedule)), expected);
    // The clinician report carries the note even when nothing is above a limit.
    QCOMPARE(DoseCheck::ReportText({}, DoseCheck::ZincWithoutCopperNote(products(schedule))), expected);
}

void TestDoseCheck::aZincNoteAloneDoesNotStopTheSave() {
    TestEnv env;
    env.clock.setFixed(kNow);
    zincCatalogue(env);
    const int patient = PatientFixture::addPatient(env, QStringLiteral("Ada Quill"));
    // ConfirmSchedule returns true although a message was shown: the note informs the user but
    // does not ask for confirmation.
    QVERIFY(DoseCheck::ConfirmSchedule(*env.session, env.db, patient, {row(patient, QStringLiteral("Zinc One"), 1, 1)},
                                       std::nullopt));
    // Exactly one message is shown, and it is the note.
    QCOMPARE(env.messages.entries.size(), 1);
    QVERIFY(env.messages.entries.first().text.startsWith(QStringLiteral("Zinc: 30 mg a day and no copper")));
}

void TestDoseCheck::offeredProductsOfTwoGroupSurveysStayWithinLimits_data() {
    QTest::addColumn<int>("vegetarian");
    QTest::addColumn<int>("productSelection");
    QTest::newRow("both lines") << 0 << 0;
    QTest::newRow("both lines, vegetarian") << 1 << 0;
    QTest::newRow("Corvane only") << 0 << 1;
    QTest::newRow("Corvane only, vegetarian") << 1 << 1;
    QTest::newRow("Phytora only") << 0 << 2;
}

void TestDoseCheck::offeredProductsOfTwoGroupSurveysStayWithinLimits() {
    // A warning that fires on most results teaches the clinician to click past it: taken all
    // together, the 15 products the results screen offers for a survey with every answer 3 in two
    // groups should stay within every limit for nine surveys in ten. Walks the delivered catalogue.
    QFETCH(int, vegetarian);
    QFETCH(int, productSelection);
    DeliveredCatalogue delivered;
    // Requires a full limit table in the copied database, so that the check cannot pass merely
    // because limits are missing.
    QVERIFY(delivered.limits.size() >= 20);
    int surveys = 0, within = 0;
    QStringList over;
    for (int a = 0; a < GroupCount; ++a) {
        for (int b = a + 1; b < GroupCount; ++b) {
            QList<DoseProduct> offered;
            // Units a day are VitsperDay × NumberperDay, with a missing value counted as 0; a
            // product without nutrient rows gets an empty amount hash.
            for (const CatalogueProduct* p : delivered.offered(a, b, vegetarian, productSelection))
                offered.append({p->Vit, double(p->VitsperDay.value_or(0)) * p->NumberperDay.value_or(0),
                                delivered.amounts.value(p->Vit)});
            QVERIFY(!offered.isEmpty());
            ++surveys;
            const QList<DoseExcess> excesses = DoseCheck::CombinedDoses(offered, delivered.limits);
            if (excesses.isEmpty())
                ++within;
            else
                over << QStringLiteral("%1 + %2:\n%3")
                            .arg(QLatin1String(SymptomGroups[a].code), QLatin1String(SymptomGroups[b].code),
                                 DoseCheck::WarningLines(excesses));
        }
    }
    // Each unordered pair of groups is tried once; with 10 groups, for example, that would be 45
    // surveys.
    QCOMPARE(surveys, GroupCount * (GroupCount - 1) / 2);
    qInfo("%d of %d two-group surveys (%.1f%%) stay within every limit", within, surveys, 100.0 * within / surveys);
    // Integer arithmetic keeps the 90% threshold exact: with 45 surveys, within × 10 must reach
    // 405, so 41 surveys must stay within. On failure, every pair that went over is printed with
    // its warnings.
    QVERIFY2(within * 10 >= surveys * 9, qPrintable(over.join(u'\n')));
}

void TestDoseCheck::noProductOfOneSexReachesTheOther() {
    // A man's results never offer a product made for women nor iron (iron is for proven low stores,
    // which in men means blood loss a physician looks for); a woman's never one made for men.
    DeliveredCatalogue delivered;
    // Every non-sex group is paired with each sex group, under both vegetarian settings and all
    // three product-line selections.
    const int female = GroupIndexOf("GF"), male = GroupIndexOf("GM");
    // A product counts as made for one group only if it links to at least one question and every
    // linked question falls within that group; a product with no links never counts.
    const auto onlyIn = [](const CatalogueProduct& p, int group) {
        const std::vector<int> links = LinkedQuestions(p.AnswerLink);
        return !links.empty() && std::all_of(links.begin(), links.end(), [group](int q) {
            // Linked question numbers are compared one lower than the first..last indexes of
            // SymptomGroups.
            return q - 1 >= SymptomGroups[group].first && q - 1 <= SymptomGroups[group].last;
        });
    };
    QStringList faults;
    for (int other = 0; other < GroupCount; ++other) {
        for (const int sex : {female, male}) {
            // Skips the sex groups themselves, so a survey never pairs the two sex groups.
            if (other == female || other == male)
                continue;
            for (int vegetarian : {0, 1}) {
                for (int selection : {0, 1, 2}) {
                    for (const CatalogueProduct* p : delivered.offered(other, sex, vegetarian, selection)) {
                        const bool women = p->Vit.startsWith(QLatin1String("Women's")) || onlyIn(*p, female);
                        const bool men = p->Vit.startsWith(QLatin1String("Men's")) || onlyIn(*p, male);
                        // Any amount of iron above zero makes the product a fault in a man's
                        // results.
                        const bool iron = delivered.amounts.value(p->Vit).value(QStringLiteral("iron_mg")) > 0;
                        if ((sex == male && (women || iron)) || (sex == female && men))
                            faults << QStringLiteral("%1 + %2: %3")
                                          .arg(QLatin1String(SymptomGroups[other].code),
                                               QLatin1String(SymptomGroups[sex].code), p->Vit);
                    }
                }
            }
        }
    }
    // The same product can fail in several of the vegetarian and selection combinations; each
    // fault line is reported once.
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// Uses an application object, because the scheduler form and its buttons are widgets.
QTEST_MAIN(TestDoseCheck)
#include "tst_dosecheck.moc"
