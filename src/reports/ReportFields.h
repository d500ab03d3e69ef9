#pragma once

#include <QString>
#include <array>

// Report kinds (ReportKind) and print methods (PrintMethod), spelt as the callers set them.
namespace ReportKinds {
inline const QString PLReport = QStringLiteral("PLReport");       // survey report for the patient
inline const QString DocReport = QStringLiteral("DocReport");     // review report for the clinician
inline const QString ProtoReport = QStringLiteral("ProtoReport"); // chosen protocols
inline const QString WizReport = QStringLiteral("WizReport");     // the supplement wizard's schedule
} // namespace ReportKinds

namespace PrintMethods {
inline const QString Print = QStringLiteral("Print");
inline const QString Preview = QStringLiteral("Preview");
} // namespace PrintMethods

inline constexpr int ReportRowCapacity = 100;
inline constexpr int SurveyReportRows = 15;
inline constexpr int WizardReportRows = 10;
inline constexpr int ProtocolReportRows = 10;
inline constexpr int ComplaintLines = 5;
inline constexpr int TallyLines = 15; // Sup1..Sup5 primary, Sup6..Sup15 secondary

// One supplement of a report's schedule. The eight times of day in the day's order:
// rptUA, rptBF, rptTenAM, rptLunch, rptThreePM, rptSupper, rptSevenPM, rptBS. An unscheduled
// time is empty text.
struct ReportRow {
    QString SelSup;
    QString PtSupname;
    QString SupInst;
    QString PtSupInfo;
    std::array<QString, 8> times;
    QString RunsOut; // the refill date as the report prints it; empty when there is none
    // "Take ... at least 4 hours apart from your levothyroxine." for each medicine of the patient's
    // safety profile the product must be kept apart from; empty when there is none.
    QString Separate;

    friend bool operator==(const ReportRow&, const ReportRow&) = default;
};

struct ReportProtocol {
    QString name;
    QString supplements;

    friend bool operator==(const ReportProtocol&, const ReportProtocol&) = default;
};

// The merge values: each text goes to the bookmark of the same name.
struct ReportFieldSet {
    QString CoName, CoAddress, CoCityStZip, CoPhone, CoFax;
    QString PracName;
    QString PTName;
    std::array<QString, ComplaintLines> Comp;     // Comp1..Comp5
    std::array<QString, ComplaintLines> CompSups; // the protocol supplements of each complaint line
    QString TopOneGroup, TopTwoGroup, TopOneScore, TopTwoScore, GroupOneText, GrouptwoText;
    std::array<QString, TallyLines> Sup; // Sup1..Sup15
    // "Please see your physician about: ..." for the warning signs answered 2 or 3 (bookmark
    // ReferralSigns), and the combined doses above their limit (bookmark DoseWarnings, review
    // report only). Empty when there is nothing to say; a template may leave either bookmark out.
    QString ReferralSigns;
    QString DoseWarnings;
    // The patient's safety profile and what it says against the scheduled supplements (bookmarks
    // SafetyProfile and SafetyFindings, review report only).
    QString SafetyProfile;
    QString SafetyFindings;
    std::array<ReportRow, ReportRowCapacity> Rows;
    std::array<ReportProtocol, ProtocolReportRows> Protocols;
};

// What the reports share for the whole run.
struct ReportState {
    QString ReportKind;
    QString PrintMethod;
    ReportFieldSet ReportFields;

    // After every report: the patient's values and the printed rows. The clinic block and the
    // practitioner stay; every gather sets them again.
    void ClearReportFields() {
        ReportFieldSet& f = ReportFields;
        f.PTName.clear();
        f.Comp = {};
        f.CompSups = {};
        f.TopOneGroup.clear();
        f.TopTwoGroup.clear();
        f.TopOneScore.clear();
        f.TopTwoScore.clear();
        f.GroupOneText.clear();
        f.GrouptwoText.clear();
        f.Sup = {};
        f.ReferralSigns.clear();
        f.DoseWarnings.clear();
        f.SafetyProfile.clear();
        f.SafetyFindings.clear();
        for (int i = 0; i < SurveyReportRows; ++i)
            f.Rows[size_t(i)] = {};
        f.Protocols = {};
    }
    // After the supplement wizard's report.
    void ClearReportRows() {
        for (int i = 0; i <= SurveyReportRows; ++i)
            ReportFields.Rows[size_t(i)] = {};
        ReportFields.Protocols = {};
    }
    // A new survey: no tally lines, rows or protocols of the last one.
    void clearReports() {
        ReportFields.Sup = {};
        ReportFields.Rows = {};
        ReportFields.Protocols = {};
        ReportFields.CompSups = {};
    }
};
