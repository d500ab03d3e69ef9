// The survey report from "OK" in the print dialog to the preview on screen: scoring, gather,
// fill, the packed copy, the PDF from LibreOffice and the preview window, on the delivered
// template with a full report (15 schedule rows, 15 tally lines, five complaints).
//   Fill               the filler alone: template read, every bookmark filled, XML written out
//   FillAndPack        the same written as the .odt copy a preview keeps
//   PreviewWarm        the whole way with LibreOffice already listening (every report after the first)
//   PreviewCold        the whole way starting LibreOffice first, on a profile set up before
//                      (the first report of a run)
//   PreviewFirstEver   the same on a new profile (the first report on this computer)
//   PreviewOneShot     the whole way with an office started for each conversion
//                      (soffice --convert-to; what is left without LibreOffice's Python bridge)
// Run from the build tree on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen bench/bench_reports
#include "analysis/AnalysisState.h"
#include "clinic/Clinic.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "reports/Education.h"
#include "reports/LibreOfficeEngine.h"
#include "reports/MergePlan.h"
#include "reports/OdfDocument.h"
#include "reports/Reports.h"
#include "survey/SurveyState.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Any message during a run is a fault of the benchmark's world: say it and go on.
class LoudMessages : public Messages {
public:
    void show(const QString& text, const QString&, MsgIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool askYesNo(const QString&, const QString&, MsgIcon) override { return false; }
    Answer askYesNoCancel(const QString&, const QString&, MsgIcon) override { return Answer::Cancel; }
    QString pickFolder(const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString inputText(const QString&, const QString&, const QString&, bool* ok) override {
        *ok = false;
        return {};
    }
};

QString programFolder() {
    // The benchmark sits in bench/ of the build tree, which is laid out as the program folder.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(".."));
}

struct World {
    World() : settings(QDir(dir.path()).filePath(QStringLiteral("Pellora.conf"))), services(settings, messages, clock) {
        services.ProgramFolder = programFolder();
        db.create(QDir(dir.path()).filePath(QStringLiteral("qn.mdb")));
        Schema::create(db);
        ClinicData clinic;
        clinic.CoName = QStringLiteral("Harbor Wellness");
        clinic.CoAddress = QStringLiteral("12 Main Street");
        clinic.CoCity = QStringLiteral("Springfield");
        clinic.CoState = QStringLiteral("IL");
        clinic.CoZip = QStringLiteral("62701");
        clinic.CoPhone = QStringLiteral("(217) 555-0100");
        clinic.CoFax = QStringLiteral("(217) 555-0199");
        Clinic::Save(db, clinic);
        db.exec(QStringLiteral("INSERT INTO ptdata (ptsysid, ptname) VALUES (1, 'Jane Patient')"));
        db.exec(QStringLiteral("INSERT INTO Survey (Sur_ID, PT_ID, Surv_Dat, Surv_Ans) VALUES (1, 1, "
                               "'2026-06-01 09:00:00', '')"));
        for (int i = 0; i < 15; ++i) {
            db.exec(QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement, VitInfo, Instructions, UA, BF, "
                                   "TenAM, Lunch, ThreePM, Supper, SevenPM, BS) "
                                   "VALUES (1, 1, ?, ?, ?, '1', '0', '2', '0', '0', '1', '0', '2')"),
                    {QStringLiteral("Supplement number %1").arg(i), QStringLiteral("Supports the liver and digestion"),
                     QStringLiteral("Take 2 supplement(s) 3 times per day with meals.")});
        }
        // Answers that make Group 1 the first concern and Group 2 the second, a few per group.
        for (int i = 0; i < 6; ++i)
            survey.SurveyAnswers.setAnswer(i, QStringLiteral("3"));
        for (int i = 20; i < 24; ++i)
            survey.SurveyAnswers.setAnswer(i, QStringLiteral("2"));
        for (int k = 0; k < 5; ++k)
            survey.SurveyAnswers.setComplaint(k, QStringLiteral("Complaint line %1 in the patient's words").arg(k + 1));
        survey.ComplaintProtocols[0] = QStringLiteral("Digestive Enzyme Complex, Ginger Root");
        survey.CurrentSurveyId = 1;
    }

    // A full field set for the filler alone.
    ReportFieldSet fullFields() const {
        ReportFieldSet f;
        f.CoName = QStringLiteral("Harbor Wellness");
        f.CoAddress = QStringLiteral("12 Main Street");
        f.CoCityStZip = QStringLiteral("Springfield IL, 62701");
        f.CoPhone = QStringLiteral("(217) 555-0100");
        f.CoFax = QStringLiteral("(217) 555-0199");
        f.PTName = QStringLiteral("Jane Patient");
        f.PracName = QStringLiteral("Dr. Lee");
        f.TopOneGroup = QStringLiteral("Primary Concern: Group 1 - Sympathetic Dominance");
        f.TopOneScore = QStringLiteral("Score: 18");
        f.GroupOneText = GroupTextGen(QStringLiteral("G1"));
        f.TopTwoGroup = QStringLiteral("Secondary Concern: Group 2 - Parasympathetic Dominance");
        f.TopTwoScore = QStringLiteral("Score: 8");
        f.GrouptwoText = GroupTextGen(QStringLiteral("G2"));
        for (int i = 0; i < 15; ++i) {
            f.Sup[size_t(i)] = QStringLiteral("Supplement %1 - 2 sup 3 X per day").arg(i);
            ReportRow& row = f.Rows[size_t(i)];
            row.SelSup = row.PtSupname = QStringLiteral("Supplement number %1").arg(i);
            row.SupInst = QStringLiteral("Take 2 supplement(s) 3 times per day with meals.");
            row.PtSupInfo = QStringLiteral("Supports the liver and digestion");
            row.times = {QStringLiteral("1"), {}, QStringLiteral("2"), {}, {},
                         QStringLiteral("1"), {}, QStringLiteral("2")};
        }
        for (int k = 0; k < 5; ++k)
            f.Comp[size_t(k)] = QStringLiteral("Complaint line %1 in the patient's words").arg(k + 1);
        f.CompSups[0] = QStringLiteral("Digestive Enzyme Complex, Ginger Root");
        return f;
    }

    // "OK" to the preview on screen, once.
    void preview(LibreOfficeEngine& engine) {
        ReportContext c(services, db, survey, analysis, reports, engine);
        c.patientName = QStringLiteral("Jane Patient");
        RunReport(c, {ReportKinds::PLReport, PrintMethods::Preview, QStringLiteral("Dr. Lee"), false, false});
        QCoreApplication::processEvents(); // the window painted
        if (!engine.preview() || !engine.preview()->isVisible())
            std::fprintf(stderr, "no preview was shown\n");
    }

    QTemporaryDir dir;
    Settings settings;
    LoudMessages messages;
    Clock clock;
    Services services;
    Database db;
    SurveyState survey;
    AnalysisState analysis;
    ReportState reports;
};

World& world() {
    static World w;
    return w;
}

QString templatePath() {
    return ProgramDocumentPath(programFolder(), QStringLiteral("PLReport.doc"));
}

std::unique_ptr<LibreOfficeEngine> makeEngine(const QString& cache, bool keepWarm) {
    LibreOfficeEngine::Options options;
    options.office.cacheFolder = cache;
    options.office.keepWarm = keepWarm;
    options.workFolder = QDir(cache).filePath(QStringLiteral("work"));
    return std::make_unique<LibreOfficeEngine>(options);
}

void closePreview(LibreOfficeEngine& engine) {
    if (engine.preview())
        engine.preview()->close();
    QCoreApplication::processEvents();
}

void BM_Fill(benchmark::State& state) {
    const MergePlan plan = SurveyReportPlan(world().fullFields());
    const QString path = templatePath();
    for (auto _ : state) {
        OdfDocument doc = OdfDocument::load(path);
        for (const MergeStep& step : plan)
            step.remove ? doc.removeBookmarked(step.bookmark) : doc.insertAfter(step.bookmark, step.text);
        benchmark::DoNotOptimize(doc.flatXml());
    }
    state.counters["steps"] = double(plan.size());
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

void BM_FillAndPack(benchmark::State& state) {
    const MergePlan plan = SurveyReportPlan(world().fullFields());
    const QString path = templatePath();
    const QString copy = QDir(world().dir.path()).filePath(QStringLiteral("_rpttmp.odt"));
    for (auto _ : state) {
        OdfDocument doc = OdfDocument::load(path);
        for (const MergeStep& step : plan)
            step.remove ? doc.removeBookmarked(step.bookmark) : doc.insertAfter(step.bookmark, step.text);
        doc.save(copy);
    }
}
BENCHMARK(BM_FillAndPack)->Unit(benchmark::kMillisecond);

void BM_PreviewWarm(benchmark::State& state) {
    QTemporaryDir cache;
    auto engine = makeEngine(cache.path(), true);
    world().preview(*engine); // starts LibreOffice
    closePreview(*engine);
    for (auto _ : state) {
        world().preview(*engine);
        state.PauseTiming();
        closePreview(*engine);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewWarm)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_PreviewCold(benchmark::State& state) {
    QTemporaryDir cache;
    {
        // A profile set up by an earlier run of the program.
        auto first = makeEngine(cache.path(), true);
        world().preview(*first);
        closePreview(*first);
    }
    for (auto _ : state) {
        auto engine = makeEngine(cache.path(), true);
        world().preview(*engine);
        state.PauseTiming();
        closePreview(*engine);
        engine.reset(); // LibreOffice ends with the program
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewCold)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PreviewFirstEver(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_unique<QTemporaryDir>();
        state.ResumeTiming();
        auto engine = makeEngine(cache->path(), true);
        world().preview(*engine);
        state.PauseTiming();
        closePreview(*engine);
        engine.reset();
        cache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewFirstEver)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_PreviewOneShot(benchmark::State& state) {
    QTemporaryDir cache;
    auto engine = makeEngine(cache.path(), false);
    world().preview(*engine); // the profile set up
    closePreview(*engine);
    for (auto _ : state) {
        world().preview(*engine);
        state.PauseTiming();
        closePreview(*engine);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewOneShot)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
