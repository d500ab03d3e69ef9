#pragma once

#include "reports/PrintContext.h"
#include "reports/Reports.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

// "Report Printer": the practitioner, print or preview, and the education that follows a
// printed survey report. The caller sets ReportKind; OK runs the report through runReport.
class frmPrintReport : public QDialog {
    Q_OBJECT
public:
    using RunReport = std::function<void(const ReportRequest&)>;

    frmPrintReport(PrintContext context, RunReport runReport, QWidget* parent = nullptr);

    // Reads the clinic's practitioners; false (after telling the user) when the clinic is not
    // set up, and the dialog is not to be shown.
    bool load();
    // A report that is not for a practitioner: the text is fixed and the box disabled.
    void setPractitionerFixed(const QString& text);
    // A report without education: both boxes cleared and hidden.
    void hideEducation();

    QComboBox* practitionerBox() const { return m_cboPract; }
    QComboBox* methodBox() const { return m_cboPrintPreview; }
    QCheckBox* patientEducationBox() const { return m_ckpted; }
    QCheckBox* clinicianEducationBox() const { return m_ckdred; }

private:
    void methodChosen();
    void cmdOK_Click();

    PrintContext m_context;
    RunReport m_runReport;
    QComboBox* m_cboPract;
    QComboBox* m_cboPrintPreview;
    QCheckBox* m_ckpted;
    QCheckBox* m_ckdred;
    bool m_educationHidden = false;
};
