// One whole analysis of a survey with about 60 answered questions: scoring, both tallies,
// duplicates and both result queries, against generated catalogues of 120, 1,000 and
// 10,000 products.
//   InMemory        the catalogue snapshot already in memory: scoring and tally work alone
//   UnchangedCatalogue  through the analysis state, the catalogue kept from the last run:
//                   what every analysis costs while nobody edits the catalogue
//   WithCatalogueRead  through a new analysis state, so each run reads the whole catalogue
//                   from SQLite: what the first analysis after a catalogue change costs
//   CatalogueRead   that read of the whole catalogue alone
//   StatementPerQuestion  the work-table way: one LIKE search and UPDATE per answered
//                   question, INSERT ... SELECT into _surveytmp, each statement on its own
//   StatementPerQuestionOneTransaction  the same inside one transaction (no commit per statement)
// Before timing, every catalogue size checks that the work-table way gives the same rows.
//   SafetyCheckCached  15 delivered products against a safety profile of five items, the catalogue's
//                   ingredients already kept: what each mark and question of the screens costs
//   SafetyCheckThroughDatabase  the same read through the database: the patient's profile and the
//                   catalogue stamp read, the kept ingredients reused
//   IngredientIndexBuild  reading the delivered catalogue's ingredients anew, as after a catalogue change
//   CompareSurveys  the survey comparison of one patient's 50 surveys in a store of 5,050: the
//                   bounded read of the range and the scoring of each survey from its answers

#include "analysis/Analysis.h"
#include "analysis/Catalogue.h"
#include "analysis/GroupScoring.h"
#include "analysis/Tally.h"
#include "compare/SurveyComparison.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Schema.h"
#include "patients/Patients.h"
#include "patients/SafetyProfile.h"
#include "supplements/Interactions.h"
#include "survey/SurveyAnswers.h"
#include "survey/SurveyGroups.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

// The analysis never asks anything; a question here is a fault.
class NoMessages : public Messages {
public:
    // Each method ends in fail, so any dialog or question raised during a run stops the whole
    // benchmark with its text on stderr. The methods that return a value need no return statement
    // because fail is noreturn.
    void show(const QString& text, const QString&, MsgIcon) override { fail(text); }
    bool askYesNo(const QString& text, const QString&, MsgIcon) override { fail(text); }
    Answer askYesNoCancel(const QString& text, const QString&, MsgIcon) override { fail(text); }
    QString pickFolder(const QString& c, const QString&) override { fail(c); }
    QString openFileName(const QString& c, const QString&, const QString&) override { fail(c); }
    QString saveFileName(const QString& c, const QString&, const QString&) override { fail(c); }
    QString inputText(const QString& t, const QString&, const QString&, bool*) override { fail(t); }

private:
    // It aborts rather than exits, so no destructors or benchmark reporting run after an
    // unexpected message.
    [[noreturn]] static void fail(const QString& text) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        std::abort();
    }
};

// Draws count distinct question numbers from 1 to QuestionCount; the set drops repeats and sorts
// them, so count must not exceed QuestionCount or the loop never ends. For example, draws of 17,
// 3, 17 and 42 with count 3 give "|3|17|42|". The pipes on both ends let a LIKE '%|17|%' match
// whole numbers only, so "|117|" does not match.
QString pipeList(std::mt19937& rng, int count) {
    std::uniform_int_distribution<int> question(1, SurveyAnswers::QuestionCount);
    std::set<int> picked;
    while (int(picked.size()) < count)
        picked.insert(question(rng));
    QString text = QStringLiteral("|");
    for (int n : picked)
        text += QString::number(n) + u'|';
    return text;
}

// Appends random vocabulary words, each followed by a space, until the text reaches length, then
// trims the trailing space. The result is therefore at least length minus one characters and may
// run a word past length.
QString words(std::mt19937& rng, int length) {
    static const char* const vocabulary[] = {"support", "for",     "normal",  "healthy", "function", "blend",
                                             "with",    "vitamin", "mineral", "herbal",  "enzyme",   "daily"};
    std::uniform_int_distribution<int> pick(0, 11);
    QString text;
    while (text.size() < length)
        text += QLatin1String(vocabulary[pick(rng)]) + u' ';
    return text.trimmed();
}

// A catalogue like the delivered one: 3-6 primary and 2-4 secondary links per product.
void fillCatalogue(Database& db, int products) {
    // The seed depends only on the product count, so each catalogue size gets its own catalogue,
    // and that catalogue is the same on every run for the check and the timings.
    std::mt19937 rng(20260615u + unsigned(products));
    std::uniform_int_distribution<int> primaryLinks(3, 6), secondaryLinks(2, 4), flag(0, 1), perDose(1, 3);
    // Only the placeholders vary per product; HasChanged, bottle quantities, default bottle and
    // the dosing-time columns are the same literal for every row.
    const QString sql = QStringLiteral(
        "INSERT INTO Vitamins (Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, NumberperDay, VitSugestions, "
        "TabSheetName, Alert, AlertText, HasChanged, Vegetarian, SupType, SupBotQuans, DefBotQuan, CRGInfo, "
        "UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, '|90|180|', '90', ?, '1', '0', '0', '1', '0', '1', '0', '0')");
    // All inserts share one transaction, so a 10,000-product catalogue commits once instead of
    // once per row.
    db.transaction([&] {
        for (int i = 1; i <= products; ++i) {
            // The number is zero-padded to five digits, for example "Product 00042", so the names
            // sort in the same order as their numbers.
            const QString name = QStringLiteral("Product %1").arg(i, 5, 10, QLatin1Char('0'));
            // Every tenth product carries an alert with text; the others bind a null AlertText.
            const int alert = i % 10 == 0 ? 1 : 0;
            // A braced initialiser list evaluates left to right, so the draws from rng happen in a
            // fixed order and the catalogue stays reproducible. The suggestion text is always
            // "Take 1 supplement(s) 3 times per day.", and NumberperDay is always 3.
            db.exec(sql, {name, words(rng, 80), pipeList(rng, primaryLinks(rng)), pipeList(rng, secondaryLinks(rng)),
                          perDose(rng), 3, QStringLiteral("Take %1 supplement(s) 3 times per day.").arg(1),
                          name + QStringLiteral(".pdf"), alert, alert ? QVariant(words(rng, 120)) : QVariant(),
                          flag(rng), flag(rng), words(rng, 400)});
        }
    });
}

// About 60 answered questions spread over the survey; the seed gives G6 and G5 as concerns.
SurveyAnswers sampleSurvey() {
    // The fixed seed gives the same survey on every run, so the concern groups and row counts
    // printed by checkSameRows stay stable.
    std::mt19937 rng(7u);
    std::uniform_int_distribution<int> index(0, SurveyAnswers::QuestionCount - 1), value(1, 3);
    SurveyAnswers survey;
    int answered = 0;
    // Indices that are already answered are drawn again rather than counted. This gives exactly 60
    // distinct answered questions, each with a value from 1 to 3.
    while (answered < 60) {
        const int i = index(rng);
        if (!survey.isBlank(i))
            continue;
        survey.setAnswer(i, QString::number(value(rng)));
        ++answered;
    }
    return survey;
}

// Turns each row into "Vit:TmpCount:TmpCountS", the same form readQuery builds, so the two ways
// compare as string lists with order included.
QStringList describe(const TallyRows& rows) {
    QStringList out;
    for (const TallyRow& row : rows)
        out << QStringLiteral("%1:%2:%3").arg(row->Vit).arg(row.TmpCount).arg(row.TmpCountS);
    return out;
}

// One temporary database per catalogue size. Members are built in declaration order, so dir exists
// before the constructor body creates the file in it. On destruction the database goes before dir
// removes its folder, and services goes before the settings, messages and clock it is built from.
struct World {
    explicit World(int products) {
        db.create(QDir(dir.path()).filePath(QStringLiteral("qn.mdb")));
        Schema::create(db);
        db.exec(QStringLiteral("INSERT INTO ProgInfo (ProdSelect, progversion) VALUES (0, '1.0.0')"));
        fillCatalogue(db, products);
        settings = std::make_unique<Settings>(QDir(dir.path()).filePath(QStringLiteral("Pellora.conf")));
        services = std::make_unique<Services>(*settings, messages, clock);
        // The snapshot is loaded once, after the fill, and serves InMemory and checkSameRows;
        // nothing reloads it if the catalogue changes.
        catalogue = Catalogue::load(db);
    }
    QTemporaryDir dir;
    Database db;
    std::unique_ptr<Settings> settings;
    NoMessages messages;
    Clock clock;
    std::unique_ptr<Services> services;
    AnalysisState analysis;
    SurveyAnswers survey = sampleSurvey();
    std::shared_ptr<const Catalogue> catalogue;
};

// It holds one World per catalogue size, built on first request and cleared at the end of main.
std::map<int, std::unique_ptr<World>> worlds;

// operator[] inserts an empty pointer on first use, which is then filled. Every benchmark of one
// size therefore shares the same database and analysis state.
World& world(int products) {
    auto& w = worlds[products];
    if (!w)
        w = std::make_unique<World>(products);
    return *w;
}

struct Result {
    TallyRows prime;
    TallyRows sec;
};

// High groups come first because both tallies take them. The secondary rows are appended before
// FindDupes, so duplicates are looked for across both tallies together. Prime and Sec are then two
// filtered views of that one row list.
Result analyseInMemory(const SurveyAnswers& survey, const Catalogue& catalogue) {
    const HighGroups high = FindHighGroups(survey);
    TallyRows rows = TotalSurvey(survey, catalogue, high.primary, high.secondary);
    rows += TotalSurveySecondary(survey, catalogue, high.primary, high.secondary);
    FindDupes(rows);
    return {OpenTallyQuery(rows, QStringLiteral("Prime"), 0, 0), OpenTallyQuery(rows, QStringLiteral("Sec"), 0, 0)};
}

// SurveyTmp is cleared first because the same state is reused from run to run. Whatever else the
// state keeps from earlier runs stays, and that is the saving UnchangedCatalogue measures.
Result analyseThroughState(World& w, AnalysisState& a) {
    a.SurveyTmp.clear();
    FindHighGroups(*w.services, w.survey, a);
    TotalSurvey(*w.services, w.db, w.survey, a);
    TotalSurveySecondary(*w.services, w.db, w.survey, a);
    FindDupes(a);
    return {OpenTallyQuery(a, QStringLiteral("Prime"), 0, 0), OpenTallyQuery(a, QStringLiteral("Sec"), 0, 0)};
}

// The work-table way, statement by statement; each statement commits on its own.
const char* const kTallyColumns = "Vit, VitDesc, TmpCount, VitsperDay, NumberperDay, VitSugestions, TabSheetName, "
                                  "Alert, AlertText, Vegetarian, SupType, SupBotQuans, DefBotQuan, CRGInfo, "
                                  "UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS";

// Columns 3 to 22 are read into DoNotOptimize so each row's full width is paid for, but only the
// name and both counts go into the compared string. The condition is appended as raw SQL, and
// callers pass only fixed text.
QStringList readQuery(Database& db, const QString& condition) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT TmpCount, TmpCountS, Vit, VitDesc, VitsperDay, NumberperDay, "
                                         "VitSugestions, TabSheetName, Alert, AlertText, Vegetarian, SupType, "
                                         "SupBotQuans, DefBotQuan, CRGInfo, UA, BF, TenAM, Lunch, ThreePM, Supper, "
                                         "SevenPM, BS FROM _surveytmp WHERE ") +
                          condition);
    QStringList rows;
    while (q.next()) {
        for (int c = 3; c < 23; ++c)
            benchmark::DoNotOptimize(q.value(c));
        rows << QStringLiteral("%1:%2:%3").arg(q.value(2).toString()).arg(q.value(0).toInt()).arg(q.value(1).toInt());
    }
    return rows;
}

std::pair<QStringList, QStringList> analyseStatementPerQuestion(Database& db, const SurveyAnswers& survey) {
    // Leftovers from the previous run or from checkSameRows are cleared, so each run starts from
    // empty work tables.
    db.exec(QStringLiteral("DELETE FROM Groups"));
    db.exec(QStringLiteral("DELETE FROM _grouptmp"));
    db.exec(QStringLiteral("DELETE FROM _surveytmp"));

    const GroupTotalList totals = GroupTotalsOf(survey);
    for (int g = 0; g < GroupCount; ++g)
        db.exec(QStringLiteral("INSERT INTO Groups (groupname, GroupTotal) VALUES (?, ?)"),
                {QString::fromLatin1(SymptomGroups[g].code), totals[g]});
    // The group ranking is a copy sorted by total descending. Each priority sets GRank to its rank
    // only when the group's total reaches that priority's minimum, and rows with zero total or
    // zero rank are then dropped.
    db.exec(QStringLiteral("INSERT INTO _grouptmp (groupname, GroupTotal) SELECT groupname, GroupTotal FROM Groups "
                           "ORDER BY GroupTotal DESC"));
    for (const GroupPriority& p : GroupPriorities)
        db.exec(QStringLiteral("UPDATE _grouptmp SET GRank = CASE WHEN GroupTotal >= ? THEN ? ELSE 0 END "
                               "WHERE groupname = ?"),
                {p.minimum, p.rank, QString::fromLatin1(p.code)});
    db.exec(QStringLiteral("DELETE FROM _grouptmp WHERE GroupTotal = 0 OR GRank = 0"));
    QSqlQuery ranked =
        db.exec(QStringLiteral("SELECT groupname, GRank, GroupTotal FROM _grouptmp ORDER BY GRank, GroupTotal"));
    // The two rows with the lowest rank become the concerns, with the smaller total first on equal
    // rank. NoGroup stays in place when fewer than two groups survive, and the tally loop skips
    // it.
    QString concerns[2] = {NoGroup, NoGroup};
    for (int i = 0; i < 2 && ranked.next(); ++i)
        concerns[i] = ranked.value(0).toString();
    // finish releases the open result before the tables it reads are cleared.
    ranked.finish();
    db.exec(QStringLiteral("DELETE FROM Groups"));
    db.exec(QStringLiteral("DELETE FROM _grouptmp"));

    // The first pass counts primary links into TmpCount; the second counts secondary links into
    // TmpCountS and also copies that column. Because TmpCount was reset to 0 after the first pass,
    // secondary rows carry TmpCount 0.
    for (const char* column : {"TmpCount", "TmpCountS"}) {
        const QString count = QLatin1String(column);
        const QString link =
            count == QLatin1String("TmpCount") ? QStringLiteral("AnswerLink") : QStringLiteral("AnswerLinkS");
        QString columns = QLatin1String(kTallyColumns);
        if (count == QLatin1String("TmpCountS"))
            columns += QStringLiteral(", TmpCountS");
        // Each concern group is tallied on its own: reset the counts, add the answers in its
        // question range, copy the products with a non-zero count, reset again. A product linked
        // in both groups therefore gets two rows here.
        for (const QString& group : concerns) {
            const auto range = GroupQuestionRange(group);
            if (group == NoGroup || !range)
                continue;
            db.exec(QStringLiteral("UPDATE Vitamins SET %1 = 0").arg(count));
            // The range holds 0-based indices, while the link lists hold 1-based numbers, hence i
            // + 1. For example, index 16 answered "2" adds 2 to every product whose list contains
            // "|17|".
            for (int i = range->first; i <= range->last; ++i)
                if (!survey.isBlank(i))
                    db.exec(QStringLiteral("UPDATE Vitamins SET %1 = %1 + ? WHERE %2 LIKE ?").arg(count, link),
                            {survey.value(i), QStringLiteral("%|%1|%").arg(i + 1)});
            // The rows are inserted sorted by count descending, then VitID. rowid follows
            // insertion order, which the duplicate step relies on.
            db.exec(QStringLiteral("INSERT INTO _surveytmp (%1) SELECT %1 FROM Vitamins WHERE %2 <> 0 "
                                   "ORDER BY %2 DESC, VitID")
                        .arg(columns, count));
            db.exec(QStringLiteral("UPDATE Vitamins SET %1 = 0").arg(count));
        }
    }

    // Names are collected and the cursor finished before any delete, so the table is not changed
    // while it is being read.
    QSqlQuery dupes =
        db.exec(QStringLiteral("SELECT Vit, count(Vit) FROM _surveytmp GROUP BY Vit HAVING count(Vit) > 1"));
    QStringList names;
    while (dupes.next())
        names << dupes.value(0).toString();
    dupes.finish();
    // Keeping the lowest rowid keeps the first-inserted row. A product found in both tallies
    // therefore stays as its primary row, and one found in both concerns stays as the row from the
    // first concern.
    for (const QString& name : names)
        db.exec(QStringLiteral("DELETE FROM _surveytmp WHERE Vit = ? AND rowid <> "
                               "(SELECT min(rowid) FROM _surveytmp WHERE Vit = ?)"),
                {name, name});

    return {readQuery(db, QStringLiteral("TmpCount <> 0")), readQuery(db, QStringLiteral("TmpCountS <> 0"))};
}

// Compares the in-memory run, a state run that reads the catalogue, a second state run that reuses
// it, and the work-table way. Any difference in names, counts or order exits with status 1 before
// anything is timed. Calling it also builds the World for that size outside the timings.
void checkSameRows(int products) {
    World& w = world(products);
    const Result memory = analyseInMemory(w.survey, *w.catalogue);
    const Result viaState = analyseThroughState(w, w.analysis);
    const Result kept = analyseThroughState(w, w.analysis);
    const auto reference = analyseStatementPerQuestion(w.db, w.survey);
    if (describe(memory.prime) != reference.first || describe(memory.sec) != reference.second ||
        describe(viaState.prime) != reference.first || describe(viaState.sec) != reference.second ||
        describe(kept.prime) != reference.first || describe(kept.sec) != reference.second) {
        std::fprintf(stderr, "%d products: the in-memory analysis and the work-table way differ\n", products);
        std::exit(1);
    }
    // Prints the two concern groups with their totals and the row counts, so a change in the
    // generated data shows up next to the timings.
    const HighGroups high = FindHighGroups(w.survey);
    std::fprintf(stderr, "%5d products: %s %d / %s %d; %lld Prime and %lld Sec rows, same both ways\n", products,
                 qPrintable(high.primary), high.primaryTotal, qPrintable(high.secondary), high.secondaryTotal,
                 qlonglong(memory.prime.size()), qlonglong(memory.sec.size()));
}

// The loop touches no database; only scoring, tallies, duplicates and the two queries are timed.
void InMemory(benchmark::State& state) {
    World& w = world(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseInMemory(w.survey, *w.catalogue));
}

void UnchangedCatalogue(benchmark::State& state) {
    World& w = world(int(state.range(0)));
    analyseThroughState(w, w.analysis); // the catalogue is kept from an earlier run
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseThroughState(w, w.analysis));
}

void WithCatalogueRead(benchmark::State& state) {
    World& w = world(int(state.range(0)));
    for (auto _ : state) {
        // The fresh state is built inside the timed loop, so its construction counts with the
        // catalogue read it causes.
        AnalysisState fresh;
        benchmark::DoNotOptimize(analyseThroughState(w, fresh));
    }
}

void CatalogueRead(benchmark::State& state) {
    World& w = world(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Catalogue::load(w.db));
}

void StatementPerQuestion(benchmark::State& state) {
    World& w = world(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseStatementPerQuestion(w.db, w.survey));
}

// The same statements in one transaction: what is left without a commit per statement.
void StatementPerQuestionOneTransaction(benchmark::State& state) {
    World& w = world(int(state.range(0)));
    for (auto _ : state)
        w.db.transaction([&] { benchmark::DoNotOptimize(analyseStatementPerQuestion(w.db, w.survey)); });
}

// One patient with 50 surveys a month apart among 500 others with 10 each.
struct SurveyWorld {
    // The fixed seed makes the store the same on every run. Each survey draws 20 to 90 answers at
    // random indices, and a repeated index overwrites the earlier answer, so a survey may hold
    // fewer answers than drawn.
    SurveyWorld() {
        db.create(QDir(dir.path()).filePath(QStringLiteral("qn.mdb")));
        Schema::create(db);
        std::mt19937 rng(50u);
        std::uniform_int_distribution<int> index(0, SurveyAnswers::QuestionCount - 1), value(1, 3), answered(20, 90);
        auto answers = [&] {
            SurveyAnswers survey;
            for (int n = answered(rng); n > 0; --n)
                survey.setAnswer(index(rng), QString::number(value(rng)));
            return AnswerString(survey);
        };
        const QDateTime start(QDate(2022, 1, 10), QTime(9, 30));
        db.transaction([&] {
            // Patient 0 gets 50 surveys and the other 500 patients get 10 each, for 5,050 in all.
            // Patient p's surveys fall p minutes after the month's start time, so first and last
            // span exactly patient 0's 50 surveys, from January 2022 to February 2026.
            for (int p = 0; p <= 500; ++p) {
                QSqlQuery q = db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES (?)"),
                                      {QStringLiteral("Patient %1").arg(p)});
                const int id = int(db.lastInsertId(q));
                const int surveys = p == 0 ? 50 : 10;
                if (p == 0)
                    patient = id;
                for (int i = 0; i < surveys; ++i) {
                    const QDateTime when = start.addMonths(i).addSecs(p * 60);
                    if (p == 0 && i == 0)
                        first = when;
                    if (p == 0)
                        last = when;
                    db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Dat, Surv_Ans, ForReview) "
                                           "VALUES (?, ?, ?, 0)"),
                            {id, DateText::toDb(when), answers()});
                }
            }
        });
    }
    QTemporaryDir dir;
    Database db;
    int patient = 0;
    QDateTime first, last;
};

std::unique_ptr<SurveyWorld> surveyStore;

void CompareFiftySurveys(benchmark::State& state) {
    if (!surveyStore)
        surveyStore = std::make_unique<SurveyWorld>();
    SurveyWorld& w = *surveyStore;
    // This is checked once before timing; if the range ever stops returning the patient's 50
    // surveys, the benchmark reports an error instead of timing smaller work.
    if (CompareSurveys(SurveysInRange(w.db, w.patient, w.first, w.last)).size() != 50) {
        state.SkipWithError("the range does not hold the patient's 50 surveys");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareSurveys(SurveysInRange(w.db, w.patient, w.first, w.last),
                                                [](int p) { benchmark::DoNotOptimize(p); }));
}

// A copy of the delivered database with one patient and her safety profile.
struct SafetyWorld {
    // The delivered database beside the build folder is copied into a temporary folder. The added
    // patient, the saved profile and the stamp bumps therefore never touch the delivered file, and
    // a missing file aborts before any timing.
    SafetyWorld() {
        const QString delivered = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../qn.mdb"));
        const QString path = dir.filePath(QStringLiteral("qn.mdb"));
        if (!QFile::copy(delivered, path)) {
            std::fprintf(stderr, "no delivered database at %s\n", qPrintable(delivered));
            std::abort();
        }
        db.open(path);
        PatientRecord p;
        p.ptname = QStringLiteral("Bench Patient");
        patient = Patients::AddPatient(db, p);
        for (const char* code : {"pregnant", "anticoagulants", "levothyroxine", "diabetes_medicines", "kidney_disease"})
            profile.items << SafetyItem{QLatin1String(code), {}};
        profile.asOf = QDate(2026, 6, 1);
        SafetyProfiles::Save(db, patient, profile);
        for (const char* name :
             {"Omega-3 Fish Oil 1000", "Ginkgo Leaf 120", "Iron Bisglycinate 25", "Calcium Magnesium Citrate",
              "Chromium Picolinate 200", "Berberine Balance", "Potassium & Magnesium Aspartate", "Vitamin D3 2000",
              "Stress B Complex", "Probiotic 12-Strain", "Turmeric & Black Pepper", "Aged Garlic Extract",
              "Magnesium Glycinate 120", "Selenium 200", "Milk Thistle Seed 250"})
            products << QLatin1String(name);
    }
    QTemporaryDir dir;
    Database db;
    int patient = 0;
    SafetyProfile profile;
    QStringList products;
};

std::unique_ptr<SafetyWorld> safetyWorld;

// Built on first use and shared by the three safety benchmarks, so the patient and profile are
// written only once per run.
SafetyWorld& safety() {
    if (!safetyWorld)
        safetyWorld = std::make_unique<SafetyWorld>();
    return *safetyWorld;
}

void SafetyCheckCached(benchmark::State& state) {
    SafetyWorld& w = safety();
    // The index is fetched once, outside the loop, so only the check itself is timed.
    const std::shared_ptr<const IngredientIndex> index = IngredientIndex::current(w.db);
    const qsizetype found = Interactions::Check(w.profile, w.products, *index).size();
    // Requiring at least ten findings makes a database whose products or profile no longer match
    // fail visibly rather than time an empty check.
    if (found < 10) {
        state.SkipWithError("the products should give at least ten findings");
        return;
    }
    state.counters["findings"] = double(found);
    for (auto _ : state)
        benchmark::DoNotOptimize(Interactions::Check(w.profile, w.products, *index));
}

void SafetyCheckThroughDatabase(benchmark::State& state) {
    SafetyWorld& w = safety();
    for (auto _ : state)
        benchmark::DoNotOptimize(Interactions::Check(w.db, w.patient, w.products));
}

void IngredientIndexBuild(benchmark::State& state) {
    SafetyWorld& w = safety();
    for (auto _ : state) {
        // Every catalogue write moves the stamp, so the next check reads the ingredients again.
        w.db.exec(QStringLiteral("UPDATE ProgInfo SET CatalogueStamp = CatalogueStamp + 1"));
        benchmark::DoNotOptimize(IngredientIndex::current(w.db));
    }
}

} // namespace

// The safety and comparison benchmarks take no argument. The analysis ones run once per catalogue
// size and reuse the World that checkSameRows has already built.
BENCHMARK(SafetyCheckCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(SafetyCheckThroughDatabase)->Unit(benchmark::kMicrosecond);
BENCHMARK(IngredientIndexBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompareFiftySurveys)->Unit(benchmark::kMicrosecond);
BENCHMARK(InMemory)->Arg(120)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnchangedCatalogue)->Arg(120)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(WithCatalogueRead)->Arg(120)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CatalogueRead)->Arg(120)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StatementPerQuestion)->Arg(120)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StatementPerQuestionOneTransaction)->Arg(120)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // The application object comes first because the databases, the settings and
    // applicationDirPath all need Qt running.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // All three sizes are checked and built before any timing, so a mismatch stops the run and
    // World construction never falls inside a benchmark.
    for (int products : {120, 1000, 10000})
        checkSameRows(products);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    worlds.clear(); // the database connections close while Qt is still up
    // The survey store and safety copy are released here, before the application object, for the
    // same reason as the worlds.
    surveyStore.reset();
    safetyWorld.reset();
    return 0;
}
