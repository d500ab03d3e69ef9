#pragma once

#include "app/Session.h"
#include "reports/Reports.h"

// The report run over the session: what the print dialogs call once the user has chosen.
inline ReportContext ReportContextOf(Session& s) {
    ReportContext c(s, s.db, s, s, s, *s.WordProcessor);
    c.patientName = s.CurrentPatientName;
    c.patientId = s.CurrentPatientId;
    c.patientVegetarian = s.CurrentPatientVegetarian;
    c.productSelection = s.ProductSelection;
    for (const SelectedProtocol& p : s.ProtocolSelection) {
        ProtocolRow row;
        row.ProtocolName = p.ProtocolName;
        row.ProtocolVits = p.ProtocolVits;
        c.protocolSelection << row;
    }
    return c;
}

// Runs report kind request.kind for the session, to the word processor's printer or to the preview.
inline void RunSessionReport(Session& s, const ReportRequest& request) {
    ReportContext c = ReportContextOf(s);
    RunReport(c, request);
}

// The supplement wizard's rows, which it leaves with the supplements, as the wizard report's rows.
inline void TakeWizardReportRows(Session& s) {
    for (int i = 0; i < WizardReportRows; ++i) {
        const WizardReportRow& w = s.WizardReportRows[size_t(i)];
        ReportRow& row = s.ReportFields.Rows[size_t(i)];
        row = {};
        row.SelSup = w.SelSup;
        row.PtSupInfo = w.PtSupInfo;
        row.SupInst = w.SupInst;
        row.times = w.times;
    }
}
