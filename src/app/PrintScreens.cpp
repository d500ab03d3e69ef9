/*
 * Opens the main window's print dialogs, each of them modal except the blank scheduler printer.
 * context() bundles what every dialog is given: the session, the database, the word processor, the
 * printer chooser and the print-wait callbacks. ReportPrinter stores the report kind in the
 * session and has RunSessionReport carry out the dialog's request. The named report methods are
 * ReportPrinter with a fixed kind and setup.
 */
#include "app/PrintScreens.h"

#include "app/Session.h"
#include "app/SessionReports.h"
#include "app/SharedModule.h"
#include "reports/frmMaintainDocs.h"
#include "reports/frmPrintEducation.h"
#include "reports/frmPrintMenu.h"
#include "reports/frmPrintReport.h"

PrintScreens::PrintScreens(Session& s, QWidget* owner) : QObject(owner), m_session(s), m_owner(owner) {}

// The wait callbacks capture the session by reference and the owner pointer by value, so the
// context is usable only while the session lives.
PrintContext PrintScreens::context() {
    Session& s = m_session;
    PrintContext c(s, s.db, s, *s.WordProcessor);
    c.choosePrinter = s.PrinterDialog;
    c.showPrintWait = [&s, owner = m_owner](const QString& text) { SharedModule::ShowPrintWait(s, owner, text); };
    c.closePrintWait = [&s] { SharedModule::ClosePrintWait(s); };
    return c;
}

// ReportKind is set before the dialog is made. A failed load returns without showing the dialog,
// and setup runs only after a successful load.
void PrintScreens::ReportPrinter(const QString& kind, QWidget* over,
                                 const std::function<void(frmPrintReport&)>& setup) {
    Session& s = m_session;
    s.ReportKind = kind;
    frmPrintReport dialog(
        context(), [&s](const ReportRequest& request) { RunSessionReport(s, request); }, over ? over : m_owner);
    if (!dialog.load())
        return;
    if (setup)
        setup(dialog);
    dialog.exec();
}

void PrintScreens::ReviewReport(QWidget* over) {
    ReportPrinter(ReportKinds::DocReport, over, [](frmPrintReport& d) {
        d.setPractitionerFixed(QStringLiteral("Clinician Review"));
        d.hideEducation();
    });
}

void PrintScreens::ScheduleReport(QWidget* over) {
    ReportPrinter(ReportKinds::PLReport, over);
}

void PrintScreens::ProtocolReport(QWidget* over) {
    ReportPrinter(ReportKinds::ProtoReport, over, [](frmPrintReport& d) { d.hideEducation(); });
}

// The wizard's rows are put into the session before the dialog opens and cleared only after
// ReportPrinter returns, that is, once the dialog has closed.
void PrintScreens::WizardReport() {
    TakeWizardReportRows(m_session);
    ReportPrinter(ReportKinds::WizReport, m_owner, [](frmPrintReport& d) { d.hideEducation(); });
    m_session.ClearReportRows();
}

void PrintScreens::FormPrinting() {
    frmPrintMenu menu(m_owner);
    connect(&menu, &frmPrintMenu::surveyFormsChosen, this, [this] {
        frmprintStuff printer(context(), frmprintStuff::Mode::SSF, m_owner);
        printer.exec();
    });
    // A blank printer that is still open is closed before a new one is made. The QPointer turns
    // null once a printer deletes itself on close.
    connect(&menu, &frmPrintMenu::blankSchedulerChosen, this, [this] {
        // Beside the main window, not over it: the user may go on working meanwhile.
        if (m_blankPrinter)
            m_blankPrinter->close();
        auto* printer = new frmprintStuff(context(), frmprintStuff::Mode::Blank, m_owner);
        printer->setAttribute(Qt::WA_DeleteOnClose);
        printer->setModal(false);
        m_blankPrinter = printer;
        printer->show();
    });
    menu.exec();
}

// The custom-article printer opens only after the education screen has closed, because the flag is
// read after exec returns.
void PrintScreens::PrintEducation() {
    frmPrintEducation screen(context(), m_owner);
    bool custom = false;
    connect(&screen, &frmPrintEducation::customEdChosen, this, [&custom] { custom = true; });
    screen.exec();
    if (custom)
        CustomArticlePrinter();
}

void PrintScreens::CustomArticlePrinter() {
    frmCustEdSelect screen(context(), m_owner);
    screen.load();
    screen.exec();
}

void PrintScreens::MaintainDocuments() {
    Session& s = m_session;
    frmMaintainDocs(s, s.db, *s.WordProcessor, m_owner).exec();
}
