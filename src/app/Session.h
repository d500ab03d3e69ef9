#pragma once

#include "analysis/AnalysisState.h"
#include "core/CallerModes.h"
#include "core/Services.h"
#include "patients/PatientState.h"
#include "prefs/PrefState.h"
#include "protocols/ProtocolState.h"
#include "reports/DocumentEngine.h"
#include "reports/PrintContext.h"
#include "reports/ReportFields.h"
#include "supplements/ScheduleSlots.h"
#include "supplements/TabSheets.h"
#include "survey/SurveyState.h"

#include <QPointer>
#include <QString>
#include <memory>

class Database;
class frmDataUpdate;
class frmPrintWait;

// The state every screen shares for the whole run, under the system's names: the services,
// the database, and each subsystem's own state. A screen is handed only the parts it uses.
struct Session : Services,
                 PatientState,
                 SurveyState,
                 AnalysisState,
                 SupplementState,
                 PrefState,
                 ProtocolState,
                 ReportState {
    Session(Database& database, Settings& settingsStore, Messages& messageSink, Clock& clockSource)
        : Services(settingsStore, messageSink, clockSource), db(database) {}

    Database& db;

    QString CallerMode;
    bool NotInTour = true;
    QString ScreenMode = QStringLiteral("1024 x 768");
    int RunsSinceBackup = 0;
    // Set by ShutDown: the windows closing now are closed by the program, not the user.
    bool ShuttingDown = false;

    // Where tab sheets are shown and printed; tests put a recording one here.
    std::shared_ptr<TabSheetOutput> TabSheetPrinter = std::make_shared<PdfTabSheetOutput>();
    // Where reports and documents are filled, printed and shown; tests put a recording one here.
    std::shared_ptr<DocumentEngine> WordProcessor = MakeDocumentEngine(*this);
    // How the print screens ask for a printer and copies; tests answer in its place.
    ChoosePrinter PrinterDialog = SystemPrintDialog;

    // The shared small windows, made on first use.
    QPointer<frmPrintWait> PrintWaitWindow;
    QPointer<frmDataUpdate> UpdateProgressWindow;

    // Clears the per-survey state before a new survey begins.
    void ResetSurveyState() {
        clearPatient();
        clearSurvey();
        clearAnalysis();
        clearSupplements();
        clearProtocols();
        clearReports();
    }
};
