/*
 * Gathers the merge values of the four reports into the shared ReportState, then writes each
 * report through its word processor template. RunReport picks the report by kind. A gather
 * function fills ReportFields from the clinic record, the survey, the analysis, the schedule and
 * the safety data, inside an error guard whose false result ends the run with the fields cleared.
 * A Print function then opens the template, applies the merge plan, and prints or previews. The
 * patient's values are cleared after every report that runs; the survey and review reports also
 * empty the tally and clean the tables.
 */
#include "reports/Reports.h"

#include "analysis/Analysis.h"
#include "analysis/GroupScoring.h"
#include "clinic/Clinic.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Services.h"
#include "reports/DocumentEngine.h"
#include "reports/Education.h"
#include "reports/MergePlan.h"
#include "supplements/DoseCheck.h"
#include "supplements/Interactions.h"
#include "supplements/ScheduleStore.h"
#include "survey/ReferralSigns.h"
#include "survey/SurveyState.h"
#include "survey/SurveyStore.h"

#include <QDir>
#include <QLocale>

namespace {

// The first CoData row, and the practitioner chosen for this report.
void clinicBlock(ReportContext& c, const QString& practitioner) {
    // With no clinic record this throws, which ends the gather body before anything else is
    // filled.
    const std::optional<ClinicData> clinic = Clinic::Load(c.db);
    if (!clinic)
        throw noCurrentRecord();
    ReportFieldSet& f = c.reports.ReportFields;
    f.CoName = clinic->CoName;
    f.CoAddress = clinic->CoAddress;
    // For example, city "Town", state "ST" and zip "12345" give "Town ST, 12345".
    f.CoCityStZip = clinic->CoCity + QLatin1Char(' ') + clinic->CoState + QStringLiteral(", ") + clinic->CoZip;
    f.CoPhone = clinic->CoPhone;
    f.CoFax = clinic->CoFax;
    // The practitioner comes from the caller, not from the clinic record.
    f.PracName = practitioner;
}

QString wholeNumber(const std::optional<int>& value) {
    // A missing count prints as empty text, not as 0.
    return value ? QString::number(*value) : QString();
}

// "Abc - 2 sup 3 X per day": pills per dose and doses per day.
QString tallyLine(const TallyRow& row) {
    // A missing count leaves a gap; for example, no VitsperDay gives "Abc -  sup 3 X per day".
    return row->Vit + QStringLiteral(" - ") + wholeNumber(row->VitsperDay) + QStringLiteral(" sup ") +
           wholeNumber(row->NumberperDay) + QStringLiteral(" X per day");
}

// A time of day prints when something is taken then; otherwise it stays empty.
QString timeShown(const QString& stored) {
    const QString trimmed = stored.trimmed();
    bool ok = false;
    const int n = trimmed.toInt(&ok);
    // For example, " 2 " gives "2", while "0", " 00 " and blank give empty text; text that is not
    // a number, such as "am", is kept trimmed.
    return trimmed.isEmpty() || (ok && n == 0) ? QString() : trimmed;
}

template <typename F> bool gather(Services& s, const QString& routine, F body) {
    // The body runs under ErrorTrap::guard. done is set only as the body's last step, so a body
    // that throws part way reports false.
    bool done = false;
    ErrorTrap::guard(s, QString(), routine, [&] {
        body();
        done = true;
    });
    return done;
}

QString titled(const QString& report, const QString& patient) {
    // With no patient name the title is just the report's name.
    return patient.isEmpty() ? report : report + QStringLiteral(" - ") + patient;
}

void writeReport(ReportContext& c, const QString& templateName, const MergePlan& plan, const QString& method,
                 const QString& title, bool cleanTables) {
    DocumentEngine& documents = c.documents;
    try {
        documents.open(ProgramDocumentPath(c.services.ProgramFolder, templateName));
        try {
            // Every bookmark is filled before anything goes out, so a missing one stops the report whole.
            ApplyPlan(documents, plan);
            // A method other than Print or Preview fills the template and closes it with nothing
            // shown.
            if (method == PrintMethods::Print) {
                documents.printOut();
            } else if (method == PrintMethods::Preview) {
                // The work folder and its parents are created if missing, so the preview copy has
                // somewhere to be saved.
                QDir().mkpath(documents.workFolder());
                documents.saveAs(PreviewCopyPath(documents));
                documents.show(title);
            }
        } catch (...) {
            documents.close();
            throw;
        }
        // The document is closed before the tables are cleaned, and only after the print or
        // preview went through.
        documents.close();
    } catch (...) {
        // Nothing of this report may turn up in the next one.
        c.reports.ClearReportFields();
        // Nothing after this runs, so a failed report leaves the tally and tables untouched.
        throw;
    }
    if (cleanTables) {
        c.analysis.clearTally();
        Clean_Tables(c.services, c.db, true, true, true, false);
    }
    // The clinic block and the practitioner stay; every gather sets them again.
    c.reports.ClearReportFields();
}

} // namespace

QString PreviewCopyPath(const DocumentEngine& documents) {
    // Every preview uses this one fixed name in the work folder.
    return QDir(documents.workFolder()).filePath(QStringLiteral("_rpttmp.odt"));
}

bool ReportGather(ReportContext& c, const QString& practitioner, bool withScheduleRows) {
    return gather(c.services, QStringLiteral("Function ReportGather"), [&] {
        ReportFieldSet& f = c.reports.ReportFields;
        clinicBlock(c, practitioner);
        f.PTName = c.patientName;
        for (int k = 0; k < ComplaintLines; ++k) {
            const QString& complaint = c.survey.SurveyAnswers.complaint(k);
            // A blank or whitespace-only complaint prints as "Not Entered". Its protocol
            // supplements are copied as they are either way.
            f.Comp[size_t(k)] = complaint.trimmed().isEmpty() ? QStringLiteral("Not Entered") : complaint;
            f.CompSups[size_t(k)] = c.survey.ComplaintProtocols[size_t(k)];
        }

        const AnalysisState& a = c.analysis;
        f.TopOneGroup = QStringLiteral("Primary Concern: ") + GroupTransformer(a.PrimaryGroup);
        f.GroupOneText = GroupTextGen(a.PrimaryGroup);
        f.TopOneScore = QStringLiteral("Score: ") + QString::number(a.PrimaryGroupTotal);
        // With a secondary total of 0, the secondary fields are emptied so that an earlier
        // report's concern cannot print.
        if (a.SecondaryGroupTotal != 0) {
            f.TopTwoGroup = QStringLiteral("Secondary Concern: ") + GroupTransformer(a.SecondaryGroup);
            f.GrouptwoText = GroupTextGen(a.SecondaryGroup);
            f.TopTwoScore = QStringLiteral("Score: ") + QString::number(a.SecondaryGroupTotal);
        } else {
            f.TopTwoGroup.clear();
            f.GrouptwoText.clear();
            f.TopTwoScore.clear();
        }

        // True for the patient's survey report, which gets the schedule rows. False for the review
        // report, which instead gets the dose warnings and the safety text.
        if (withScheduleRows) {
            // Only the rows the report prints, in the order they were stored.
            const QList<ScheduleRecord> records =
                ScheduleStore::ForSurvey(c.db, c.survey.CurrentSurveyId, SurveyReportRows);
            const QList<SafetyFinding> findings =
                Interactions::Check(c.db, c.patientId, Interactions::productsOf(records));
            for (int i = 0; i < SurveyReportRows; ++i) {
                ReportRow& row = f.Rows[size_t(i)];
                // Each of the 15 rows is reset first; with 3 records, rows 3 to 14 print empty.
                row = {};
                if (i >= records.size())
                    continue;
                const ScheduleRecord& r = records[i];
                row.SelSup = r.Supplement;
                row.PtSupname = r.Supplement;
                row.SupInst = r.Instructions;
                row.PtSupInfo = r.VitInfo;
                // An invalid refill date leaves RunsOut empty; a valid one is written in the
                // locale's long format.
                if (r.expdate.isValid())
                    row.RunsOut = QLocale().toString(r.expdate.date(), QLocale::LongFormat);
                QStringList apart;
                for (const SafetyFinding& finding : Interactions::Of(findings, r.Supplement))
                    if (finding.severity == InteractionSeverity::Separate)
                        apart << Interactions::SeparateInstruction(finding);
                // Several keep-apart instructions for one product are joined into one line with
                // spaces.
                row.Separate = apart.join(u' ');
                const std::array<const QString*, 8> times = {&r.UA,      &r.BF,     &r.TenAM,   &r.Lunch,
                                                             &r.ThreePM, &r.Supper, &r.SevenPM, &r.BS};
                // The stored UA to BS fields fill times[0] to times[7] in the day's order.
                for (size_t t = 0; t < times.size(); ++t)
                    row.times[t] = timeShown(*times[t]);
            }
        }

        // The referral block is filled for both the survey and the review report.
        const Referral referral = ReferralSigns::referralFor(c.survey.SurveyAnswers);
        f.ReferralSigns = ReferralSigns::blockText(referral.signs, referral.actToday);
        // For the clinician only: the patient's report carries the schedule, not its warnings.
        f.DoseWarnings = withScheduleRows
                             ? QString()
                             : DoseCheck::ScheduleReportText(c.db, c.patientId,
                                                             ScheduleStore::ForSurvey(c.db, c.survey.CurrentSurveyId),
                                                             c.survey.CurrentSurveyId, c.services.clock.now());
        if (!withScheduleRows) {
            f.SafetyProfile = QStringLiteral("Safety profile: ") +
                              SafetyProfiles::ReportText(SafetyProfiles::Load(c.db, c.patientId));
            const QList<SafetyFinding> findings = Interactions::Check(
                c.db, c.patientId, Interactions::productsOf(ScheduleStore::ForSurvey(c.db, c.survey.CurrentSurveyId)));
            // With no findings the text is left empty, so the bookmark prints blank.
            f.SafetyFindings = findings.isEmpty() ? QString()
                                                  : QStringLiteral("Safety findings for the scheduled supplements:\n") +
                                                        Interactions::FindingLines(findings, true);
        } else {
            f.SafetyProfile.clear();
            f.SafetyFindings.clear();
        }

        FindDupes(c.analysis);
        // The tally lines are emptied first, so a shorter tally than last time leaves no stale
        // lines.
        f.Sup = {};
        const TallyRows prime =
            OpenTallyQuery(c.analysis, QStringLiteral("Prime"), c.patientVegetarian, c.productSelection);
        // At most five primary lines fill Sup1 to Sup5; with 7 primary rows, only the first 5
        // print.
        for (int i = 0; i < 5 && i < prime.size(); ++i)
            f.Sup[size_t(i)] = tallyLine(prime[i]);
        const TallyRows sec =
            OpenTallyQuery(c.analysis, QStringLiteral("Sec"), c.patientVegetarian, c.productSelection);
        // Secondary lines start at index 5; for example, 3 secondary rows fill Sup6 to Sup8.
        for (int i = 0; i < 10 && i < sec.size(); ++i)
            f.Sup[size_t(5 + i)] = tallyLine(sec[i]);
    });
}

bool ProtoReportGather(ReportContext& c, const QString& practitioner) {
    return gather(c.services, QStringLiteral("Function ProtoReportGather"), [&] {
        clinicBlock(c, practitioner);
        ReportFieldSet& f = c.reports.ReportFields;
        for (int i = 0; i < ProtocolReportRows; ++i) {
            // Up to ten protocols are copied in selection order; slots past the selection are
            // emptied.
            f.Protocols[size_t(i)] =
                i < c.protocolSelection.size()
                    ? ReportProtocol{c.protocolSelection[i].ProtocolName, c.protocolSelection[i].ProtocolVits}
                    : ReportProtocol{};
        }
    });
}

bool SupWizReportGather(ReportContext& c, const QString& practitioner) {
    return gather(c.services, QStringLiteral("Function SupWizReportGather"), [&] {
        clinicBlock(c, practitioner);
        // The rows are not read from the schedule here; the wizard filled them.
        c.reports.ReportFields.PTName = c.patientName;
        // The wizard filled the rows; the hours to keep apart come from the patient's profile.
        std::array<ReportRow, ReportRowCapacity>& rows = c.reports.ReportFields.Rows;
        QStringList products;
        for (int i = 0; i < WizardReportRows; ++i)
            products << rows[size_t(i)].SelSup;
        const QList<SafetyFinding> findings = Interactions::Check(c.db, c.patientId, products);
        for (int i = 0; i < WizardReportRows; ++i) {
            ReportRow& row = rows[size_t(i)];
            QStringList apart;
            if (!row.SelSup.trimmed().isEmpty())
                for (const SafetyFinding& finding : Interactions::Of(findings, row.SelSup))
                    if (finding.severity == InteractionSeverity::Separate)
                        apart << Interactions::SeparateInstruction(finding);
            // Every one of the ten rows gets its Separate text set again, so an earlier wizard
            // run's text is replaced.
            row.Separate = apart.join(u' ');
        }
    });
}

void PrintSurveyReport(ReportContext& c, const QString& method) {
    writeReport(c, QStringLiteral("PLReport.doc"), SurveyReportPlan(c.reports.ReportFields), method,
                titled(QStringLiteral("Survey Report"), c.reports.ReportFields.PTName), true);
}

void PrintReviewReport(ReportContext& c, const QString& method) {
    writeReport(c, QStringLiteral("PLDocReport.doc"), ReviewReportPlan(c.reports.ReportFields), method,
                titled(QStringLiteral("Clinician Review Report"), c.reports.ReportFields.PTName), true);
}

void PrintProtocolReport(ReportContext& c, const QString& method) {
    // The protocol report's title carries no patient name, and it leaves the tally and tables as
    // they are.
    writeReport(c, QStringLiteral("ProtReport.doc"), ProtocolReportPlan(c.reports.ReportFields), method,
                QStringLiteral("Protocol Report"), false);
}

void PrintWizardReport(ReportContext& c, const QString& method) {
    writeReport(c, QStringLiteral("PLWizReport.doc"), WizardReportPlan(c.reports.ReportFields), method,
                titled(QStringLiteral("Supplement Schedule"), c.reports.ReportFields.PTName), false);
}

void RunReport(ReportContext& c, const ReportRequest& request) {
    Services& s = c.services;
    const QString& kind = request.kind;
    // Clears whatever the failed gather had already filled. Returning it ends RunReport without
    // printing.
    auto stop = [&c] { c.reports.ClearReportFields(); };
    if (kind == ReportKinds::PLReport) {
        // The tally is emptied and the group totals recomputed before ReportGather reads
        // PrimaryGroup and the totals from the analysis.
        c.analysis.clearTally();
        FindHighGroups(s, c.survey.SurveyAnswers, c.analysis);
        TotalSurvey(s, c.db, c.survey.SurveyAnswers, c.analysis);
        TotalSurveySecondary(s, c.db, c.survey.SurveyAnswers, c.analysis);
        if (!ReportGather(c, request.practitioner, true))
            return stop();
        PrintSurveyReport(c, request.method);
        // Education goes with printed reports only; a preview is for reading.
        if (request.method == PrintMethods::Print) {
            if (request.patientEducation)
                DoPatientEd(s, c.documents, c.analysis);
            if (request.clinicianEducation)
                DoDrEd(s, c.documents, c.analysis);
        }
    } else if (kind == ReportKinds::ProtoReport) {
        if (!ProtoReportGather(c, request.practitioner))
            return stop();
        PrintProtocolReport(c, request.method);
    } else if (kind == ReportKinds::WizReport) {
        if (!SupWizReportGather(c, request.practitioner))
            return stop();
        PrintWizardReport(c, request.method);
    } else if (kind == ReportKinds::DocReport) {
        // The review report uses the analysis as it stands; no totals are recomputed in this
        // branch. An unknown kind does nothing.
        if (!ReportGather(c, request.practitioner, false))
            return stop();
        PrintReviewReport(c, request.method);
    }
}
