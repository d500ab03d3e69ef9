/*
 * Tests the supplement interaction checks, mostly through `Interactions::Check`, which takes a
 * safety profile and a list of product names and returns findings ordered by severity. Fixed
 * product facts from `product` feed an `IngredientIndex`, and `brief` turns the findings into
 * short strings, so the table-driven rows can compare whole ordered lists. Other tests check
 * several things: the shipped interaction file parses and covers each required pairing; faulty
 * lines are refused with their line number; products from the delivered database match by their
 * contents; stored profiles load; and the confirmation dialog and the scheduler's Save ask before
 * storing. The scripted dialog answers in `TestEnv`'s message queue must be enqueued before the
 * call that asks.
 */
#include "patients/Patients.h"
#include "patients/SafetyProfile.h"
#include "supplements/Interactions.h"
#include "supplements/ScheduleStore.h"
#include "supplements/TabSheets.h"
#include "supplements/frmSupScheduler2.h"
#include "support/PatientFixture.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

// Products as the catalogue describes them: contents, line, nutrients per unit, units a day.
ProductFacts product(const QString& name) {
    // The table is built once, on the first call, by an immediately invoked lambda. `value`
    // returns a default-constructed `ProductFacts` for any name not listed, and the "Nowhere" row
    // depends on that.
    static const QHash<QString, ProductFacts> all = [] {
        QHash<QString, ProductFacts> p;
        // The brace order is name, contents, line, units, per-unit nutrients. `units` defaults to
        // 1, so only Mag is taken twice a day, and the herbal entries carry no nutrient amounts.
        auto add = [&](const char* n, const char* contents, int line, QHash<QString, double> perUnit = {},
                       double units = 1) {
            p.insert(QLatin1String(n), {QLatin1String(n), QLatin1String(contents), line, units, perUnit});
        };
        add("Fish", "fish oil 1,000 mg providing EPA 360 mg and DHA 240 mg, vitamin E 5 IU.", 0,
            {{QStringLiteral("vitamin_e_mg"), 3.4}});
        // The pregnancy row expects Leaf, one of the line-1 products, to be reported under Herbs,
        // while the line-0 Iron is not reported.
        add("Leaf", "ginkgo leaf extract (24% flavone glycosides) 120 mg.", 1);
        // Chew, Drops and Thyme all mention licorice, but the blood-pressure row expects only
        // Drops to match; deglycyrrhizinated and licorice-free wording must not count.
        add("Chew", "deglycyrrhizinated licorice root 380 mg.", 1);
        add("Drops", "licorice root (1:2 in glycerin and water) 1 mL.", 1);
        add("Thyme", "thyme leaf 200 mg, licorice-free marshmallow root 100 mg.", 1);
        add("E400", "vitamin E 400 IU.", 0, {{QStringLiteral("vitamin_e_mg"), 268}});
        add("Multi", "vitamin E 50 IU, magnesium 10 mg.", 0,
            {{QStringLiteral("vitamin_e_mg"), 33.5}, {QStringLiteral("magnesium_mg"), 10}});
        add("Iron", "iron (as bisglycinate) 25 mg, vitamin C 100 mg.", 0, {{QStringLiteral("iron_mg"), 25}});
        add("Skin", "vitamin A 2,500 IU, zinc 5 mg.", 0, {{QStringLiteral("vitamin_a_ug"), 750}});
        add("Kelp", "kelp and bladderwrack 500 mg providing iodine 150 mcg.", 1, {{QStringLiteral("iodine_ug"), 150}});
        // Mag gives 150 mg × 2 units = 300 mg a day, above the kidney row's 100 mg, so it is
        // reported. Multi gives 10 mg × 1 = 10 mg and is not.
        add("Mag", "magnesium (as citrate) 150 mg.", 0, {{QStringLiteral("magnesium_mg"), 150}}, 2);
        add("Calm", "5-hydroxytryptophan (from griffonia seed) 100 mg.", 0);
        return p;
    }();
    return all.value(name);
}

// Unknown names still add an entry here, as the default facts from `product`.
IngredientIndex indexOf(const QStringList& names) {
    QList<ProductFacts> facts;
    for (const QString& n : names)
        facts << product(n);
    return IngredientIndex(facts, Interactions::builtIn());
}

// Every code becomes an item with an empty detail. The fixed as-of date keeps each profile
// identical from run to run.
SafetyProfile profileOf(const QStringList& codes) {
    SafetyProfile p;
    p.asOf = QDate(2026, 6, 1);
    for (const QString& c : codes)
        p.items << SafetyItem{c, {}};
    return p;
}

// "avoid Leaf (Ginkgo) with Anticoagulants/antiplatelets"
QStringList brief(const QList<SafetyFinding>& findings) {
    QStringList out;
    for (const SafetyFinding& f : findings)
        out << QStringLiteral("%1 %2 (%3) with %4").arg(Interactions::SeverityText(f), f.product, f.ingredient, f.item);
    return out;
}

// A sheet output that shows nothing and returns no print result, so the scheduler can be driven
// without opening sheets or printing.
class NoTabSheets : public TabSheetOutput {
public:
    void show(const QString&, QWidget*) override {}
    std::optional<QString> print(const QStringList&, bool, QWidget*) override { return std::nullopt; }
};

// An unreadable file gives empty text. The parse test then fails on the rule-count and non-empty
// checks rather than here.
QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestInteractions : public QObject {
    Q_OBJECT
private slots:
    void findings_data();
    void findings();
    void everyPairTheClinicNeedsHasASourcedRow_data();
    void everyPairTheClinicNeedsHasASourcedRow();
    void faultyRowsAreRefusedByLine_data();
    void faultyRowsAreRefusedByLine();
    void deliveredProductsMatchByContents_data();
    void deliveredProductsMatchByContents();
    void storedProfileAgainstTheCatalogueAsItIsNow();
    void confirmationDefaultsToNo();
    void schedulerSaveAsksFirst_data();
    void schedulerSaveAsksFirst();
};

// Each row gives profile codes, the products to check in order, and the exact findings expected in
// order.
void TestInteractions::findings_data() {
    QTest::addColumn<QStringList>("profile");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"Fish",  "Leaf", "Chew", "Drops", "Thyme", "E400",
                          "Multi", "Iron", "Skin", "Kelp",  "Mag",   "Calm"};
    QTest::newRow("nothing recorded") << QStringList{} << all << QStringList{};
    // This row pins the ordering. The avoid finding comes first even though Leaf is listed last,
    // then the cautions follow in product order. Multi's vitamin E gives no finding while E400's
    // does.
    QTest::newRow("blood thinner: avoid first, then cautions in the products' order; a small vitamin E passes")
        << QStringList{"anticoagulants"} << QStringList{"Fish", "Multi", "E400", "Leaf"}
        << QStringList{"avoid Leaf (Ginkgo) with Anticoagulants/antiplatelets",
                       "caution Fish (Fish oil (omega-3)) with Anticoagulants/antiplatelets",
                       "caution E400 (Vitamin E) with Anticoagulants/antiplatelets"};
    // Multi's 10 mg of magnesium is still reported here, so the levothyroxine rows do not depend
    // on amount the way the kidney row does. Fish carries neither mineral and is absent.
    QTest::newRow("levothyroxine: minerals kept apart by 4 hours")
        << QStringList{"levothyroxine"} << QStringList{"Iron", "Multi", "Fish"}
        << QStringList{"separate by 4 hours Iron (Iron) with Levothyroxine",
                       "separate by 4 hours Multi (Magnesium) with Levothyroxine"};
    QTest::newRow("blood pressure: licorice, not the deglycyrrhizinated or licorice-free")
        << QStringList{"blood_pressure_medicines"} << QStringList{"Chew", "Drops", "Thyme"}
        << QStringList{"avoid Drops (Licorice) with Blood-pressure medicines"};
    QTest::newRow("pregnancy: retinol and every herbal product")
        << QStringList{"pregnant"} << QStringList{"Skin", "Iron", "Leaf"}
        << QStringList{"avoid Skin (Vitamin A (retinol)) with Pregnant", "avoid Leaf (Herbs) with Pregnant"};
    // One product can yield several findings, one for each matched ingredient: Kelp itself and the
    // iodine it provides.
    QTest::newRow("autoimmune thyroid: kelp avoided, its iodine a caution")
        << QStringList{"autoimmune_thyroid"} << QStringList{"Kelp"}
        << QStringList{"avoid Kelp (Kelp) with Autoimmune thyroid disease",
                       "caution Kelp (Iodine) with Autoimmune thyroid disease"};
    QTest::newRow("kidney disease: magnesium from 100 mg a day")
        << QStringList{"kidney_disease"} << QStringList{"Multi", "Mag"}
        << QStringList{"caution Mag (Magnesium) with Kidney disease"};
    // Items from both medicines are checked, and the avoid finding again precedes the caution.
    QTest::newRow("two medicines at once")
        << QStringList{"ssri_snri", "lithium"} << QStringList{"Calm"}
        << QStringList{"avoid Calm (5-HTP) with SSRIs/SNRIs", "caution Calm (5-HTP) with Lithium"};
    // An item code the table does not know is not an error; it simply matches no rule.
    QTest::newRow("a class this version does not know matches nothing")
        << QStringList{"warfarin_2031"} << all << QStringList{};
    QTest::newRow("a product the catalogue does not hold")
        << QStringList{"anticoagulants"} << QStringList{"Nowhere"} << QStringList{};
}

void TestInteractions::findings() {
    QFETCH(QStringList, profile);
    QFETCH(QStringList, products);
    QFETCH(QStringList, expected);
    // The index always holds all twelve products, and the row's product list alone decides which
    // are checked.
    const IngredientIndex index =
        indexOf({"Fish", "Leaf", "Chew", "Drops", "Thyme", "E400", "Multi", "Iron", "Skin", "Kelp", "Mag", "Calm"});
    QCOMPARE(brief(Interactions::Check(profileOf(profile), products, index)), expected);
}

void TestInteractions::everyPairTheClinicNeedsHasASourcedRow_data() {
    QTest::addColumn<QString>("ingredient");
    QTest::addColumn<QString>("item");
    // Expands one ingredient into a row for each item, named "ingredient with item".
    const auto rows = [](const char* ingredient, std::initializer_list<const char*> items) {
        for (const char* item : items)
            QTest::addRow("%s with %s", ingredient, item)
                << QString::fromLatin1(ingredient) << QString::fromLatin1(item);
    };
    for (const char* i : {"fish_oil", "ginkgo", "vitamin_e", "garlic", "turmeric"})
        rows(i, {"anticoagulants"});
    for (const char* i : {"5htp", "tryptophan", "same"})
        rows(i, {"ssri_snri", "maoi", "lithium"});
    for (const char* i : {"iron", "calcium", "magnesium"})
        rows(i, {"levothyroxine"});
    for (const char* i : {"chromium", "bitter_melon", "cinnamon", "berberine"})
        rows(i, {"diabetes_medicines"});
    rows("licorice", {"blood_pressure_medicines", "diuretics", "digoxin"});
    rows("red_yeast_rice", {"statins"});
    rows("niacin", {"statins"});
    rows("potassium", {"kidney_disease"});
    rows("magnesium_high", {"kidney_disease"});
    rows("iodine", {"autoimmune_thyroid"});
    rows("kelp", {"autoimmune_thyroid"});
    rows("retinol", {"pregnant"});
    rows("herbal", {"pregnant"});
    rows("vitamin_b6_high", {"pregnant"});
    rows("echinacea", {"immunosuppressants"});
    rows("astragalus", {"immunosuppressants"});
}

void TestInteractions::everyPairTheClinicNeedsHasASourcedRow() {
    QFETCH(QString, ingredient);
    QFETCH(QString, item);
    // The file as shipped reads without a fault, and it is what the program has built in.
    QString error;
    const InteractionTable table = Interactions::parse(
        fileText(QDir(sourceFolder()).filePath(QStringLiteral("share/catalogue/interactions.txt"))), &error);
    QCOMPARE(error, QString());
    // Only the counts tie the shipped file to the built-in table; the rules themselves are not
    // compared one by one.
    QCOMPARE(table.rules.size(), Interactions::builtIn().rules.size());
    QVERIFY(!table.rules.isEmpty());
    bool found = false;
    for (const InteractionRule& r : table.rules) {
        // Every rule must name a source, checked on every row, not just the matching one.
        QVERIFY(!r.source.isEmpty());
        // The rule holds a reference into `table.ingredients`, so the ingredient's code is looked
        // up there before comparing.
        if (table.ingredients[r.ingredient].code == ingredient && r.item == item)
            found = true;
    }
    QVERIFY(found);
    // On the iron row alone, this checks that every levothyroxine rule, including those for
    // calcium and magnesium, is a 4-hour separation.
    if (ingredient == QLatin1String("iron"))
        for (const InteractionRule& r : table.rules)
            if (r.item == QLatin1String("levothyroxine"))
                QVERIFY(r.severity == InteractionSeverity::Separate && r.hours == 4);
}

void TestInteractions::faultyRowsAreRefusedByLine_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("no source") << "ginkgo|anticoagulants|avoid|Bleeds.|";
    QTest::newRow("a profile item no screen offers") << "ginkgo|warfarin|avoid|Bleeds.|NCCIH";
    QTest::newRow("an ingredient not defined") << "nettle|anticoagulants|avoid|Bleeds.|NCCIH";
    QTest::newRow("separate without hours") << "ginkgo|levothyroxine|separate x|Apart.|Label";
    QTest::newRow("unknown severity") << "ginkgo|anticoagulants|never|Bleeds.|NCCIH";
    QTest::newRow("a pattern that does not compile") << "ingredient|bad|Bad|words:(unclosed";
    QTest::newRow("a match of no known kind") << "ingredient|bad|Bad|name:Ginkgo Leaf 120";
}

void TestInteractions::faultyRowsAreRefusedByLine() {
    QFETCH(QString, line);
    QString error;
    const InteractionTable table = Interactions::parse(
        QStringLiteral("# comment\ningredient|ginkgo|Ginkgo|words:ginkgo\n\n") + line + QStringLiteral("\n"), &error);
    // The error quotes the faulty line verbatim after its number.
    QCOMPARE(error, QStringLiteral("line 4: ") + line);
    // A single bad line leaves the parsed table with no rules at all.
    QVERIFY(table.rules.isEmpty());
}

void TestInteractions::deliveredProductsMatchByContents_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("product");
    // Several product names, such as "Liver Herbal Complex", do not name the ingredient, so a
    // match has to come from the stored contents.
    QTest::addColumn<QString>("severity"); // empty: nothing found
    QTest::newRow("ginkgo") << "anticoagulants"
                            << "Ginkgo Leaf 120"
                            << "avoid";
    QTest::newRow("fish oil") << "anticoagulants"
                              << "Omega-3 Fish Oil 1000"
                              << "caution";
    QTest::newRow("garlic") << "anticoagulants"
                            << "Aged Garlic Extract"
                            << "caution";
    QTest::newRow("turmeric in a blend") << "anticoagulants"
                                         << "Liver Herbal Complex"
                                         << "caution";
    QTest::newRow("vitamin E 400 IU") << "anticoagulants"
                                      << "Vitamin E Mixed Tocopherols"
                                      << "caution";
    QTest::newRow("licorice in a blend") << "digoxin"
                                         << "Adrenal Herbal Complex"
                                         << "avoid";
    QTest::newRow("deglycyrrhizinated licorice") << "digoxin"
                                                 << "DGL Licorice Chewable"
                                                 << "";
    QTest::newRow("licorice-free") << "blood_pressure_medicines"
                                   << "Thyme & Mullein Leaf"
                                   << "";
    QTest::newRow("iron") << "levothyroxine"
                          << "Iron Bisglycinate 25"
                          << "separate by 4 hours";
    QTest::newRow("calcium") << "levothyroxine"
                             << "Calcium Magnesium Citrate"
                             << "separate by 4 hours";
    QTest::newRow("5-HTP") << "maoi"
                           << "5-HTP 100"
                           << "avoid";
    QTest::newRow("berberine") << "diabetes_medicines"
                               << "Berberine Balance"
                               << "caution";
    QTest::newRow("chromium") << "diabetes_medicines"
                              << "Chromium Picolinate 200"
                              << "caution";
    QTest::newRow("potassium") << "kidney_disease"
                               << "Potassium & Magnesium Aspartate"
                               << "avoid";
    QTest::newRow("kelp") << "autoimmune_thyroid"
                          << "Kelp & Bladderwrack"
                          << "avoid";
    QTest::newRow("retinol") << "pregnant"
                             << "Skin Nutrient Complex"
                             << "avoid";
    QTest::newRow("beta-carotene is no retinol") << "pregnant"
                                                 << "Eye Nutrient Complex"
                                                 << "";
    QTest::newRow("astragalus") << "immunosuppressants"
                                << "Astragalus Root"
                                << "avoid";
}

// The delivered catalogue's products are found by what their contents name, whatever they are called.
void TestInteractions::deliveredProductsMatchByContents() {
    QFETCH(QString, item);
    QFETCH(QString, product);
    QFETCH(QString, severity);
    Database db;
    db.open(QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb")));
    // Requires exactly one product of that name, so an empty result can never come from a product
    // missing from the catalogue.
    QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins WHERE Vit = ?"), {product}).toInt() == 1);
    const QList<SafetyFinding> found = Interactions::Check(profileOf({item}), {product}, *IngredientIndex::current(db));
    // Only the first finding's severity is compared.
    QCOMPARE(found.isEmpty() ? QString() : Interactions::SeverityText(found.first()), severity);
}

void TestInteractions::storedProfileAgainstTheCatalogueAsItIsNow() {
    TestEnv env;
    PatientRecord p;
    p.ptname = QStringLiteral("Ann Carlson");
    const int id = Patients::AddPatient(env.db, p);
    // Nettle and oat straw match no ingredient in the table, so this blend at first yields
    // nothing.
    env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit, CRGInfo, SupType, VitsperDay, NumberperDay) VALUES "
                               "('Clinic Blend', 'Our own mix of nettle and oat straw.', 0, 1, 1)"));
    // A class written by some later version, or by hand, is the clinician's text, never a failure.
    env.db.exec(QStringLiteral("INSERT INTO PtSafety (PatID, Item, Detail, AsOf) VALUES (?, 'anticoagulants', NULL, "
                               "'2026-05-01 00:00:00'), (?, 'glp1_agonists', 'weekly', '2026-05-01 00:00:00')"),
                {id, id});
    const SafetyProfile profile = SafetyProfiles::Load(env.db, id);
    // A known code goes to `codes`, while the unknown one is kept with its detail as "code:
    // detail" text.
    QCOMPARE(profile.codes(), QStringList{"anticoagulants"});
    QCOMPARE(profile.freeText(), QStringList{"glp1_agonists: weekly"});
    // The summary ends with the known label followed by the free text.
    QVERIFY(SafetyProfiles::SummaryText(profile).endsWith(
        QStringLiteral("Anticoagulants/antiplatelets; glp1_agonists: weekly")));
    QCOMPARE(Interactions::Check(env.db, id, {QStringLiteral("Clinic Blend")}), QList<SafetyFinding>{});

    // The clinic adds garlic to its blend: the kept ingredients give way to the new catalogue.
    env.db.exec(QStringLiteral("UPDATE Vitamins SET CRGInfo = 'Our own mix of nettle and garlic.' "
                               "WHERE Vit = 'Clinic Blend'"));
    // The lowercase name still finds the stored row, and the finding reports the name as it was
    // passed in.
    QCOMPARE(brief(Interactions::Check(env.db, id, {QStringLiteral("clinic blend")})),
             QStringList{"caution clinic blend (Garlic) with Anticoagulants/antiplatelets"});
}

void TestInteractions::confirmationDefaultsToNo() {
    TestEnv env;
    PatientRecord p;
    p.ptname = QStringLiteral("Ann Carlson");
    const int id = Patients::AddPatient(env.db, p);
    env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit, CRGInfo, SupType) VALUES "
                               "('Garlic Plus', 'Each tablet provides: aged garlic extract 600 mg.', 1), "
                               "('Leaf Plus', 'Each capsule provides: ginkgo leaf extract 120 mg.', 1), "
                               "('Plain', 'Each tablet provides: vitamin C 100 mg.', 0)"));
    SafetyProfiles::Save(env.db, id, profileOf({"anticoagulants"}));
    const QStringList chosen{"Garlic Plus", "Plain", "Leaf Plus"};
    // `ConfirmProducts` takes its answer from this queue, so it must be queued before the call.
    env.messages.answers.enqueue(Messages::Answer::No);
    QVERIFY(!Interactions::ConfirmProducts(*env.session, env.db, id, chosen));
    QCOMPARE(env.messages.entries.size(), 1);
    // `askNo` is the question whose default is No.
    QCOMPARE(env.messages.entries[0].kind, QStringLiteral("askNo"));
    const QString text = env.messages.entries[0].text;
    // Leaf Plus's avoid is listed before Garlic Plus's caution, although Garlic Plus was chosen
    // first.
    QVERIFY2(text.indexOf(QStringLiteral("AVOID - Leaf Plus")) < text.indexOf(QStringLiteral("CAUTION - Garlic Plus")),
             qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("Save anyway? No goes back to change the choice.")));
    env.messages.answers.enqueue(Messages::Answer::Yes);
    // The same findings answered Yes let the save go ahead.
    QVERIFY(Interactions::ConfirmProducts(*env.session, env.db, id, chosen));
    // Nothing found: nothing asked.
    env.messages.clear();
    // Plain has only vitamin C, so the call returns true without showing anything.
    QVERIFY(Interactions::ConfirmProducts(*env.session, env.db, id, {QStringLiteral("Plain")}));
    QCOMPARE(env.messages.entries.size(), 0);
}

void TestInteractions::schedulerSaveAsksFirst_data() {
    QTest::addColumn<bool>("saveAnyway");
    QTest::newRow("No goes back") << false;
    QTest::newRow("Yes stores") << true;
}

// The scheduler's Save, on the real screen: a levothyroxine patient's iron is to be kept apart.
void TestInteractions::schedulerSaveAsksFirst() {
    QFETCH(bool, saveAnyway);
    TestEnv env;
    Session& s = *env.session;
    // The returned query gives `lastInsertId`, which links the nutrient row to the new product.
    const QSqlQuery q = env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit, CRGInfo, SupType, VitsperDay, "
                                                   "NumberperDay) VALUES ('Iron One', 'Iron 25 mg.', 0, 1, 1)"));
    env.db.exec(QStringLiteral("INSERT INTO VitNutrient VALUES (?, 'iron_mg', 25)"), {env.db.lastInsertId(q)});
    const int patient = PatientFixture::addPatient(env, QStringLiteral("Ada Quill"));
    const int survey = PatientFixture::addSurvey(env, patient);
    SafetyProfiles::Save(env.db, patient, profileOf({"levothyroxine"}));
    // The scheduler is filled from the session's first slot, set up here as a selected iron slot.
    ScheduleSlot& slot = s.ScheduleSlots[0];
    slot.Selected = true;
    slot.Vit = QStringLiteral("Iron One");
    slot.Numperday = 1;
    slot.Timesperday = 1;
    slot.BotCount = 60;
    NoTabSheets tabs;
    SchedulerContext context(s, s.db, s, tabs);
    context.patientId = patient;
    context.surveyId = survey;
    frmSupScheduler2 scheduler(context);
    // The form is filled from the slots before `load`, which must succeed before Save is clicked.
    scheduler.fillFromSlots();
    QVERIFY(scheduler.load());
    env.messages.answers.enqueue(saveAnyway ? Messages::Answer::Yes : Messages::Answer::No);
    // Clicking Save asks the question first and takes the queued answer.
    scheduler.cmdSendtoVM_Click();
    QCOMPARE(env.messages.entries.first().kind, QStringLiteral("askNo"));
    QVERIFY(env.messages.entries.first().text.contains(
        QStringLiteral("SEPARATE BY 4 HOURS - Iron One (Iron) with Levothyroxine: ")));
    // A schedule is stored for the survey only when the answer was Yes.
    QCOMPARE(ScheduleStore::ForSurvey(s.db, survey).size(), saveAnyway ? 1 : 0);
    // After No, Save stays enabled so the choice can be changed and saved again; after a completed
    // save it is disabled.
    QCOMPARE(scheduler.findChild<QPushButton*>(QStringLiteral("cmdSendtoVM"))->isEnabled(), !saveAnyway);
}

// `QTEST_MAIN` runs every private slot as a test. The moc include is needed because the `Q_OBJECT`
// class is defined in this `.cpp` file.
QTEST_MAIN(TestInteractions)
#include "tst_interactions.moc"
