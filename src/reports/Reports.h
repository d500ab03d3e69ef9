#pragma once

#include "protocols/ProtocolSearch.h"
#include "reports/ReportFields.h"

#include <QList>
#include <QString>

class Database;
class DocumentEngine;
struct AnalysisState;
struct SurveyState;
struct Services;

// What a report run reads and fills: the services, the database, the survey and its scoring,
// the report values, and the word processor.
struct ReportContext {
    ReportContext(Services& s, Database& database, SurveyState& surveyState, AnalysisState& analysisState,
                  ReportState& reportState, DocumentEngine& engine)
        : services(s), db(database), survey(surveyState), analysis(analysisState), reports(reportState),
          documents(engine) {}

    Services& services;
    Database& db;
    SurveyState& survey;
    AnalysisState& analysis;
    ReportState& reports;
    DocumentEngine& documents;
    QString patientName;
    int patientId = 0;
    int patientVegetarian = 0;
    int productSelection = 0;
    // The protocol finder's choice (at most ten) for the protocol report.
    QList<ProtocolRow> protocolSelection;
};

// What the user chose in the print dialog.
struct ReportRequest {
    QString kind;   // a ReportKinds value
    QString method; // PrintMethods::Print or PrintMethods::Preview
    QString practitioner;
    bool patientEducation = false;
    bool clinicianEducation = false;
};

// The report run: gathers the kind's values, fills its template, prints it to the engine's
// printer or shows it in the preview window; a printed survey report is followed by the chosen
// education documents. A gather that fails has told the user through the error trap, and
// nothing is printed. A writer's failure (no template, a missing bookmark, no word processor,
// the printer) is thrown for the caller's error trap, with nothing printed or shown.
void RunReport(ReportContext& c, const ReportRequest& request);

// The gathers fill c.reports.ReportFields. A failure is reported through the error trap under
// the gather's name, and false tells the run to stop.
bool ReportGather(ReportContext& c, const QString& practitioner, bool withScheduleRows);
bool ProtoReportGather(ReportContext& c, const QString& practitioner);
bool SupWizReportGather(ReportContext& c, const QString& practitioner);

// The writers fill their template from c.reports.ReportFields and print or show it. They
// clear the report values afterwards, also when they fail.
void PrintSurveyReport(ReportContext& c, const QString& method);
void PrintReviewReport(ReportContext& c, const QString& method);
void PrintProtocolReport(ReportContext& c, const QString& method);
void PrintWizardReport(ReportContext& c, const QString& method);

// Where a preview's copy of the filled report goes (replaced by each preview).
QString PreviewCopyPath(const DocumentEngine& documents);
