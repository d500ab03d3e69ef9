/*
 * Turns a ReportFieldSet into an ordered MergePlan of steps for each report kind (survey, review,
 * protocol, wizard), and ApplyPlan then plays those steps against the engine's active document. A
 * step either inserts text after a bookmark or removes what a bookmark marks, or the row it stands
 * in. Blank data usually removes its row or line rather than leaving a gap. The order of steps is
 * the order of the edits, and a document must be active before ApplyPlan runs.
 */
#include "reports/MergePlan.h"

#include "core/AppError.h"
#include "reports/DocumentEngine.h"

#include <QRegularExpression>

namespace {

// Time-of-day bookmarks of the survey report, in the day's order.
const std::array<QString, 8> kSurveyTimes = {
    QStringLiteral("rptUA"),      QStringLiteral("rptBF"),     QStringLiteral("rptTenAM"),   QStringLiteral("rptLunch"),
    QStringLiteral("rptThreePM"), QStringLiteral("rptSupper"), QStringLiteral("rptSevenPM"), QStringLiteral("rptBS")};
// The wizard report names most of them in small letters; bookmarks match without regard to case.
const std::array<QString, 8> kWizardTimes = {
    QStringLiteral("rptUA"),      QStringLiteral("rptbf"),     QStringLiteral("rpttenam"),   QStringLiteral("rptlunch"),
    QStringLiteral("rptThreePM"), QStringLiteral("rptsupper"), QStringLiteral("rptsevenpm"), QStringLiteral("rptbs")};

QString numbered(const QString& name, int i) {
    return name + QString::number(i);
}

bool hasDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// A wizard time prints only as a whole number other than 0.
bool isTaken(const QString& value) {
    // For example, " 2 " counts, while "0", "1.5", "½" and "" do not, because toInt fails on them
    // or gives 0.
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok && n != 0;
}

void clinicBlock(MergePlan& plan, const ReportFieldSet& f) {
    plan << MergeStep{QStringLiteral("CoName"), f.CoName} << MergeStep{QStringLiteral("CoAddress"), f.CoAddress}
         << MergeStep{QStringLiteral("CoCityStZip"), f.CoCityStZip} << MergeStep{QStringLiteral("CoPhone"), f.CoPhone}
         << MergeStep{QStringLiteral("CoFax"), f.CoFax};
    // Without a fax number the "Fax" label goes too.
    if (!hasDigit(f.CoFax))
        plan << MergeStep{FaxLineBookmark, {}, true};
}

// The secondary concern's presence is judged by TopTwoGroup alone: when it is empty, all three of
// its bookmarks drop their rows, whatever the score and text hold.
void concerns(MergePlan& plan, const ReportFieldSet& f) {
    plan << MergeStep{QStringLiteral("TopOneGroup"), f.TopOneGroup}
         << MergeStep{QStringLiteral("TopOneScore"), f.TopOneScore}
         << MergeStep{QStringLiteral("GroupOneText"), f.GroupOneText};
    // No secondary concern: its three lines go rather than print as a gap.
    for (const auto& [bookmark, text] : {std::pair{QStringLiteral("TopTwoGroup"), &f.TopTwoGroup},
                                         {QStringLiteral("TopTwoScore"), &f.TopTwoScore},
                                         {QStringLiteral("GrouptwoText"), &f.GrouptwoText}})
        plan << (f.TopTwoGroup.isEmpty() ? MergeStep::dropRowOf(bookmark) : MergeStep{bookmark, *text});
    // A row holds the n-th primary line and the n-th and (n+5)-th secondary ones; only rows
    // with something in them print.
    constexpr int rows = TallyLines / 3;
    for (int r = 0; r < rows; ++r) {
        const std::array<int, 3> lines{r, rows + r, 2 * rows + r};
        const bool empty =
            std::all_of(lines.begin(), lines.end(), [&f](int i) { return f.Sup[size_t(i)].trimmed().isEmpty(); });
        if (empty) {
            // An empty row is dropped through its first bookmark only, Sup(r+1); the other two
            // bookmarks get no steps.
            plan << MergeStep::dropRowOf(numbered(QStringLiteral("Sup"), r + 1));
            continue;
        }
        for (int i : lines)
            plan << MergeStep{numbered(QStringLiteral("Sup"), i + 1), f.Sup[size_t(i)]};
    }
}

void complaintLines(MergePlan& plan, const ReportFieldSet& f) {
    // Comp1 to Comp<ComplaintLines> are always filled, even when empty. Their Comp<k>Sups bookmark
    // gets a step only when it has text, which is prefixed with ": ".
    for (int k = 1; k <= ComplaintLines; ++k) {
        plan << MergeStep{numbered(QStringLiteral("Comp"), k), f.Comp[size_t(k - 1)]};
        const QString& sups = f.CompSups[size_t(k - 1)];
        if (!sups.isEmpty())
            plan << MergeStep{QStringLiteral("Comp%1Sups").arg(k), QStringLiteral(": ") + sups};
    }
}

// The instructions, and when the bottle runs out if the schedule says so.
QString withRefill(const ReportRow& row) {
    // For example, "Take 1 tablet(s) 2 times per day" with Separate "with food" and a RunsOut
    // value X gives "Take 1 tablet twice a day. with food Runs out about X.".
    QString instructions = NaturalInstructions(row.SupInst).trimmed();
    if (!row.Separate.isEmpty())
        instructions = instructions.isEmpty() ? row.Separate : instructions + u' ' + row.Separate;
    if (row.RunsOut.isEmpty())
        return instructions;
    const QString runsOut = QStringLiteral("Runs out about %1.").arg(row.RunsOut);
    return instructions.isEmpty() ? runsOut : instructions + u' ' + runsOut;
}

void optionalStep(MergePlan& plan, const QString& bookmark, const QString& text) {
    // Empty text adds no step at all, so an empty finding neither fills its bookmark nor needs
    // one.
    if (!text.isEmpty())
        plan << MergeStep{bookmark, text, false, true};
}

} // namespace

QString NaturalInstructions(const QString& instructions) {
    // Rewrites only the single fixed pattern; any other wording comes back unchanged. For example,
    // "Take 2 capsule(s) 3 times per day." becomes "Take 2 capsules three times a day.".
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*Take\\s+(\\d+)\\s+(\\w+)\\(s\\)\\s+(\\d+)\\s+times?\\s+per\\s+day\\.?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(instructions);
    if (!m.hasMatch())
        return instructions;
    const int count = m.captured(1).toInt();
    const int times = m.captured(3).toInt();
    // A count or frequency of 0, or one too long for toInt (which then gives 0), returns the input
    // unchanged, so the table below is never indexed with a negative value.
    if (count < 1 || times < 1)
        return instructions;
    // The plural adds "s" to the captured word as written; "Take 1 scoop(s) 6 times per day" gives
    // "Take 1 scoop 6 times a day.".
    const QString unit = m.captured(2) + (count == 1 ? QString() : QStringLiteral("s"));
    static const char* const often[] = {"once a day", "twice a day", "three times a day", "four times a day"};
    const QString howOften =
        times <= 4 ? QString::fromLatin1(often[times - 1]) : QStringLiteral("%1 times a day").arg(times);
    return QStringLiteral("Take %1 %2 %3.").arg(QString::number(count), unit, howOften);
}

MergePlan SurveyReportPlan(const ReportFieldSet& f) {
    MergePlan plan;
    clinicBlock(plan, f);
    plan << MergeStep{QStringLiteral("PTName"), f.PTName} << MergeStep{QStringLiteral("PracName"), f.PracName};
    concerns(plan, f);
    optionalStep(plan, ReferralBookmark, f.ReferralSigns);
    // Survey rows are numbered from 0, so the first row's bookmarks are SelSup0, PtSupname0 and so
    // on.
    for (int i = 0; i < SurveyReportRows; ++i) {
        const ReportRow& row = f.Rows[size_t(i)];
        // Only the supplements scheduled print: no empty rows after them.
        if (row.SelSup.trimmed().isEmpty()) {
            // A blank row removes two table rows, the one holding SelSup<i> and the one holding
            // PtSupname<i>.
            plan << MergeStep::dropRowOf(numbered(QStringLiteral("SelSup"), i))
                 << MergeStep::dropRowOf(numbered(QStringLiteral("PtSupname"), i));
            continue;
        }
        plan << MergeStep{numbered(QStringLiteral("SelSup"), i), row.SelSup}
             << MergeStep{numbered(QStringLiteral("SupInst"), i), withRefill(row)}
             << MergeStep{numbered(QStringLiteral("PtSupname"), i), row.PtSupname}
             << MergeStep{numbered(QStringLiteral("PtSupInfo"), i), row.PtSupInfo};
        // Times pair up by position with the row's times, giving bookmarks such as rptTenAM3 for
        // the third time slot of row 3.
        for (size_t t = 0; t < kSurveyTimes.size(); ++t)
            plan << MergeStep{numbered(kSurveyTimes[t], i), row.times[t]};
    }
    complaintLines(plan, f);
    return plan;
}

MergePlan ReviewReportPlan(const ReportFieldSet& f) {
    MergePlan plan;
    plan << MergeStep{QStringLiteral("PTName"), f.PTName};
    concerns(plan, f);
    optionalStep(plan, ReferralBookmark, f.ReferralSigns);
    optionalStep(plan, DoseWarningsBookmark, f.DoseWarnings);
    optionalStep(plan, SafetyProfileBookmark, f.SafetyProfile);
    optionalStep(plan, SafetyFindingsBookmark, f.SafetyFindings);
    complaintLines(plan, f);
    return plan;
}

MergePlan ProtocolReportPlan(const ReportFieldSet& f) {
    MergePlan plan;
    clinicBlock(plan, f);
    plan << MergeStep{QStringLiteral("PracName"), f.PracName};
    // Protocol rows are also numbered from 0. Their Sup<i> bookmarks differ from the concerns' Sup
    // lines, which count from 1.
    for (int i = 0; i < ProtocolReportRows; ++i) {
        // Only the protocols chosen print: no empty rows after them.
        if (f.Protocols[size_t(i)].name.trimmed().isEmpty()) {
            plan << MergeStep::dropRowOf(numbered(QStringLiteral("Prot"), i));
            continue;
        }
        plan << MergeStep{numbered(QStringLiteral("Prot"), i), f.Protocols[size_t(i)].name}
             << MergeStep{numbered(QStringLiteral("Sup"), i), f.Protocols[size_t(i)].supplements};
    }
    return plan;
}

MergePlan WizardReportPlan(const ReportFieldSet& f) {
    MergePlan plan;
    clinicBlock(plan, f);
    plan << MergeStep{QStringLiteral("PTName"), f.PTName} << MergeStep{QStringLiteral("PracName"), f.PracName};
    for (int i = 0; i < WizardReportRows; ++i) {
        const ReportRow& row = f.Rows[size_t(i)];
        // The wizard writes SelSup<i> on every row, even an empty one; it removes no rows.
        plan << MergeStep{numbered(QStringLiteral("SelSup"), i), row.SelSup};
        if (!row.SupInst.isEmpty() || !row.Separate.isEmpty()) {
            QStringList parts{NaturalInstructions(row.SupInst).trimmed(), row.Separate};
            // QString() compares equal to any empty string, so this drops both an empty
            // instruction and an empty Separate. With only Separate "at bedtime", the result is
            // "Instructions: at bedtime".
            parts.removeAll(QString());
            plan << MergeStep{numbered(QStringLiteral("SupInst"), i),
                              QStringLiteral("Instructions: ") + parts.join(u' ')};
        }
        if (!row.PtSupInfo.isEmpty())
            plan << MergeStep{numbered(QStringLiteral("PtSupInfo"), i), QStringLiteral("Function: ") + row.PtSupInfo};
        // A row with no supplement gets no time steps, though its instruction and function lines
        // may still have been written above.
        if (row.SelSup.isEmpty())
            continue;
        for (size_t t = 0; t < kWizardTimes.size(); ++t) {
            if (isTaken(row.times[t]))
                plan << MergeStep{numbered(kWizardTimes[t], i), row.times[t].trimmed()};
        }
    }
    return plan;
}

void ApplyPlan(DocumentEngine& documents, const MergePlan& plan) {
    // Steps run in plan order, and a step that throws stops the loop. Steps already applied stay
    // in the active document.
    for (const MergeStep& step : plan) {
        try {
            if (step.remove && step.enclosing)
                documents.removeEnclosing(step.bookmark);
            else if (step.remove)
                documents.removeBookmarked(step.bookmark);
            else
                documents.insertAfter(step.bookmark, step.text);
        } catch (const AppError& e) {
            // Only a missing bookmark on an optional step is passed over; any other error, or a
            // missing bookmark on a required step, reaches the caller.
            if (!step.optional || e.number() != ErrorNumber::BookmarkMissing)
                throw;
        }
    }
}
