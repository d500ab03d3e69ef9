/*
 * Widget tests for the survey comparison screen frmCompSurv and the chart window frmChartData,
 * driven through their buttons as a user would. A patient is picked in the patient browser and two
 * dates in the survey list through the "..." buttons. OK runs the comparison and fills the grid,
 * and Chart opens the chart over the grid's rows. CompareScreen records the calls the screen makes
 * to its progress window, so the shown texts and values can be checked directly. The last test
 * runs a comparison from the main window while an unsaved survey is open and checks that the
 * survey and the session are left as they were.
 */
#include "app/ListBar.h"
#include "app/SurveyScreens.h"
#include "app/frmmain.h"
#include "compare/frmChartData.h"
#include "compare/frmCompSurv.h"
#include "controls/ScreenKit.h"
#include "controls/txtquestion.h"
#include "patients/frmbrowse.h"
#include "support/PatientFixture.h"
#include "support/SurveyFixture.h"
#include "survey/FrmSelectSurv.h"
#include "survey/frmSurvey.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace PatientFixture;
using SurveyFixture::answersWith;

namespace {

// A time with seconds; the date boxes and the grid show it in the locale's short format.
const QDateTime kFirst(QDate(2026, 2, 3), QTime(10, 20, 30));
const QString kAnalyzing = QStringLiteral("Analyzing Data, Please Wait...");
const QString kRefreshing = QStringLiteral("Refreshing Table, Please Wait...");

// Finds a button by object name, giving null if there is none.
QPushButton* button(QWidget* w, const char* name) {
    return w->findChild<QPushButton*>(QLatin1String(name));
}

// QVERIFY2 returns only from this helper when the button is missing, reporting its name, so the
// calling test goes on afterwards.
void click(QWidget* w, const char* name) {
    QPushButton* b = button(w, name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

QString boxText(QWidget* w, const char* name) {
    return w->findChild<QLineEdit*>(QLatin1String(name))->text();
}

// Formats a time as the date boxes and grid cells are expected to show it, in the current locale's
// short form.
QString shown(const QDateTime& when) {
    return QLocale().toString(when, QLocale::ShortFormat);
}

// "..." beside the patient, and the patient picked in the browser as a user would.
void choosePatient(frmCompSurv* screen, const QString& name) {
    // The handler is registered before the click because the browser it acts on is opened by that
    // click. It waits for rows to load, selects the row with the given name and presses OK.
    whenModal<frmbrowse>([name](frmbrowse* browse) {
        QTRY_VERIFY(browse->rowCount() > 0);
        const QAbstractItemModel* m = browse->grid()->model();
        // If several rows carry the name, the last one stays selected; if none does, the current
        // row is left as it was.
        for (int row = 0; row < m->rowCount(); ++row)
            if (m->index(row, frmbrowse::ColName).data().toString() == name)
                browse->grid()->setCurrentIndex(m->index(row, frmbrowse::ColName));
        click(browse, "cmdOK");
    });
    click(screen, "cmdBrowse");
}

// "..." beside a date, and row of the survey list picked.
void chooseDate(frmCompSurv* screen, const char* which, int row) {
    // The survey list is found by polling for a visible FrmSelectSurv child rather than by a modal
    // hook. The helper picks the given row, presses OK and then requires the list to be hidden.
    click(screen, which);
    FrmSelectSurv* list = nullptr;
    auto visibleList = [&] {
        for (FrmSelectSurv* l : screen->findChildren<FrmSelectSurv*>())
            if (l->isVisible())
                return l;
        return static_cast<FrmSelectSurv*>(nullptr);
    };
    QTRY_VERIFY((list = visibleList()) != nullptr);
    list->grid()->setCurrentIndex(list->grid()->model()->index(row, 0));
    click(list, "cmdOK");
    QVERIFY(!list->isVisible());
}

// Reads every column of one grid row as display text.
QStringList gridRow(frmCompSurv* screen, int row) {
    QStringList out;
    const QAbstractItemModel* m = screen->grid()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->index(row, c).data().toString();
    return out;
}

// The sums frmChartData reports for slots 1 to ChartSlotCount.
QList<int> bars(frmChartData* chart) {
    QList<int> out;
    for (int slot = 1; slot <= ChartSlotCount; ++slot)
        out << chart->GetChartData(slot);
    return out;
}

// What the chart draws, not only what it summed.
QList<int> drawnBars(frmChartData* chart) {
    // Reads the first bar set of the first series in the bar chart; with no series the list stays
    // empty, which is not the same as a list of zeros.
    auto* series = qobject_cast<QBarSeries*>(chart->barView()->chart()->series().value(0));
    QList<int> out;
    for (int i = 0; series && i < series->barSets().value(0)->count(); ++i)
        out << int(series->barSets().value(0)->at(i));
    return out;
}

// Gives a list of ChartSlotCount zeros with the given 1-based slots set; for example, {{6, 30}}
// puts 30 at index 5.
QList<int> onlyAt(std::initializer_list<std::pair<int, int>> slotValues) {
    QList<int> out(ChartSlotCount, 0);
    for (const auto& [slot, value] : slotValues)
        out[slot - 1] = value;
    return out;
}

// The comparison screen with the progress window's calls recorded.
struct CompareScreen {
    // The three recorders take the show flag, each status text and each value the screen passes to
    // its progress window. shows, texts and values are declared before window, so they are built
    // first and exist whenever the screen calls the recorders.
    explicit CompareScreen(TestEnv& env)
        : window(*env.session, env.db,
                 ComparisonProgress{[this](int flag) { shows << flag; }, [this](const QString& t) { texts << t; },
                                    [this](int value) { values << value; }}) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Picks the patient, then the first date, then the last date, then presses OK; the row numbers
    // index the survey list, not the dates themselves.
    void query(const QString& patient, int fromRow, int toRow) {
        choosePatient(&window, patient);
        chooseDate(&window, "cmdbegdatebrowse", fromRow);
        chooseDate(&window, "cmdenddatebrowse", toRow);
        click(&window, "cmdOK");
    }

    QList<int> shows;
    QStringList texts;
    QList<int> values;
    frmCompSurv window;
};

} // namespace

class TestFrmCompSurv : public QObject {
    Q_OBJECT
private slots:
    void queryStepsThroughEverySurvey_data();
    void queryStepsThroughEverySurvey();
    void gridRowsBetweenTheChosenSurveys();
    void queryRefusesWhatItCannotCompare();
    void chartShowsEachConcern();
    void chartWithoutRowsSaysSo();
    void savesChartAndTable_data();
    void savesChartAndTable();
    void openSurveyIsUntouchedByAComparison();
};

// For each survey the expected value is the step times its index, followed by 50 and 100; for
// example, three surveys give 0, 33, 66, then 50 and 100.
void TestFrmCompSurv::queryStepsThroughEverySurvey_data() {
    QTest::addColumn<int>("surveys");
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("one: step 100") << 1 << QList<int>{0, 50, 100};
    QTest::newRow("three: step 33") << 3 << QList<int>{0, 33, 66, 50, 100};
    QTest::newRow("eight: step 12") << 8 << QList<int>{0, 12, 24, 36, 48, 60, 72, 84, 50, 100};
}

void TestFrmCompSurv::queryStepsThroughEverySurvey() {
    QFETCH(int, surveys);
    QFETCH(QList<int>, progress);
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    addPatient(env, QStringLiteral("Bob Hudson"));
    // Survey i scores Group 6 at 3 + i and is dated 30 days after the one before it.
    for (int i = 0; i < surveys; ++i)
        addSurvey(env, ann, 0, answersWith(QStringLiteral("G6:%1").arg(3 + i)), kFirst.addDays(30 * i));

    CompareScreen screen(env);
    // Chart stays off until a query has produced rows.
    QVERIFY(!button(&screen.window, "cmdChart")->isEnabled());
    screen.query(QStringLiteral("Ann Carlson"), 0, surveys - 1);
    QCOMPARE(boxText(&screen.window, "Txtptname"), QStringLiteral("Ann Carlson"));
    QCOMPARE(boxText(&screen.window, "txtfromdate"), shown(kFirst));
    QCOMPARE(boxText(&screen.window, "txttodate"), shown(kFirst.addDays(30 * (surveys - 1))));

    QCOMPARE(screen.values, progress);
    // The progress window is shown once and hidden once. The texts are one Analyzing text per
    // survey, followed by two Refreshing texts.
    QCOMPARE(screen.shows, (QList<int>{1, 0}));
    QCOMPARE(screen.texts, QStringList(surveys, kAnalyzing) + (QStringList{kRefreshing, kRefreshing}));
    QVERIFY(env.messages.entries.isEmpty());
    QCOMPARE(screen.window.grid()->model()->rowCount(), surveys);
    // The last row's first score is 3 + (surveys - 1), which equals 2 + surveys.
    QCOMPARE(gridRow(&screen.window, surveys - 1).value(frmCompSurv::ColScoreOne), QString::number(2 + surveys));
    QVERIFY(screen.window.isVisible() && screen.window.isEnabled());
    QVERIFY(button(&screen.window, "cmdChart")->isEnabled());
    // The patient is the comparison's own; the session's current patient stays as it was.
    QCOMPARE(screen.window.patient().CurrentPatientId, ann);
    QCOMPARE(env.session->CurrentPatientId, 0);
}

void TestFrmCompSurv::gridRowsBetweenTheChosenSurveys() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    const int bob = addPatient(env, QStringLiteral("Bob Hudson"));
    // when[1] and when[2] are only 90 seconds apart, so the range must hold exactly to the second.
    const QDateTime when[] = {kFirst, kFirst.addDays(40), kFirst.addDays(40).addSecs(90), kFirst.addDays(95)};
    addSurvey(env, ann, 0, answersWith(QStringLiteral("G6:10 G4:1")), when[0]);
    addSurvey(env, ann, 0, answersWith(QStringLiteral("G6:12 G1:2")), when[1]);
    addSurvey(env, ann, 0, answersWith(QStringLiteral("G6:8 G3:5")), when[2]);
    addSurvey(env, ann, 0, answersWith(QStringLiteral("G5:8 G2:0*3")), when[3]);
    // Inside the range, but saved for review, or another patient's.
    addSurvey(env, ann, 1, answersWith(QStringLiteral("G8:20")), when[1].addSecs(30));
    addSurvey(env, bob, 0, answersWith(QStringLiteral("G8:20")), when[1].addSecs(30));

    CompareScreen screen(env);
    // List rows 1 and 2 are when[1] and when[2]. The review survey and Bob's survey, dated 30
    // seconds after when[1], fall between them but do not reach the grid.
    screen.query(QStringLiteral("Ann Carlson"), 1, 2);
    QCOMPARE(screen.window.grid()->model()->rowCount(), 2);
    QCOMPARE(gridRow(&screen.window, 0),
             (QStringList{shown(when[1]), "Group 6 - Digestive", "12", "Group 1 - Sympathetic Dominance", "2"}));
    // Group 3 at 5 does not make a second concern, so the second name is empty with a score of 0.
    QCOMPARE(gridRow(&screen.window, 1), (QStringList{shown(when[2]), "Group 6 - Digestive", "8", "", "0"}));

    // The whole range, ending on a survey in which no group is eligible.
    chooseDate(&screen.window, "cmdbegdatebrowse", 0);
    chooseDate(&screen.window, "cmdenddatebrowse", 3);
    // Changing either date turns Chart off until OK runs again.
    QVERIFY(!button(&screen.window, "cmdChart")->isEnabled());
    click(&screen.window, "cmdOK");
    QCOMPARE(screen.window.grid()->model()->rowCount(), 4);
    QCOMPARE(gridRow(&screen.window, 0),
             (QStringList{shown(when[0]), "Group 6 - Digestive", "10", "Group 4 - Cardio-Vascular", "1"}));
    // The last survey has no concern at all, yet it still gets a row with empty names and zero
    // scores.
    QCOMPARE(gridRow(&screen.window, 3), (QStringList{shown(when[3]), "", "0", "", "0"}));
    QCOMPARE(screen.window.compTotals().size(), 4);
    QVERIFY(env.messages.entries.isEmpty());
}

void TestFrmCompSurv::queryRefusesWhatItCannotCompare() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    addPatient(env, QStringLiteral("Bob Hudson"));
    for (int i = 0; i < 3; ++i)
        addSurvey(env, ann, 0, answersWith(QStringLiteral("G6:5")), kFirst.addDays(i));
    CompareScreen screen(env);
    frmCompSurv* w = &screen.window;

    // With nothing chosen, OK first names the missing start date, and a date browse without a
    // patient is refused before any survey list is built.
    click(w, "cmdOK");
    QCOMPARE(env.messages.lastText(), QStringLiteral("You must enter a Start Date"));
    click(w, "cmdbegdatebrowse");
    QCOMPARE(env.messages.lastText(), QStringLiteral("You must select a patient first."));
    QVERIFY(w->findChildren<FrmSelectSurv*>().isEmpty());

    choosePatient(w, QStringLiteral("Ann Carlson"));
    chooseDate(w, "cmdbegdatebrowse", 1);
    click(w, "cmdOK");
    QCOMPARE(env.messages.lastText(), QStringLiteral("You must enter a End Date"));
    QCOMPARE(env.messages.entries.last().icon, MsgIcon::Information);
    QCOMPARE(env.messages.entries.last().title, QStringLiteral("Pellora"));

    // An end before the start finds nothing.
    chooseDate(w, "cmdenddatebrowse", 0);
    click(w, "cmdOK");
    QCOMPARE(env.messages.lastText(), QStringLiteral("No Data Found for search criteria."));
    // A refused query never shows the progress window.
    QVERIFY(screen.shows.isEmpty());
    QCOMPARE(w->grid()->model()->rowCount(), 0);
    QVERIFY(!button(w, "cmdChart")->isEnabled());

    chooseDate(w, "cmdenddatebrowse", 2);
    click(w, "cmdOK");
    QCOMPARE(w->grid()->model()->rowCount(), 2);
    QVERIFY(button(w, "cmdChart")->isEnabled());
    // Another patient empties both dates and takes the chart away; without a completed
    // survey the list says so and no date is taken.
    env.messages.clear();
    choosePatient(w, QStringLiteral("Bob Hudson"));
    QVERIFY(!button(w, "cmdChart")->isEnabled());
    QCOMPARE(boxText(w, "txtfromdate"), QString());
    QCOMPARE(boxText(w, "txttodate"), QString());
    click(w, "cmdenddatebrowse");
    // No survey list opens for a patient with no completed survey; the message is awaited because
    // it may arrive after the click returns.
    QTRY_COMPARE(env.messages.texts(), QStringList{"Patient does not have a prior survey."});
    QCOMPARE(boxText(w, "txttodate"), QString());
    QVERIFY(w->isVisible());
}

void TestFrmCompSurv::chartShowsEachConcern() {
    TestEnv env;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    addSurvey(env, ann, 0, answersWith(QStringLiteral("G6:10 G4:1")), kFirst);
    addSurvey(env, ann, 0, answersWith(QStringLiteral("G6:12 G1:2")), kFirst.addDays(30));
    addSurvey(env, ann, 0, answersWith(QStringLiteral("G6:8")), kFirst.addDays(60)); // secondary "None"
    CompareScreen screen(env);
    screen.query(QStringLiteral("Ann Carlson"), 0, 2);

    bool checked = false;
    // Chart opens frmChartData modally, so its checks run inside the handler; checked proves the
    // handler ran before the click on Chart returned.
    whenModal<frmChartData>([&](frmChartData* chart) {
        QCOMPARE(chart->findChild<QLabel*>(QStringLiteral("lblChartLabel"))->text(),
                 QStringLiteral("Charted data for Ann Carlson"));
        QVERIFY(chart->windowState() & Qt::WindowMaximized);
        auto* primary = button(chart, "cmdPrimary");
        auto* secondary = button(chart, "cmdSecondary");
        QCOMPARE(ScreenKit::plainCaption(primary->text()), QStringLiteral("Priamary Concern"));
        QVERIFY(primary->isChecked() && !secondary->isChecked());
        // G6 sums 10 + 12 + 8 = 30. bars gives the summed values and drawnBars gives what the
        // series holds, and both must agree.
        QCOMPARE(bars(chart), onlyAt({{6, 30}}));
        QCOMPARE(drawnBars(chart), onlyAt({{6, 30}}));
        auto* groups = qobject_cast<QBarCategoryAxis*>(chart->barView()->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(groups);
        // Category 10 holds the label for slot 11, the same text GetGroupLabel gives for that
        // slot.
        QCOMPARE(groups->categories().value(10), QStringLiteral("Group fe"));
        QCOMPARE(groups->count(), ChartSlotCount);

        click(chart, "cmdSecondary");
        QVERIFY(!primary->isChecked() && secondary->isChecked());
        // The secondary sums are G1 at 2 from the second survey and G4 at 1 from the first; the
        // third survey's None adds nothing.
        QCOMPARE(drawnBars(chart), onlyAt({{1, 2}, {4, 1}}));
        // Releasing the pressed toggle presses the other one.
        click(chart, "cmdSecondary");
        QVERIFY(primary->isChecked() && !secondary->isChecked());
        QCOMPARE(drawnBars(chart), onlyAt({{6, 30}}));
        // Clicking the pressed Primary toggle likewise hands over to Secondary, so across these
        // clicks one toggle stays checked.
        click(chart, "cmdPrimary");
        QVERIFY(!primary->isChecked() && secondary->isChecked());
        QCOMPARE(bars(chart), onlyAt({{1, 2}, {4, 1}}));

        // Over time: one line per group that was ever a concern, a point per survey.
        chart->pages()->setCurrentIndex(frmChartData::PageOverTime);
        QStringList lines;
        for (QAbstractSeries* s : chart->lineView()->chart()->series()) {
            lines << s->name();
            // Each line has three points, one for each compared survey.
            QCOMPARE(qobject_cast<QLineSeries*>(s)->count(), 3);
        }
        QCOMPARE(lines,
                 (QStringList{"Group 1 - Sympathetic Dominance", "Group 4 - Cardio-Vascular", "Group 6 - Digestive"}));
        checked = true;
        // Thanks closes the chart, which lets the click on Chart return.
        click(chart, "cmdThanks");
    });
    click(&screen.window, "cmdChart");
    QVERIFY(checked);
    QVERIFY(env.messages.entries.isEmpty());
    QVERIFY(screen.window.isVisible());
}

void TestFrmCompSurv::chartWithoutRowsSaysSo() {
    TestEnv env;
    // The window is built directly with no rows, and its constructor already reports the no-data
    // message once.
    frmChartData chart(*env.session, {}, QStringLiteral("Charted data for Ann Carlson"));
    const QString noData = QStringLiteral("There is no Data to view at this time.");
    QCOMPARE(env.messages.texts(), QStringList{noData});
    // A series of ChartSlotCount zero bars is still drawn; without a series, drawnBars would give
    // an empty list instead.
    QCOMPARE(drawnBars(&chart), onlyAt({}));
    QTest::mouseClick(button(&chart, "cmdSecondary"), Qt::LeftButton);
    // Switching to secondary reports the message a second time instead of drawing silently.
    QCOMPARE(env.messages.texts(), (QStringList{noData, noData}));
    QCOMPARE(bars(&chart), onlyAt({}));
    QVERIFY(chart.lineView()->chart()->series().isEmpty());
}

void TestFrmCompSurv::savesChartAndTable_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("starts");
    // starts holds the file's leading bytes: the PNG signature or the PDF header for charts, and
    // the CSV header for the table. A page of -1 selects the table button instead of the chart
    // button.
    QTest::newRow("bars as PNG") << int(frmChartData::PageCounts) << "chart.png"
                                 << "chart.png" << QByteArray("\x89PNG");
    QTest::newRow("bars as PDF") << int(frmChartData::PageCounts) << "chart.PDF"
                                 << "chart.PDF" << QByteArray("%PDF");
    // A name with no suffix gets .png, while an upper-case .PDF suffix is kept as typed and still
    // produces a PDF.
    QTest::newRow("no suffix: PNG") << int(frmChartData::PageCounts) << "chart"
                                    << "chart.png" << QByteArray("\x89PNG");
    QTest::newRow("lines as PDF") << int(frmChartData::PageOverTime) << "lines.pdf"
                                  << "lines.pdf" << QByteArray("%PDF");
    QTest::newRow("table") << -1 << "rows"
                           << "rows.csv" << QByteArray("Survey Date,Group One,");
}

void TestFrmCompSurv::savesChartAndTable() {
    QFETCH(int, page);
    QFETCH(QString, picked);
    QFETCH(QString, written);
    QFETCH(QByteArray, starts);
    TestEnv env;
    const CompTotals rows = CompareSurveys({{kFirst, answersWith(QStringLiteral("G6:10 G4:1"))},
                                            {kFirst.addDays(9), answersWith(QStringLiteral("G6:4"))}});
    frmChartData chart(*env.session, rows, QStringLiteral("Charted data for Ann Carlson"));
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const QDir folder(env.folder());
    // Two picks are queued: an empty name, which the first click takes as a cancelled dialog, and
    // then the real path.
    env.messages.filePicks << QString() << folder.filePath(picked);
    const char* save = page < 0 ? "cmdSaveTable" : "cmdSaveChart";
    if (page >= 0)
        chart.pages()->setCurrentIndex(page);
    click(&chart, save); // cancelled: nothing written
    click(&chart, save);
    QFile file(folder.filePath(written));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(written));
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith(starts));
    if (page < 0)
        QCOMPARE(data, CompTotalsCsv(rows));
    // Exactly one matching file exists, so the cancelled first click wrote nothing.
    QCOMPARE(folder.entryList(QDir::Files).filter(QStringLiteral("chart")).size() +
                 folder.entryList(QDir::Files).filter(QStringLiteral("rows")).size() +
                 folder.entryList(QDir::Files).filter(QStringLiteral("lines")).size(),
             1);

    // A folder that does not exist: the user is told, nothing ends.
    env.messages.filePicks << folder.filePath(QStringLiteral("missing/") + picked);
    click(&chart, save);
    QVERIFY(env.messages.lastText().startsWith(QStringLiteral("The file could not be saved to ")));
    // No exit code is recorded, so the failed save only shows a message and the program goes on.
    QVERIFY(env.exitCodes.isEmpty());
}

void TestFrmCompSurv::openSurveyIsUntouchedByAComparison() {
    TestEnv env;
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"), 0);
    env.session->PrefOverdueCheck = 0;
    env.session->PrefAutoUpdate = 0;
    const int ann = addPatient(env, QStringLiteral("Ann Carlson"));
    // Bob gets a phone number and sex 1, and the session must still hold both at the end.
    const int bob = addPatient(env, QStringLiteral("Bob Hudson"), QStringLiteral("(555) 010-2000"), 1);
    addSurvey(env, ann, 0, answersWith(QStringLiteral("G6:9 G5:20")), kFirst);
    addSurvey(env, ann, 0, answersWith(QStringLiteral("G5:30")), kFirst.addDays(50));
    frmmain main(*env.session);
    main.show();
    QVERIFY(main.navigationBar()->isItemEnabled(QStringLiteral("Survey Comparison")));

    // Bob's new survey, typed and not saved.
    env.messages.answers << Messages::Answer::No; // not a new patient
    // New Survey opens the patient browser, in which row 1 is Bob.
    main.dispatch(QStringLiteral("New Survey"));
    frmbrowse* browse = main.findChild<frmbrowse*>();
    QVERIFY(browse);
    QTRY_COMPARE(browse->rowCount(), 2);
    browse->grid()->setCurrentIndex(browse->grid()->model()->index(1, frmbrowse::ColName));
    click(browse, "cmdOK");
    frmSurvey* survey = main.surveyScreens()->surveyWindow();
    QVERIFY(survey && survey->isVisible());
    QTRY_VERIFY(survey->box(0)->hasFocus());
    QTest::keyClicks(survey->box(0), QStringLiteral("2"));
    QTest::keyClicks(survey->box(1), QStringLiteral("3"));
    survey->complaintBox(0)->setText(QStringLiteral("Tired after meals"));
    // A copy of the session's answers as typed, kept to prove that the comparison leaves them
    // unchanged.
    const SurveyAnswers typed = env.session->SurveyAnswers;
    QCOMPARE(typed.answer(1), QStringLiteral("3"));
    env.messages.clear();

    int compared = -1;
    // Survey Comparison opens frmCompSurv modally here, so the whole comparison runs inside the
    // handler, and its row count is kept in compared.
    whenModal<frmCompSurv>([&](frmCompSurv* screen) {
        choosePatient(screen, QStringLiteral("Ann Carlson"));
        chooseDate(screen, "cmdbegdatebrowse", 0);
        chooseDate(screen, "cmdenddatebrowse", 1);
        click(screen, "cmdOK");
        compared = int(screen->compTotals().size());
        click(screen, "cmdCancel");
    });
    main.dispatch(QStringLiteral("Survey Comparison"));
    QCOMPARE(compared, 2);
    QVERIFY(env.messages.entries.isEmpty());

    // The same survey window stays open and unsaved. Its boxes, its complaint, the session's
    // answers, the current patient and the caller mode are all unchanged, and no survey row was
    // added beyond Ann's two.
    QCOMPARE(main.surveyScreens()->surveyWindow(), survey);
    QVERIFY(survey->isVisible());
    QVERIFY(!survey->surveySaved());
    QCOMPARE(survey->box(0)->text(), QStringLiteral("2"));
    QCOMPARE(survey->box(1)->text(), QStringLiteral("3"));
    QCOMPARE(survey->complaintBox(0)->text(), QStringLiteral("Tired after meals"));
    QCOMPARE(env.session->SurveyAnswers, typed);
    QCOMPARE(env.session->CurrentPatientId, bob);
    QCOMPARE(env.session->CurrentPatientName, QStringLiteral("Bob Hudson"));
    QCOMPARE(env.session->CurrentPatientSex, 1);
    QCOMPARE(env.session->CallerMode, CallerModes::Survey);
    QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Survey")), 2);
    // The progress window is gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!(w->isVisible() && w->objectName() == QLatin1String("frmDataUpdate")), "progress left open");
}

QTEST_MAIN(TestFrmCompSurv)
#include "tst_frmcompsurv.moc"
