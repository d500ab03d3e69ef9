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
    return c;
}

// Runs report kind request.kind for the session, to the word processor's printer or to the preview.
inline void RunSessionReport(Session& s, const ReportRequest& request) {
    ReportContext c = ReportContextOf(s);
    RunReport(c, request);
}
