/*
 * Shows the Report Printer dialog and passes the chosen options to a caller-supplied function. The
 * caller calls load() before showing it, and may then call setPractitionerFixed or hideEducation.
 * Changing the method list writes the print method into the shared context at once. OK builds a
 * ReportRequest from the widgets, closes the dialog, and runs the report between a wait message
 * and the print-run cleanup.
 */
#include "reports/frmPrintReport.h"

#include "clinic/Clinic.h"
#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmPrintReport");
}

frmPrintReport::frmPrintReport(PrintContext context, RunReport runReport, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_runReport(std::move(runReport)), m_cboPract(new QComboBox),
      m_cboPrintPreview(new QComboBox), m_ckpted(new QCheckBox(QStringLiteral("Print &Patient Education"))),
      m_ckdred(new QCheckBox(QStringLiteral("Print C&linician Education"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Report Printer"));
    setModal(true);
    m_cboPract->setObjectName(QStringLiteral("cboPract"));
    m_cboPract->setEditable(true);
    m_cboPrintPreview->setObjectName(QStringLiteral("cboPrintPreview"));
    m_ckpted->setObjectName(QStringLiteral("ckpted"));
    m_ckdred->setObjectName(QStringLiteral("ckdred"));
    // Both education boxes start ticked, to match Print, which load() selects first.
    m_ckpted->setChecked(true);
    m_ckdred->setChecked(true);

    auto* practLabel = new QLabel(QStringLiteral("Select &Practitioner"));
    practLabel->setBuddy(m_cboPract);
    auto* methodLabel = new QLabel(QStringLiteral("Select Print &Method"));
    methodLabel->setBuddy(m_cboPrintPreview);
    auto* ok = ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("OK"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Report Printer")));
    layout->addWidget(practLabel);
    layout->addWidget(m_cboPract);
    layout->addSpacing(6);
    layout->addWidget(methodLabel);
    layout->addWidget(m_cboPrintPreview);
    layout->addSpacing(6);
    layout->addWidget(m_ckpted);
    layout->addWidget(m_ckdred);
    layout->addStretch();
    layout->addLayout(ScreenKit::buttonRow({ok, cancel}));
    setMinimumWidth(360);

    // Taken as soon as the choice changes, so Return on the list prints what it shows.
    connect(m_cboPrintPreview, &QComboBox::currentIndexChanged, this, &frmPrintReport::methodChosen);
    connect(ok, &QPushButton::clicked, this, &frmPrintReport::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, ok, cancel);
}

bool frmPrintReport::load() {
    Services& s = m_context.services;
    // Set before the list is filled, because the signal blocker below keeps methodChosen from
    // recording the first entry itself.
    m_context.reports.PrintMethod = PrintMethods::Print;
    const std::optional<ClinicData> clinic = Clinic::Load(m_context.db);
    if (!clinic) {
        s.messages.show(QStringLiteral("Please set up Company Information and enter a Practitioner."),
                        ErrorTrap::ProductTitle, MsgIcon::Information);
        return false;
    }
    m_cboPract->clear();
    // The first practitioner entry is always listed, even when blank, so index 0 exists for
    // setCurrentIndex; later blank entries are skipped.
    m_cboPract->addItem(clinic->CoPrac[0]);
    for (size_t i = 1; i < clinic->CoPrac.size(); ++i) {
        if (!clinic->CoPrac[i].isEmpty())
            m_cboPract->addItem(clinic->CoPrac[i]);
    }
    m_cboPract->setCurrentIndex(0);
    // Blocks currentIndexChanged while the list is rebuilt, so clearing and refilling it do not
    // run methodChosen or touch the education boxes.
    const QSignalBlocker quiet(m_cboPrintPreview);
    m_cboPrintPreview->clear();
    m_cboPrintPreview->addItems({PrintMethods::Print, PrintMethods::Preview});
    m_cboPrintPreview->setCurrentIndex(0);
    return true;
}

void frmPrintReport::setPractitionerFixed(const QString& text) {
    // The list is editable, so this fixed text is what currentText() later puts into the request.
    m_cboPract->setEditText(text);
    m_cboPract->setEnabled(false);
}

void frmPrintReport::hideEducation() {
    for (QCheckBox* box : {m_ckpted, m_ckdred}) {
        box->setChecked(false);
        box->setVisible(false);
    }
    // Remembered so that a later change of method does not re-enable or re-tick the hidden boxes.
    m_educationHidden = true;
}

void frmPrintReport::methodChosen() {
    // Any text other than Preview counts as Print, including the empty text of a cleared list.
    // Choosing Print again re-ticks both boxes, even if the user had cleared them.
    const bool preview = m_cboPrintPreview->currentText() == PrintMethods::Preview;
    m_context.reports.PrintMethod = preview ? PrintMethods::Preview : PrintMethods::Print;
    // A preview is for reading: education goes only with a printed report.
    if (m_educationHidden)
        return;
    for (QCheckBox* box : {m_ckpted, m_ckdred}) {
        box->setEnabled(!preview);
        box->setChecked(!preview);
    }
}

void frmPrintReport::cmdOK_Click() {
    ReportState& r = m_context.reports;
    // Only a real print asks for a printer; a preview goes straight on.
    if (r.PrintMethod == PrintMethods::Print && !m_context.askPrinter(this))
        return; // cancelled: the dialog stays with its choices
    // Read from the widgets first; the report itself runs only after accept() has closed the
    // dialog.
    ReportRequest request;
    request.kind = r.ReportKind;
    request.method = r.PrintMethod;
    request.practitioner = m_cboPract->currentText();
    request.patientEducation = m_ckpted->isChecked();
    request.clinicianEducation = m_ckdred->isChecked();
    accept();
    // A preview opens in front of the window this report was asked from, never behind it.
    m_context.documents.setPreviewOwner(parentWidget());
    m_context.waitShow(QStringLiteral("Printing Reports, Please wait..."));
    // The report runs under the error trap. With no RunReport set, nothing runs, but the cleanup
    // below still happens.
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdOk_Click"), [&] {
        if (m_runReport)
            m_runReport(request);
    });
    // Closed after a failure too: the trap has told the user, nothing is printing any more.
    m_context.waitClose();
    // After every run, failed or not, the print run is finished, the method cleared and the copy
    // count reset to one, so the next report inherits none of them.
    m_context.finishPrintRun();
    r.PrintMethod.clear();
    m_context.documents.printer().setCopyCount(1);
}
