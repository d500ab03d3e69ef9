// How long the survey window takes to build and show, beside a bare window holding the same
// number of line edits. Run with QT_QPA_PLATFORM=offscreen (or under Xvfb) from the build tree:
//   bench/bench_survey --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "survey/SurveyState.h"
#include "survey/frmSurvey.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Answers every prompt with no, No, cancel or an empty string, so no dialog can wait for a user in
// the timed loop.
class NoMessages : public Messages {
public:
    void show(const QString&, const QString&, MsgIcon) override {}
    bool askYesNo(const QString&, const QString&, MsgIcon) override { return false; }
    Answer askYesNoCancel(const QString&, const QString&, MsgIcon) override { return Answer::No; }
    QString pickFolder(const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString inputText(const QString&, const QString&, const QString&, bool* ok) override {
        *ok = false;
        return {};
    }
};

struct World {
    World() {
        db.create(QDir(dir.path()).filePath(QStringLiteral("qn.mdb")));
        Schema::create(db);
        // Settings and Services are made in the body, once the temporary folder exists. Services
        // gets *settings, messages and clock. Members are destroyed in reverse order of
        // declaration, so services goes first and the three it was given outlive it.
        settings = std::make_unique<Settings>(QDir(dir.path()).filePath(QStringLiteral("Pellora.conf")));
        services = std::make_unique<Services>(*settings, messages, clock);
        // The captions come from the program folder this benchmark sits in.
        services->ProgramFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(".."));
        // Every third question gets an answer from 0 to 3 by its index: 0 gets "0", 3 gets "3", 6
        // gets "2".
        for (int i = 0; i < SurveyAnswers::QuestionCount; i += 3)
            stored.setAnswer(i, QString::number(i % 4));
    }
    QTemporaryDir dir;
    Database db;
    NoMessages messages;
    Clock clock;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Services> services;
    SurveyAnswers stored;
};

World& world() {
    static World w;
    return w;
}

// Arg 0 opens a blank new survey. Arg 1 copies the stored answers into a fresh SurveyState and
// opens it view-only, so the window also fills its fields from them.
void SurveyWindow(benchmark::State& state) {
    World& w = world();
    const bool loaded = state.range(0) == 1;
    for (auto _ : state) {
        SurveyState survey;
        if (loaded) {
            survey.SurveyAnswers = w.stored;
            survey.SurveyViewOnly = true;
        }
        SurveyContext context(*w.services, w.db, survey);
        context.patientSex = 2;
        context.headerText = QStringLiteral("Survey for Ann Carlson");
        // Showing and processing events brings the first layout and paint into the timed
        // iteration. Deleting at once keeps windows from piling up across iterations.
        auto* window = new frmSurvey(context);
        window->show();
        QCoreApplication::processEvents();
        delete window;
    }
    state.SetLabel(loaded ? "stored survey, view-only" : "new survey");
}
BENCHMARK(SurveyWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline: a plain widget with one line edit per question and nothing else, to set against
// the survey window.
void BareWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto* window = new QWidget;
        auto* grid = new QGridLayout(window);
        for (int i = 0; i < SurveyAnswers::QuestionCount; ++i)
            grid->addWidget(new QLineEdit, i % 28, i / 28);
        window->show();
        QCoreApplication::processEvents();
        delete window;
    }
    state.SetLabel("224 line edits");
}
BENCHMARK(BareWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform only when none is set. This has to happen before
    // QApplication is built, since that is when the platform plugin is chosen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
