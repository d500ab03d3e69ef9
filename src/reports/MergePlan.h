#pragma once

#include "reports/ReportFields.h"

#include <QList>
#include <QString>

class DocumentEngine;

// One step of filling a template: text after a bookmark, a range bookmark taken out, or the
// table row (or paragraph) a bookmark stands in taken out.
struct MergeStep {
    QString bookmark;
    QString text;
    bool remove = false;
    bool optional = false;  // a template without the bookmark is left as it is
    bool enclosing = false; // with remove: the row or paragraph around the bookmark goes

    static MergeStep dropRowOf(const QString& bookmark) { return {bookmark, {}, true, false, true}; }

    friend bool operator==(const MergeStep&, const MergeStep&) = default;
};

// The steps a writer applies to its template, in order.
using MergePlan = QList<MergeStep>;

// The range bookmark around the clinic's fax label and number, taken out when there is no fax.
inline const QString FaxLineBookmark = QStringLiteral("CoFaxLine");

// The stored instruction pattern "Take 1 supplement(s) 2 times per day." as a patient reads it:
// "Take 1 supplement twice a day."; any other text (a clinic's own wording) as it is.
QString NaturalInstructions(const QString& instructions);

MergePlan SurveyReportPlan(const ReportFieldSet& f);
MergePlan ReviewReportPlan(const ReportFieldSet& f);
MergePlan ProtocolReportPlan(const ReportFieldSet& f);
MergePlan WizardReportPlan(const ReportFieldSet& f);

// The bookmarks a template may carry; filled only when there is something to say.
inline const QString ReferralBookmark = QStringLiteral("ReferralSigns");
inline const QString DoseWarningsBookmark = QStringLiteral("DoseWarnings");
inline const QString SafetyProfileBookmark = QStringLiteral("SafetyProfile");
inline const QString SafetyFindingsBookmark = QStringLiteral("SafetyFindings");

// Applies the steps to the engine's active document; the first missing bookmark that is not
// optional stops it.
void ApplyPlan(DocumentEngine& documents, const MergePlan& plan);
