// The four reports without an office program: what each writer fills, in which order, from
// which values; the gathers over a real database; education printing; and the failures that
// must leave nothing printed. The word processor records instead of printing, but fills the
// delivered templates with the real filler.
#include "analysis/GroupScoring.h"
#include "app/SessionReports.h"
#include "clinic/Clinic.h"
#include "core/ErrorTrap.h"
#include "patients/SafetyProfile.h"
#include "reports/Education.h"
#include "reports/MergePlan.h"
#include "reports/OdfText.h"
#include "reports/ReportWorld.h"
#include "survey/ReferralSigns.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Each prefix is joined with a row number to name a bookmark, as in rptUA0. The order here is the
// order the writers fill them within a row.
const std::array<const char*, 8> kTimes = {"rptUA",      "rptBF",     "rptTenAM",   "rptLunch",
                                           "rptThreePM", "rptSupper", "rptSevenPM", "rptBS"};

// Turns a plan into its bookmark names, marking removals with a leading "-", so one list checks
// both the fills and the removals and their order.
QStringList names(const MergePlan& plan) {
    QStringList out;
    for (const MergeStep& step : plan)
        out << (step.remove ? QStringLiteral("-") + step.bookmark : step.bookmark);
    return out;
}

// Returns the text of the first fill step for the bookmark and skips removals. "<absent>" tells a
// missing step apart from a step that fills empty text. The comparison is case-sensitive.
QString valueOf(const MergePlan& plan, const QString& bookmark) {
    for (const MergeStep& step : plan) {
        if (!step.remove && step.bookmark == bookmark)
            return step.text;
    }
    return QStringLiteral("<absent>");
}

// The clinic's header bookmarks, in the order the writers fill them.
QStringList clinicNames() {
    return {QStringLiteral("CoName"), QStringLiteral("CoAddress"), QStringLiteral("CoCityStZip"),
            QStringLiteral("CoPhone"), QStringLiteral("CoFax")};
}

// The tally table row by row: the first rows filled, each with its primary line and two
// secondary ones; the rest taken out whole.
QStringList concernNames(int filledRows) {
    // For 3 filled rows the list continues Sup1, Sup6, Sup11, Sup2, Sup7, Sup12, Sup3, Sup8,
    // Sup13, -Sup4, -Sup5. "GrouptwoText" keeps its lower-case t as written.
    QStringList out{QStringLiteral("TopOneGroup"), QStringLiteral("TopOneScore"), QStringLiteral("GroupOneText"),
                    QStringLiteral("TopTwoGroup"), QStringLiteral("TopTwoScore"), QStringLiteral("GrouptwoText")};
    for (int r = 1; r <= 5; ++r) {
        if (r <= filledRows)
            out << QStringLiteral("Sup%1").arg(r) << QStringLiteral("Sup%1").arg(r + 5)
                << QStringLiteral("Sup%1").arg(r + 10);
        else
            out << QStringLiteral("-Sup%1").arg(r);
    }
    return out;
}

// Complaint lines 2 and 4 have protocol supplements.
QStringList complaintNames() {
    return {QStringLiteral("Comp1"), QStringLiteral("Comp2"),     QStringLiteral("Comp2Sups"), QStringLiteral("Comp3"),
            QStringLiteral("Comp4"), QStringLiteral("Comp4Sups"), QStringLiteral("Comp5")};
}

// A program folder of its own: the delivered templates and documents, one of them changed.
struct OwnProgramFolder {
    // Copies every file from the built templates and documents folders into a temporary folder,
    // then calls change with that folder. A test can therefore alter a template without touching
    // the build.
    explicit OwnProgramFolder(const std::function<void(const QString& folder)>& change) {
        const QDir built(builtProgramFolder());
        for (const char* sub : {"templates", "documents"}) {
            QDir(dir.path()).mkpath(QLatin1String(sub));
            for (const QString& name : QDir(built.filePath(QLatin1String(sub))).entryList(QDir::Files))
                QFile::copy(built.filePath(QLatin1String(sub) + QLatin1Char('/') + name),
                            QDir(dir.path()).filePath(QLatin1String(sub) + QLatin1Char('/') + name));
        }
        change(dir.path());
    }
    // The folder and its copies are deleted when the struct is destroyed, so a session pointed at
    // it must finish before then.
    QTemporaryDir dir;
};

} // namespace

class TestReports : public QObject {
    Q_OBJECT
private slots:
    void writersFillTheirBookmarksInOrder_data();
    void writersFillTheirBookmarksInOrder();
    void surveyReportGathersFromTheDatabase();
    void aSecondaryScoreOfZeroLeavesTheSecondConcernOut();
    void noFaxNumberPrintsNoFaxLineAfterOneThatHadIt();
    void protocolAndWizardReports();
    void guidanceParagraphs_data();
    void guidanceParagraphs();
    void educationPrintsPrimaryThenSecondary_data();
    void educationPrintsPrimaryThenSecondary();
    void educationStopsAtAFailure();
    void aPreviewShowsTheCopyAndPrintsNoEducation();
    void failuresPrintNothing_data();
    void failuresPrintNothing();
    void instructionsPrintNaturally_data();
    void instructionsPrintNaturally();
    void referralAndDoseWarnings_data();
    void referralAndDoseWarnings();
    void safetyProfileAndFindings_data();
    void safetyProfileAndFindings();
};

// The survey writer has rows 0 to 14. Rows 0 to 2 fill four names and eight times each, for
// example SelSup0, SupInst0, PtSupname0, PtSupInfo0, rptUA0 … rptBS0. Rows 3 to 14 remove SelSup
// and PtSupname.
void TestReports::writersFillTheirBookmarksInOrder_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");
    // The three scheduled supplements fill their rows; the empty rows go.
    QStringList rows;
    for (int i = 0; i <= 14; ++i) {
        if (i >= 3) {
            rows << QStringLiteral("-SelSup%1").arg(i) << QStringLiteral("-PtSupname%1").arg(i);
            continue;
        }
        rows << QStringLiteral("SelSup%1").arg(i) << QStringLiteral("SupInst%1").arg(i)
             << QStringLiteral("PtSupname%1").arg(i) << QStringLiteral("PtSupInfo%1").arg(i);
        for (const char* t : kTimes)
            rows << QLatin1String(t) + QString::number(i);
    }
    QTest::newRow("survey") << ReportKinds::PLReport
                            << clinicNames() + QStringList{QStringLiteral("PTName"), QStringLiteral("PracName")} +
                                   concernNames(3) + rows + complaintNames();
    // The review report fills all five rows of the tally table and has no clinic header or
    // schedule rows.
    QTest::newRow("review") << ReportKinds::DocReport
                            << QStringList{QStringLiteral("PTName")} + concernNames(5) +
                                   QStringList{QStringLiteral("SafetyProfile")} + complaintNames();
    // No protocol chosen here: every row goes.
    QStringList protocols;
    for (int i = 0; i <= 9; ++i)
        protocols << QStringLiteral("-Prot%1").arg(i);
    QTest::newRow("protocol") << ReportKinds::ProtoReport
                              << clinicNames() + QStringList{QStringLiteral("PracName")} + protocols;
    // Wizard rows: the name always, the rest only with something to print (row 0 and 3 here).
    QStringList wizard = clinicNames() + QStringList{QStringLiteral("PTName"), QStringLiteral("PracName")};
    // Of row 0's eight times, only "1", "2" and "3" are written. "0", " 0 ", blank and "x" are
    // left out. The wizard's names rpttenam0 and rptbs0 differ in case from the template's.
    for (int i = 0; i <= 9; ++i) {
        wizard << QStringLiteral("SelSup%1").arg(i);
        if (i == 0)
            wizard << QStringLiteral("SupInst0") << QStringLiteral("PtSupInfo0") << QStringLiteral("rptUA0")
                   << QStringLiteral("rpttenam0") << QStringLiteral("rptbs0");
        // Row 3 has instructions but no supplement, so only SupInst3 is added after its name.
        if (i == 3)
            wizard << QStringLiteral("SupInst3");
    }
    QTest::newRow("wizard") << ReportKinds::WizReport << wizard;
}

void TestReports::writersFillTheirBookmarksInOrder() {
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    ReportWorld w;
    Session& s = *w.env.session;
    // Three schedule rows give the survey writer its three filled rows.
    w.schedule(3);
    // Row 0's values are read below as SelSup, SupInst and PtSupInfo, with eight time strings in
    // kTimes order.
    s.ReportFields.Rows[0] = {QStringLiteral("Alpha"),
                              {},
                              QStringLiteral("Take one"),
                              QStringLiteral("Energy"),
                              {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2"), QString(),
                               QStringLiteral("x"), QStringLiteral(" 0 "), QStringLiteral("0"), QStringLiteral("3")},
                              {},
                              {}};
    // A row without a supplement prints its instructions and stops there.
    s.ReportFields.Rows[3] = {{}, {}, QStringLiteral("Left over"), {}, {QStringLiteral("4")}, {}, {}};
    w.run(kind, PrintMethods::Print);
    QCOMPARE(w.env.messages.texts(), QStringList());
    // Every step reached the delivered template: none of its bookmarks was missing.
    QCOMPARE(names(w.engine->applied), expected);
    // Each report prints exactly once and ends with a close call on the word processor.
    QCOMPARE(w.engine->printed.size(), 1);
    QCOMPARE(w.engine->calls.last(), QStringLiteral("close"));
    if (kind == ReportKinds::WizReport) {
        const MergePlan& plan = w.engine->applied;
        // The wizard puts "Instructions: " and "Function: " before its texts. rpttenam0 carries
        // the third time, "2".
        QCOMPARE(valueOf(plan, QStringLiteral("SupInst0")), QStringLiteral("Instructions: Take one"));
        QCOMPARE(valueOf(plan, QStringLiteral("PtSupInfo0")), QStringLiteral("Function: Energy"));
        QCOMPARE(valueOf(plan, QStringLiteral("rpttenam0")), QStringLiteral("2"));
        // Row 1 has no supplement, yet its name is filled with empty text instead of being
        // removed.
        QCOMPARE(valueOf(plan, QStringLiteral("SelSup1")), QString());
    }
}

void TestReports::surveyReportGathersFromTheDatabase() {
    ReportWorld w;
    w.schedule(20);
    ReportContext c = w.context();
    // Gathers with a practitioner name into the session's field set, which is read through
    // w.fields().
    QVERIFY(ReportGather(c, QStringLiteral("Dr. Lee"), true));
    const ReportFieldSet& f = w.fields();
    // City and state are joined by a blank, then a comma goes before the zip.
    QCOMPARE(f.CoCityStZip, QStringLiteral("Springfield IL, 62701"));
    QCOMPARE(f.PracName, QStringLiteral("Dr. Lee"));
    QCOMPARE(f.PTName, QStringLiteral("Jane Patient"));
    // A complaint line with nothing entered prints "Not Entered".
    QCOMPARE(f.Comp[2], QStringLiteral("Not Entered"));
    QCOMPARE(f.TopOneGroup, QStringLiteral("Primary Concern: Female Only"));
    QCOMPARE(f.TopOneScore, QStringLiteral("Score: 12"));
    QCOMPARE(f.TopTwoGroup, QStringLiteral("Secondary Concern: Group 7b - Endocrine - Hypothyroid"));
    QCOMPARE(f.TopTwoScore, QStringLiteral("Score: 5"));
    QCOMPARE(f.GroupOneText, GroupTextGen(QStringLiteral("GF")));
    QCOMPARE(f.GrouptwoText, GroupTextGen(QStringLiteral("G7b")));

    // Five of the eight primary supplements, ten of the twelve secondary ones.
    QCOMPARE(f.Sup[0], QStringLiteral("Prime 0 - 1 sup 2 X per day"));
    QCOMPARE(f.Sup[4], QStringLiteral("Prime 4 - 2 sup 2 X per day"));
    QCOMPARE(f.Sup[5], QStringLiteral("Second 0 - 2 sup 1 X per day"));
    QCOMPARE(f.Sup[14], QStringLiteral("Second 9 - 2 sup 1 X per day"));

    // Twenty schedule rows: the first fifteen by id, nothing beyond row 14.
    const QList<int> ids = [&] {
        QList<int> all;
        QSqlQuery q = w.env.db.exec(QStringLiteral("SELECT ID FROM SupSch ORDER BY ID"));
        while (q.next())
            all << q.value(0).toInt();
        return all;
    }();
    QCOMPARE(ids.size(), 20);
    // Each filled row repeats its supplement name in PtSupname and builds its instructions and
    // info from the row's id.
    for (int i = 0; i < SurveyReportRows; ++i) {
        const ReportRow& row = f.Rows[size_t(i)];
        QCOMPARE(row.SelSup, QStringLiteral("Scheduled %1").arg(ids[i]));
        QCOMPARE(row.PtSupname, row.SelSup);
        QCOMPARE(row.SupInst, QStringLiteral("Take %1 daily").arg(ids[i]));
        QCOMPARE(row.PtSupInfo, QStringLiteral("For %1").arg(ids[i]));
        // Unscheduled times are empty, whether stored as 0 or as nothing.
        QCOMPARE(row.times, (std::array<QString, 8>{QStringLiteral("1"), QString(), QString(), QStringLiteral("2"),
                                                    QString(), QStringLiteral("1"), QString(), QStringLiteral("3")}));
    }
    // The 16th row stays default, so rows past the writer's limit are never gathered.
    QCOMPARE(f.Rows[15], ReportRow{});

    // The complaint lines: a colon only where a protocol was attached.
    const MergePlan plan = SurveyReportPlan(f);
    QCOMPARE(valueOf(plan, QStringLiteral("Comp2")), QStringLiteral("Bloating"));
    // Only complaint lines with an attached protocol get a Sups step, beginning with ": ". Printed
    // next to the complaint, this reads "Bloating: Digest Plus, Ginger Root".
    QCOMPARE(valueOf(plan, QStringLiteral("Comp2Sups")), QStringLiteral(": Digest Plus, Ginger Root"));
    QCOMPARE(valueOf(plan, QStringLiteral("Comp1Sups")), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(plan, QStringLiteral("Comp3")), QStringLiteral("Not Entered"));

    // The writer prints it and leaves the patient's values cleared, the clinic's kept.
    PrintSurveyReport(c, PrintMethods::Print);
    const QStringList printed = odfParagraphs(w.engine->lastPrinted);
    QVERIFY(printed.contains(QStringLiteral("Tired all day")));
    QVERIFY(printed.contains(QStringLiteral("Bloating: Digest Plus, Ginger Root")));
    QVERIFY(printed.contains(QStringLiteral("Prime 0 - 1 sup 2 X per day")));
    QVERIFY(printed.contains(QStringLiteral("Scheduled %1").arg(ids[14])));
    // The printed document holds ids[14]'s row but not ids[15]'s, so the 15-row limit also holds
    // on paper.
    QVERIFY(!printed.contains(QStringLiteral("Scheduled %1").arg(ids[15])));
    QCOMPARE(f.PTName, QString());
    QCOMPARE(f.Comp[0], QString());
    QCOMPARE(f.Sup[0], QString());
    QCOMPARE(f.Rows[0], ReportRow{});
    QCOMPARE(f.CoName, QStringLiteral("Harbor Wellness"));
    QVERIFY(w.env.session->SurveyTmp.isEmpty()); // the tally goes with the report
}

void TestReports::aSecondaryScoreOfZeroLeavesTheSecondConcernOut() {
    ReportWorld w;
    // The primary group is scored 9 and the secondary 0. A secondary score of zero counts as no
    // second concern.
    w.scored(QStringLiteral("G3"), 9, QStringLiteral("G1"), 0);
    ReportContext c = w.context();
    // A stale value is left in place to show that the gather clears the second concern instead of
    // skipping it.
    w.fields().TopTwoGroup = QStringLiteral("left from before");
    QVERIFY(ReportGather(c, {}, false));
    QCOMPARE(w.fields().TopOneGroup, QStringLiteral("Primary Concern: Group 3 - Sugar Handling"));
    QCOMPARE(w.fields().TopTwoGroup, QString());
    QCOMPARE(w.fields().TopTwoScore, QString());
    QCOMPARE(w.fields().GrouptwoText, QString());
    // With no second concern, each education pass prints only the primary group's document.
    DoPatientEd(*w.env.session, *w.engine, *w.env.session);
    DoDrEd(*w.env.session, *w.engine, *w.env.session);
    QCOMPARE(w.engine->printed, (QStringList{QStringLiteral("PEG3.fodt"), QStringLiteral("DRG3.fodt")}));
}

void TestReports::noFaxNumberPrintsNoFaxLineAfterOneThatHadIt() {
    ReportWorld w;
    // Returns the first printed paragraph that starts with "Phone ", or a sentinel if the last
    // printed report has none.
    auto faxLine = [&] {
        for (const QString& p : odfParagraphs(w.engine->lastPrinted)) {
            if (p.startsWith(QLatin1String("Phone ")))
                return p;
        }
        return QStringLiteral("<no phone line>");
    };
    w.run(ReportKinds::PLReport, PrintMethods::Print);
    QCOMPARE(faxLine(), QStringLiteral("Phone (217) 555-0100    Fax (217) 555-0199"));

    // The clinic is saved again without a fax number, and the same world runs a second report.
    Clinic::Save(w.env.db, clinic(QString()));
    w.run(ReportKinds::PLReport, PrintMethods::Print);
    QCOMPARE(w.env.messages.texts(), QStringList());
    // The engine's records span both runs, so two prints in total.
    QCOMPARE(w.engine->printed.size(), 2);
    // CoFax still gets a fill step with empty text, and the range CoFaxLine is removed, so the
    // printed line ends after the phone number.
    QCOMPARE(valueOf(w.engine->applied, QStringLiteral("CoFax")), QString());
    QVERIFY(names(w.engine->applied).contains(QStringLiteral("-CoFaxLine")));
    QCOMPARE(faxLine(), QStringLiteral("Phone (217) 555-0100"));
}

void TestReports::protocolAndWizardReports() {
    ReportWorld w;
    ReportContext c = w.context();
    ProtocolRow fatigue;
    fatigue.ProtocolName = QStringLiteral("Fatigue");
    fatigue.ProtocolVits = QStringLiteral("Iron Chelate, B Complex");
    ProtocolRow bloating;
    bloating.ProtocolName = QStringLiteral("Bloating");
    bloating.ProtocolVits = QStringLiteral("Digest Plus");
    // The order of the selection sets the row numbers: the first protocol fills Prot0 and Sup0,
    // the second fills Prot1.
    c.protocolSelection = {fatigue, bloating};
    QVERIFY(ProtoReportGather(c, QStringLiteral("Dr. Lee")));
    PrintProtocolReport(c, PrintMethods::Print);
    QCOMPARE(valueOf(w.engine->applied, QStringLiteral("Prot1")), QStringLiteral("Bloating"));
    QCOMPARE(valueOf(w.engine->applied, QStringLiteral("Sup0")), QStringLiteral("Iron Chelate, B Complex"));
    // The rows after the chosen protocols go rather than print empty.
    QVERIFY(names(w.engine->applied).contains(QStringLiteral("-Prot2")));
    QVERIFY(!names(w.engine->applied).contains(QStringLiteral("Prot2")));
    QCOMPARE(valueOf(w.engine->applied, QStringLiteral("PracName")), QStringLiteral("Dr. Lee"));

    // The wizard's rows, filled by the wizard, printed with the patient of the wizard.
    Session& s = *w.env.session;
    // Row 0 has a supplement and "2" as its first time, printed as rptUA0.
    s.ReportFields.Rows[0] = {QStringLiteral("Alpha"), {}, {}, {}, {QStringLiteral("2")}, {}, {}};
    QVERIFY(SupWizReportGather(c, QStringLiteral("Dr. Lee")));
    PrintWizardReport(c, PrintMethods::Print);
    QCOMPARE(valueOf(w.engine->applied, QStringLiteral("PTName")), QStringLiteral("Jane Patient"));
    QCOMPARE(valueOf(w.engine->applied, QStringLiteral("rptUA0")), QStringLiteral("2"));
    QVERIFY(odfParagraphs(w.engine->lastPrinted).contains(QStringLiteral("Alpha")));
    // The wizard clears its rows after its report; a new survey clears all of them.
    s.ReportFields.Rows[15].SelSup = QStringLiteral("Kept until cleared");
    s.ReportFields.Rows[16].SelSup = QStringLiteral("Beyond the wizard");
    s.ClearReportRows();
    QCOMPARE(s.ReportFields.Rows[15], ReportRow{});
    QCOMPARE(s.ReportFields.Rows[16].SelSup, QStringLiteral("Beyond the wizard"));
    s.ResetSurveyState();
    QCOMPARE(s.ReportFields.Rows[16], ReportRow{});
}

void TestReports::guidanceParagraphs_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("paragraph");
    // Texts are compared exactly, including the trailing blank of GM. The code lookup is
    // case-sensitive, so "g8" and "None" give an empty paragraph.
    QTest::newRow("G8") << QStringLiteral("G8")
                        << QStringLiteral("Questions answered in this group indicate a B Complex deficiency.");
    QTest::newRow("GM keeps its final blank")
        << QStringLiteral("GM") << QStringLiteral("Indicators related primarily to prostate and endrocine function. ");
    QTest::newRow("None") << QStringLiteral("None") << QString();
    QTest::newRow("case matters") << QStringLiteral("g8") << QString();
}

void TestReports::guidanceParagraphs() {
    QFETCH(QString, code);
    QFETCH(QString, paragraph);
    QCOMPARE(GroupTextGen(code), paragraph);
    // The endocrine groups share one paragraph; the longer ones are whole sentences.
    QCOMPARE(GroupTextGen(QStringLiteral("G7a")), GroupTextGen(QStringLiteral("G7f")));
    // The G3 paragraph has two blanks between sentences, which must reach the report.
    QVERIFY(GroupTextGen(QStringLiteral("G3")).contains(QLatin1String(".  ")));
}

// In the third row the primary code is "None", so the first pass prints nothing, and only the
// secondary GM's documents print.
void TestReports::educationPrintsPrimaryThenSecondary_data() {
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<int>("secondaryScore");
    QTest::addColumn<QStringList>("patient");
    QTest::addColumn<QStringList>("clinician");
    QTest::newRow("female then hypothyroid") << QStringLiteral("GF") << QStringLiteral("G7b") << 4
                                             << QStringList{QStringLiteral("PEGf.fodt"), QStringLiteral("PEG7b.fodt")}
                                             << QStringList{QStringLiteral("DRGf.fodt"), QStringLiteral("DRG7b.fodt")};
    QTest::newRow("no second concern") << QStringLiteral("G3") << QStringLiteral("None") << 0
                                       << QStringList{QStringLiteral("PEG3.fodt")}
                                       << QStringList{QStringLiteral("DRG3.fodt")};
    QTest::newRow("a code outside the table prints nothing in its pass")
        << QStringLiteral("None") << QStringLiteral("GM") << 2 << QStringList{QStringLiteral("PEGm.fodt")}
        << QStringList{QStringLiteral("DRGm.fodt")};
}

void TestReports::educationPrintsPrimaryThenSecondary() {
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    QFETCH(int, secondaryScore);
    QFETCH(QStringList, patient);
    QFETCH(QStringList, clinician);
    ReportWorld w;
    // The primary group is scored 7. Per the data rows, a secondary score of 0 gives no second
    // document.
    w.scored(primary, 7, secondary, secondaryScore);
    // The documents are found whatever their letter case: the program names them "peg1.edx" too.
    QCOMPARE(QFileInfo(ProgramDocumentPath(builtProgramFolder(), QStringLiteral("pegf.EDX"))).fileName(),
             QStringLiteral("PEGf.fodt"));
    Session& s = *w.env.session;
    DoPatientEd(s, *w.engine, s);
    QCOMPARE(w.engine->printed, patient);
    w.engine->printed.clear();
    DoDrEd(s, *w.engine, s);
    QCOMPARE(w.engine->printed, clinician);
    QCOMPARE(w.env.messages.texts(), QStringList());
}

// A print failure stops the patient pass before anything is printed. It is shown in the four-line
// error format with an empty form part, and no exit code is recorded, so the program keeps
// running.
void TestReports::educationStopsAtAFailure() {
    ReportWorld w;
    Session& s = *w.env.session;
    w.engine->failPrint = AppError(ErrorNumber::DocumentFailed, QStringLiteral("The printer is out of paper."));
    DoPatientEd(s, *w.engine, s);
    QCOMPARE(w.engine->printed, QStringList());
    QCOMPARE(w.env.messages.lastText(),
             ErrorTrap::fourLines(ErrorNumber::DocumentFailed, QStringLiteral("The printer is out of paper."),
                                  QString(), QStringLiteral("Public Sub DoPatientEd")));
    QCOMPARE(w.env.exitCodes, QList<int>());

    // A document name that isn't in the program folder is reported as given, with its .edx ending,
    // and names DoPrintEd as the caller.
    DoPrintEd(s, *w.engine, QStringLiteral("PEG9.edx"));
    QVERIFY(
        w.env.messages.lastText().contains(QLatin1String("The document \"PEG9.edx\" is not in the program folder.")));
    QVERIFY(w.env.messages.lastText().endsWith(QLatin1String("Called From: Public Sub DoPrintEd")));
    // A lower-case name still finds its document.
    DoPrintEd(s, *w.engine, QStringLiteral("drg1.edx"));
    QCOMPARE(w.engine->printed, QStringList{QStringLiteral("DRG1.fodt")});
}

void TestReports::aPreviewShowsTheCopyAndPrintsNoEducation() {
    ReportWorld w;
    // A preview prints nothing. It saves the filled copy as _rpttmp.odt in the engine's work
    // folder and shows it under a title built from the patient's name.
    w.run(ReportKinds::PLReport, PrintMethods::Preview, true, true);
    QCOMPARE(w.env.messages.texts(), QStringList());
    QCOMPARE(w.engine->printed, QStringList());
    QCOMPARE(w.engine->shown, QStringList{QStringLiteral("Survey Report - Jane Patient")});
    QVERIFY(w.engine->calls.contains(QStringLiteral("saveAs _rpttmp.odt")));
    QVERIFY(QFileInfo::exists(QDir(w.engine->workFolder()).filePath(QStringLiteral("_rpttmp.odt"))));

    // A printed one brings the education documents after it.
    w.engine->calls.clear();
    // Printing puts the report first, then the patient documents, then the clinician documents,
    // with the same group order in both passes.
    w.run(ReportKinds::PLReport, PrintMethods::Print, true, true);
    QCOMPARE(w.engine->printed,
             (QStringList{QStringLiteral("PLReport.fodt"), QStringLiteral("PEG7b.fodt"), QStringLiteral("PEG1.fodt"),
                          QStringLiteral("DRG7b.fodt"), QStringLiteral("DRG1.fodt")}));
}

// In the removeBookmark column, an empty value leaves the template as it is. The first two rows
// show their messages in the four-line format with the screen and handler names.
void TestReports::failuresPrintNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("removeBookmark"); // from the template, or "*" to take the template away
    QTest::addColumn<bool>("clinicSetUp");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing template")
        << ReportKinds::PLReport << QStringLiteral("*") << true
        << ErrorTrap::fourLines(ErrorNumber::DocumentNotFound,
                                QStringLiteral("The document \"PLReport.doc\" is not in the program folder."),
                                QStringLiteral("frmPrintReport"), QStringLiteral("cmdOk_Click"));
    QTest::newRow("missing bookmark")
        << ReportKinds::PLReport << QStringLiteral("rptBS1") << true
        << ErrorTrap::fourLines(ErrorNumber::BookmarkMissing,
                                QStringLiteral("The bookmark \"rptBS1\" is not in the document PLReport.fodt."),
                                QStringLiteral("frmPrintReport"), QStringLiteral("cmdOk_Click"));
    QTest::newRow("gather without a clinic")
        << ReportKinds::ProtoReport << QString() << false << QStringLiteral("You must Select a record First.");
}

void TestReports::failuresPrintNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, removeBookmark);
    QFETCH(bool, clinicSetUp);
    QFETCH(QString, message);
    ReportWorld w;
    Session& s = *w.env.session;
    OwnProgramFolder folder([&](const QString& path) {
        const QString file = QDir(path).filePath(QStringLiteral("templates/PLReport.fodt"));
        if (removeBookmark == u"*") {
            QFile::remove(file);
        } else if (!removeBookmark.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray xml = f.readAll();
            f.close();
            // Removes the point bookmark by its exact self-closing text, as the delivered template
            // writes it, so the writer reaches a name that isn't there.
            xml.replace("<text:bookmark text:name=\"" + removeBookmark.toUtf8() + "\"/>", "");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(xml);
        }
    });
    // The session reads templates from the copied folder, so changing or deleting them leaves the
    // build untouched.
    s.ProgramFolder = folder.dir.path();
    if (!clinicSetUp)
        w.env.db.exec(QStringLiteral("DELETE FROM CoData"));
    // Two schedule rows give the failed report fields to clear, which the last two checks rely on.
    w.schedule(2);
    w.run(kind, PrintMethods::Print, true, true);
    QCOMPARE(w.env.messages.texts(), QStringList{message});
    QCOMPARE(w.engine->printed, QStringList());
    QCOMPARE(w.engine->shown, QStringList());
    // Every failure here is reported as a message without ending the program.
    QCOMPARE(w.env.exitCodes, QList<int>());
    // Nothing of the failed report is left for the next one.
    QCOMPARE(w.fields().PTName, QString());
    QCOMPARE(w.fields().Rows[0], ReportRow{});
}

void TestReports::referralAndDoseWarnings_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("templateCarriesThem");
    QTest::addColumn<bool>("doseWarnings");
    QTest::newRow("survey report: the referral, not the doses") << ReportKinds::PLReport << true << false;
    QTest::newRow("review report: both") << ReportKinds::DocReport << true << true;
    QTest::newRow("a template without them prints all the same") << ReportKinds::DocReport << false << false;
}

void TestReports::referralAndDoseWarnings() {
    QFETCH(QString, kind);
    QFETCH(bool, templateCarriesThem);
    QFETCH(bool, doseWarnings);
    ReportWorld w;
    Session& s = *w.env.session;
    // The first built-in sign. Its question number counts from 1 while setAnswer counts from 0, so
    // the answer goes to that sign's own question.
    const WarningSign sign = ReferralSigns::builtIn().first();
    s.SurveyAnswers.setAnswer(sign.question - 1, QStringLiteral("3"));
    // A red flag the survey never asks, in the patient's own words, prints on both reports.
    s.SurveyAnswers.setComplaint(1, QStringLiteral("Thoughts of suicide lately"));
    // Zinc One twice a day at 30 mg: 60 mg against 40 mg.
    const QSqlQuery q = w.env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES ('Zinc One')"));
    // lastInsertId ties the nutrient amount to the vitamin just inserted.
    w.env.db.exec(QStringLiteral("INSERT INTO VitNutrient VALUES (?, 'zinc_mg', 30)"), {w.env.db.lastInsertId(q)});
    w.env.db.exec(QStringLiteral("INSERT INTO NutrientLimit VALUES ('zinc_mg', 'Zinc', 'mg', 40)"));
    // One per dose and two doses a day at 30 mg each gives 60 mg a day, against the 40 mg limit
    // stored just above.
    w.env.db.exec(QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement, Numperday, Timesperday) "
                                 "VALUES (?, ?, 'Zinc One', 1, 2)"),
                  {w.patientId, w.surveyId});
    // When the template keeps both bookmarks, the copied folder is left as delivered.
    OwnProgramFolder folder([&](const QString& path) {
        if (templateCarriesThem)
            return;
        for (const char* name : {"templates/PLReport.fodt", "templates/PLDocReport.fodt"}) {
            QFile f(QDir(path).filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray xml = f.readAll();
            f.close();
            // Both point bookmarks are taken out of both templates, so neither report has a place
            // for these warnings.
            for (const QByteArray& bookmark : {QByteArray("ReferralSigns"), QByteArray("DoseWarnings")})
                xml.replace("<text:bookmark text:name=\"" + bookmark + "\"/>", "");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(xml);
        }
    });
    s.ProgramFolder = folder.dir.path();
    w.run(kind, PrintMethods::Print);
    QCOMPARE(w.env.messages.texts(), QStringList());
    QCOMPARE(w.engine->printed.size(), 1);
    // The referral line names the sign's text, then the complaint's red flag phrased by the
    // writer.
    const QString referral =
        QStringLiteral("Please see your physician about: ") + sign.sign + QStringLiteral("; thoughts of self-harm");
    // With the bookmark present, an urgent paragraph comes before the referral line. Without it
    // there is no step at all and no error, as the empty message list shows.
    QCOMPARE(valueOf(w.engine->applied, QStringLiteral("ReferralSigns")),
             templateCarriesThem ? QStringLiteral("Act today: the patient's own words mention thoughts of self-harm. "
                                                  "Speak with the patient now and arrange help from a physician or "
                                                  "crisis service today; call emergency services if the patient is "
                                                  "in danger.\n") +
                                       referral
                                 : QStringLiteral("<absent>"));
    // Only the review report fills dose warnings. The survey report has no DoseWarnings step even
    // though its template carries the bookmark.
    QCOMPARE(valueOf(w.engine->applied, QStringLiteral("DoseWarnings")),
             doseWarnings ? QStringLiteral("Combined daily doses above the adult upper limit:\n"
                                           "Zinc: 60 mg a day (upper limit 40 mg)\n"
                                           "    Zinc One: 60 mg\n"
                                           "    Leaving out Zinc One alone brings it within the limit.\n"
                                           "Zinc: 60 mg a day and no copper in the schedule. Taken for months, "
                                           "zinc from 25 mg a day can lower copper; consider a product that "
                                           "carries copper.")
                          : QStringLiteral("<absent>"));
    // The referral text also has to reach the printed document, not only the plan.
    if (templateCarriesThem)
        QVERIFY(QString::fromUtf8(w.engine->lastPrinted).contains(referral));
}

void TestReports::safetyProfileAndFindings_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("patient's report: the hours apart in the schedule") << ReportKinds::PLReport;
    QTest::newRow("review report: the profile and the findings") << ReportKinds::DocReport;
    QTest::newRow("wizard's report: the hours apart in the schedule") << ReportKinds::WizReport;
}

void TestReports::safetyProfileAndFindings() {
    QFETCH(QString, kind);
    ReportWorld w;
    // Iron One gets an iron amount, and Leaf One is given a different SupType. Both are scheduled
    // below once a day at breakfast.
    QSqlQuery q = w.env.db.exec(QStringLiteral(
        "INSERT INTO Vitamins (Vit, CRGInfo, SupType) VALUES ('Iron One', 'Each capsule provides: iron 25 mg.', 0)"));
    w.env.db.exec(QStringLiteral("INSERT INTO VitNutrient VALUES (?, 'iron_mg', 25)"), {w.env.db.lastInsertId(q)});
    w.env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit, CRGInfo, SupType) VALUES ('Leaf One', 'Each capsule "
                                 "provides: ginkgo leaf extract 120 mg.', 1)"));
    for (const char* product : {"Iron One", "Leaf One"})
        w.env.db.exec(QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement, Numperday, Timesperday, "
                                     "Instructions, BF) VALUES (?, ?, ?, 1, 1, 'Take 1 capsule(s) 1 times per day.', "
                                     "'1')"),
                      {w.patientId, w.surveyId, QString::fromLatin1(product)});
    // The profile records two conditions, saved with levothyroxine first.
    SafetyProfiles::Save(
        w.env.db, w.patientId,
        {{{QStringLiteral("levothyroxine"), {}}, {QStringLiteral("anticoagulants"), {}}}, QDate(2026, 6, 1)});
    // The wizard hands its rows over itself.
    w.env.session->ReportFields.Rows[0] = {QStringLiteral("Iron One"),
                                           {},
                                           QStringLiteral("Take 1 capsule(s) 1 times per day."),
                                           {},
                                           {QStringLiteral("1")},
                                           {},
                                           {}};
    w.run(kind, PrintMethods::Print);
    QCOMPARE(w.env.messages.texts(), QStringList());
    QCOMPARE(w.engine->printed.size(), 1);
    const MergePlan& plan = w.engine->applied;
    // The wizard's row gets "Instructions: ", the natural wording of the stored text, and the
    // separation sentence for iron and levothyroxine.
    if (kind == ReportKinds::WizReport) {
        QCOMPARE(valueOf(plan, QStringLiteral("SupInst0")),
                 QStringLiteral("Instructions: Take 1 capsule once a day. Take Iron One at least 4 hours apart from "
                                "your levothyroxine."));
        return;
    }
    if (kind == ReportKinds::PLReport) {
        // The survey report adds the separation sentence to the iron row only. The Leaf One row
        // keeps just the natural wording, and the report has no SafetyProfile step.
        QCOMPARE(valueOf(plan, QStringLiteral("SupInst0")),
                 QStringLiteral("Take 1 capsule once a day. Take Iron One at least 4 hours apart from your "
                                "levothyroxine."));
        QCOMPARE(valueOf(plan, QStringLiteral("SupInst1")), QStringLiteral("Take 1 capsule once a day."));
        QCOMPARE(valueOf(plan, QStringLiteral("SafetyProfile")), QStringLiteral("<absent>"));
        return;
    }
    // The review report lists the conditions in a different order than they were saved, under the
    // date in the locale's short format.
    QCOMPARE(valueOf(plan, QStringLiteral("SafetyProfile")),
             QStringLiteral("Safety profile: As of %1:\nAnticoagulants/antiplatelets\nLevothyroxine")
                 .arg(QLocale().toString(QDate(2026, 6, 1), QLocale::ShortFormat)));
    const QString findings = valueOf(plan, QStringLiteral("SafetyFindings"));
    // The AVOID finding comes first, and the SEPARATE BY 4 HOURS finding follows on its own line.
    QVERIFY2(findings.startsWith(QStringLiteral("Safety findings for the scheduled supplements:\nAVOID - Leaf One "
                                                "(Ginkgo) with Anticoagulants/antiplatelets: ")),
             qPrintable(findings));
    QVERIFY(findings.contains(QStringLiteral("\nSEPARATE BY 4 HOURS - Iron One (Iron) with Levothyroxine: ")));
    QVERIFY(findings.contains(QStringLiteral("[Source: NCCIH, Ginkgo]")));
    QVERIFY(QString::fromUtf8(w.engine->lastPrinted).contains(QStringLiteral("SEPARATE BY 4 HOURS - Iron One")));
}

// Only the stored pattern "Take N unit(s) M times per day." is reworded. The unit becomes singular
// for 1 and plural otherwise, 1 to 4 become once, twice, three and four times, and higher counts
// stay as digits. A count of 0, other wording and empty text come back unchanged.
void TestReports::instructionsPrintNaturally_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("printed");
    QTest::newRow("once") << "Take 1 supplement(s) 1 times per day."
                          << "Take 1 supplement once a day.";
    QTest::newRow("twice, plural") << "Take 2 supplement(s) 2 times per day."
                                   << "Take 2 supplements twice a day.";
    QTest::newRow("three times") << "Take 1 scoop(s) 3 times per day."
                                 << "Take 1 scoop three times a day.";
    QTest::newRow("four times") << "Take 3 dropperful(s) 4 times per day."
                                << "Take 3 dropperfuls four times a day.";
    QTest::newRow("more often") << "Take 1 supplement(s) 6 times per day."
                                << "Take 1 supplement 6 times a day.";
    QTest::newRow("edited by hand: left alone") << "Take 1 supplement(s) 0 times per day."
                                                << "Take 1 supplement(s) 0 times per day.";
    QTest::newRow("the clinic's own words") << "One at bedtime with water"
                                            << "One at bedtime with water";
    QTest::newRow("empty") << ""
                           << "";
}

void TestReports::instructionsPrintNaturally() {
    QFETCH(QString, stored);
    QFETCH(QString, printed);
    // The same wording is checked three ways: directly, through the survey plan, and through the
    // wizard plan.
    QCOMPARE(NaturalInstructions(stored), printed);
    ReportFieldSet f;
    // Row 0 is given a supplement name along with the stored instructions before the plans are
    // built.
    f.Rows[0].SelSup = QStringLiteral("Zinc");
    f.Rows[0].SupInst = stored;
    QCOMPARE(valueOf(SurveyReportPlan(f), QStringLiteral("SupInst0")), printed);
    // The wizard check is skipped for empty instructions. For the other rows its text is the
    // survey text with "Instructions: " in front.
    if (!stored.isEmpty())
        QCOMPARE(valueOf(WizardReportPlan(f), QStringLiteral("SupInst0")), QStringLiteral("Instructions: ") + printed);
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
