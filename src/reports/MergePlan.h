#pragma once

#include "reports/ReportFields.h"

#include <QList>
#include <QString>

class DocumentEngine;

// One step of filling a template: text after a bookmark, or a range bookmark taken out.
struct MergeStep {
    QString bookmark;
    QString text;
    bool remove = false;

    friend bool operator==(const MergeStep&, const MergeStep&) = default;
};

// The steps a writer applies to its template, in order.
using MergePlan = QList<MergeStep>;

// The range bookmark around the clinic's fax label and number, taken out when there is no fax.
inline const QString FaxLineBookmark = QStringLiteral("CoFaxLine");

MergePlan SurveyReportPlan(const ReportFieldSet& f);
MergePlan ReviewReportPlan(const ReportFieldSet& f);
MergePlan ProtocolReportPlan(const ReportFieldSet& f);
MergePlan WizardReportPlan(const ReportFieldSet& f);

// Applies the steps to the engine's active document; the first missing bookmark stops it.
void ApplyPlan(DocumentEngine& documents, const MergePlan& plan);
