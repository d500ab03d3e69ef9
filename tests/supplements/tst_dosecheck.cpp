#include "supplements/DoseCheck.h"
#include "supplements/ScheduleStore.h"
#include "supplements/TabSheets.h"
#include "supplements/frmSupScheduler2.h"
#include "support/PatientFixture.h"
#include "support/TestEnv.h"

#include <QPushButton>
#include <QTest>

namespace {

const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 15));

const QList<NutrientLimitRow> kLimits = {
    {QStringLiteral("zinc_mg"), QStringLiteral("Zinc"), QStringLiteral("mg"), 40},
    {QStringLiteral("vitamin_d_ug"), QStringLiteral("Vitamin D"), QStringLiteral("µg"), 100},
    {QStringLiteral("magnesium_mg"), QStringLiteral("Magnesium"), QStringLiteral("mg"), 350},
};

// "Name|units a day|code=amount,code=amount;..." -> the products of a schedule.
QList<DoseProduct> products(const QString& text) {
    QList<DoseProduct> out;
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u'|');
        DoseProduct p{parts[0], parts[1].toDouble(), {}};
        for (const QString& amount : parts[2].split(u',', Qt::SkipEmptyParts))
            p.perUnit.insert(amount.section(u'=', 0, 0), amount.section(u'=', 1).toDouble());
        out << p;
    }
    return out;
}

class NoTabSheets : public TabSheetOutput {
public:
    void show(const QString&, QWidget*) override {}
    std::optional<QString> print(const QStringList&, bool, QWidget*) override { return std::nullopt; }
};

// A catalogue of zinc products with their amounts, and the zinc limit.
void zincCatalogue(TestEnv& env) {
    const struct {
        const char* name;
        double zinc;
    } rows[] = {{"Zinc One", 30}, {"Zinc Two", 30}, {"Zinc Three", 30}, {"Thyroid Complex", 10}, {"Plain Herb", 0}};
    for (const auto& r : rows) {
        const QSqlQuery q =
            env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES (?)"), {QString::fromLatin1(r.name)});
        if (r.zinc > 0)
            env.db.exec(QStringLiteral("INSERT INTO VitNutrient (VitID, Nutrient, Amount) VALUES (?, 'zinc_mg', ?)"),
                        {env.db.lastInsertId(q), r.zinc});
    }
    env.db.exec(QStringLiteral("INSERT INTO NutrientLimit VALUES ('zinc_mg', 'Zinc', 'mg', 40)"));
}

ScheduleRecord row(int patient, const QString& name, int pills, int doses) {
    ScheduleRecord r;
    r.PatID = patient;
    r.Supplement = name;
    r.Numperday = pills;
    r.Timesperday = doses;
    return r;
}

const QString kStackedZinc = QStringLiteral("Zinc: 90 mg a day (upper limit 40 mg)\n"
                                            "    Zinc One: 30 mg\n"
                                            "    Zinc Two: 30 mg\n"
                                            "    Zinc Three: 30 mg");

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
};

void TestDoseCheck::dailyTotalsAgainstTheLimits_data() {
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three zinc products stack past the limit")
        << "Zinc One|1|zinc_mg=30;Zinc Two|1|zinc_mg=30;Zinc Three|1|zinc_mg=30" << kStackedZinc;
    QTest::newRow("under the limit") << "Zinc One|1|zinc_mg=30;Multi|1|zinc_mg=7.5,vitamin_d_ug=25" << QString();
    QTest::newRow("at the limit is not above it") << "Zinc Twenty|2|zinc_mg=20" << QString();
    QTest::newRow("units a day multiply the amount") << "D3 Drops|3|vitamin_d_ug=50;Plain Herb|4|"
                                                     << "Vitamin D: 150 µg a day (upper limit 100 µg)\n"
                                                        "    D3 Drops: 150 µg";
    QTest::newRow("each nutrient in the limits' order, with only its own contributors")
        << "Multi|2|magnesium_mg=200,zinc_mg=12.5;Zinc One|1|zinc_mg=30"
        << "Zinc: 55 mg a day (upper limit 40 mg)\n"
           "    Multi: 25 mg\n"
           "    Zinc One: 30 mg\n"
           "Magnesium: 400 mg a day (upper limit 350 mg)\n"
           "    Multi: 400 mg";
    QTest::newRow("a nutrient without a limit is not checked") << "Iron|3|iron_mg=45" << QString();
}

void TestDoseCheck::dailyTotalsAgainstTheLimits() {
    QFETCH(QString, schedule);
    QFETCH(QString, expected);
    const QList<DoseExcess> excesses = DoseCheck::CombinedDoses(products(schedule), kLimits);
    QCOMPARE(DoseCheck::WarningLines(excesses), expected);
    QCOMPARE(DoseCheck::ReportText(excesses).isEmpty(), expected.isEmpty());
}

void TestDoseCheck::theWholeCurrentScheduleCounts_data() {
    // The schedule being saved is Zinc One, 30 mg a day; the other row is the patient's earlier one.
    QTest::addColumn<QString>("otherRow");
    QTest::addColumn<int>("refillInDays"); // 0: no refill date
    QTest::addColumn<QString>("rowOf");    // "this survey", "another survey", "wizard", "another patient"
    QTest::addColumn<QString>("expected");
    const QString over = QStringLiteral("Zinc: 50 mg a day (upper limit 40 mg)\n"
                                        "    Zinc One: 30 mg\n"
                                        "    Thyroid Complex: 20 mg");
    QTest::newRow("another survey's running row adds") << "Thyroid Complex" << 20 << "another survey" << over;
    QTest::newRow("a wizard row adds") << "Thyroid Complex" << 1 << "wizard" << over;
    QTest::newRow("a row that has run out does not") << "Thyroid Complex" << -1 << "another survey" << QString();
    QTest::newRow("a row without a refill date does not") << "Thyroid Complex" << 0 << "wizard" << QString();
    QTest::newRow("another patient's row does not") << "Thyroid Complex" << 20 << "another patient" << QString();
    QTest::newRow("the survey's own rows are the schedule") << "Thyroid Complex" << 20 << "this survey" << QString();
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
    ScheduleRecord stored = row(rowOf == QLatin1String("another patient") ? other : patient, otherRow, 1, 2);
    if (rowOf == QLatin1String("this survey"))
        stored.SurID = survey;
    else if (rowOf != QLatin1String("wizard"))
        stored.SurID = earlier;
    if (refillInDays != 0)
        stored.expdate = kNow.addDays(refillInDays);
    ScheduleStore::Store(env.db, {stored});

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
    env.clock.setFixed(kNow);
    zincCatalogue(env);
    Session& s = *env.session;
    const int patient = PatientFixture::addPatient(env, QStringLiteral("Ada Quill"));
    const int survey = PatientFixture::addSurvey(env, patient);
    for (int i = 0; i < chosen.size(); ++i) {
        ScheduleSlot& slot = s.ScheduleSlots[size_t(i)];
        slot.Selected = true;
        slot.Vit = chosen[i];
        slot.Numperday = 1;
        slot.Timesperday = 1;
        slot.BotCount = 60;
    }
    NoTabSheets tabs;
    SchedulerContext context(s, s.db, s, tabs);
    context.patientId = patient;
    context.surveyId = survey;
    frmSupScheduler2 scheduler(context);
    scheduler.fillFromSlots();
    QVERIFY(scheduler.load());
    if (asked)
        env.messages.answers.enqueue(saveAnyway ? Messages::Answer::Yes : Messages::Answer::No);
    scheduler.cmdSendtoVM_Click();

    const bool stored = !asked || saveAnyway;
    if (asked) {
        QCOMPARE(env.messages.entries.first().kind, QStringLiteral("askNo"));
        QCOMPARE(env.messages.entries.first().text,
                 QStringLiteral("Together with the patient's other current supplements, this schedule goes above "
                                "the adult upper limit for a day:\n\n") +
                     kStackedZinc + QStringLiteral("\n\nSave anyway? No goes back to change the schedule."));
    }
    QCOMPARE(env.messages.lastText() == QLatin1String("Information stored for Reminder."), stored);
    QCOMPARE(ScheduleStore::ForSurvey(s.db, survey).size(), stored ? chosen.size() : 0);
    // Going back leaves the schedule to change and save again.
    QCOMPARE(scheduler.findChild<QPushButton*>(QStringLiteral("cmdSendtoVM"))->isEnabled(), !stored);
}

void TestDoseCheck::noLimitsMeansNoCheck() {
    // An older database whose nutrient tables the catalogue has not filled yet.
    TestEnv env;
    zincCatalogue(env);
    env.db.exec(QStringLiteral("DELETE FROM NutrientLimit"));
    const int patient = PatientFixture::addPatient(env, QStringLiteral("Ada Quill"));
    const QList<ScheduleRecord> schedule{row(patient, QStringLiteral("Zinc One"), 3, 3)};
    QVERIFY(DoseCheck::CheckSchedule(env.db, patient, schedule, std::nullopt, kNow).isEmpty());
}

QTEST_MAIN(TestDoseCheck)
#include "tst_dosecheck.moc"
