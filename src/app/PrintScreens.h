#pragma once

#include "reports/PrintContext.h"
#include "reports/frmPrintMenu.h"

#include <QObject>
#include <QPointer>
#include <functional>

class frmPrintReport;
class QWidget;
struct Session;

// The main window's print screens: the Report Printer its callers open, the blank forms, the
// education articles and the custom article library.
class PrintScreens : public QObject {
    Q_OBJECT
public:
    PrintScreens(Session& s, QWidget* owner);

    // The print screens' share of the session; the wait window shows over the main window.
    PrintContext context();

    // Opens the Report Printer for a report kind over a window (the main window when none);
    // setup adjusts it before it shows. Returns once it is closed and the report done.
    void ReportPrinter(const QString& kind, QWidget* over, const std::function<void(frmPrintReport&)>& setup = {});
    // The report printer as the survey, the protocol finder and the wizard open it: the
    // review without a practitioner, and none of them with education.
    void ReviewReport(QWidget* over);
    void ScheduleReport(QWidget* over);
    void ProtocolReport(QWidget* over);
    void WizardReport();

    // " Form Printing": the print menu and the form printer it leads to.
    void FormPrinting();
    // " Print Education" and its custom article printer.
    void PrintEducation();
    void CustomArticlePrinter();
    // " Maintain Documents"
    void MaintainDocuments();

    // The blank scheduler form printer, which stays open beside the main window.
    frmprintStuff* blankFormPrinter() const { return m_blankPrinter; }

private:
    Session& m_session;
    QWidget* m_owner;
    QPointer<frmprintStuff> m_blankPrinter;
};
