/*
 * frmPrintMenu is a three-button chooser. It closes itself and emits surveyFormsChosen or
 * blankSchedulerChosen, leaving the caller to open the next screen. frmprintStuff, built in Blank
 * or survey mode, asks for a number. It offers that number as the copy count in the printer
 * dialog, then prints the blank scheduler form or the survey forms. The shared printer's copy
 * count is used only to carry the number through the dialog and is reset to 1 afterwards; the
 * number itself is passed to the print call. A failed print is shown and the dialog stays open; a
 * successful one accepts it.
 */
#include "reports/frmPrintMenu.h"

#include "controls/ScreenKit.h"
#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "reports/PaperForms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

frmPrintMenu::frmPrintMenu(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrintMenu"));
    setWindowTitle(QStringLiteral("Print Menu"));
    setModal(true);
    auto* forms = ScreenKit::button(QStringLiteral("cmdPrintSSF"), QStringLiteral("Print &Symptom Survey forms"));
    auto* blank =
        ScreenKit::button(QStringLiteral("cmdPrintBlankReport"), QStringLiteral("Print &Blank Scheduler Form"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    forms->setDefault(true);
    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Print Menu")));
    for (QPushButton* b : {forms, blank, cancel}) {
        b->setMinimumHeight(34);
        layout->addWidget(b);
    }
    setMinimumWidth(320);
    // Accepts before emitting, so the menu is already closed as accepted when the chosen form
    // screen opens.
    connect(forms, &QPushButton::clicked, this, [this] {
        accept();
        emit surveyFormsChosen();
    });
    connect(blank, &QPushButton::clicked, this, [this] {
        accept();
        emit blankSchedulerChosen();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, forms, cancel);
}

// Mode changes only the titles, the label and the print call. Both modes start at one copy.
frmprintStuff::frmprintStuff(PrintContext context, Mode mode, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_mode(mode), m_txtsupperday(new QSpinBox) {
    setObjectName(QStringLiteral("frmprintStuff"));
    const bool blank = mode == Mode::Blank;
    const QString heading =
        blank ? QStringLiteral("Blank Form Printer") : QStringLiteral("Symptom Survey Form Printer");
    setWindowTitle(heading);
    m_txtsupperday->setObjectName(QStringLiteral("txtsupperday"));
    // The box and its arrows in one: typed numbers are taken too, within what a print run needs.
    m_txtsupperday->setRange(1, 99);
    m_txtsupperday->setValue(1);
    m_txtsupperday->setMinimumWidth(70);
    auto* label = new QLabel(blank ? QStringLiteral("&Number to Print") : QStringLiteral("&Number of forms to print"));
    label->setObjectName(QStringLiteral("Label1"));
    label->setBuddy(m_txtsupperday);
    auto* ok = ScreenKit::button(QStringLiteral("cmdSave"), QStringLiteral("OK"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));

    auto* layout = ScreenKit::frame(this, ScreenKit::title(heading));
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_txtsupperday);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(ScreenKit::buttonRow({ok, cancel}));
    setMinimumWidth(340);

    connect(ok, &QPushButton::clicked, this, &frmprintStuff::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, ok, cancel);
}

// For example, the box shows 3, the printer dialog opens with 3 copies and the user changes it to
// 5. The box becomes 5 and the printer goes back to 1, so 5 is passed to the print call. A value
// outside 1 to 99 is clamped by the spin box.
void frmprintStuff::cmdSave_Click() {
    QPrinter& printer = m_context.documents.printer();
    printer.setCopyCount(m_txtsupperday->value());
    const bool chosen = m_context.askPrinter(this);
    if (chosen)
        m_txtsupperday->setValue(printer.copyCount());
    printer.setCopyCount(1);
    if (!chosen)
        return; // cancelled: nothing printed, the screen stays for another try
    const int copies = m_txtsupperday->value();
    // Paused, not hidden: hiding would end the screen, which stays when printing fails.
    setEnabled(false);
    const bool blank = m_mode == Mode::Blank;
    m_context.waitShow(blank ? QStringLiteral("Printing Blank Patient Report Please Wait..")
                             : QStringLiteral("Printing Symptom Survey Form's Please Wait.."));
    // Only AppError and std::exception are caught here, and either one becomes message text. An
    // empty failure string means the print went through.
    QString failure;
    try {
        const QString& folder = m_context.services.ProgramFolder;
        if (blank)
            PrintBlankScheduler(m_context.documents, folder, copies);
        else
            PrintSurveyForms(m_context.documents, folder, copies);
    } catch (const AppError& e) {
        failure = e.description();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    // Runs whether the print succeeded or failed, so the wait message never stays on screen.
    m_context.waitClose();
    m_context.finishPrintRun();
    if (!failure.isEmpty()) {
        // Said, and the screen comes back for another try: nothing was printed.
        while (failure.endsWith(u'.'))
            failure.chop(1);
        m_context.services.messages.show(QStringLiteral("The forms could not be printed: %1.").arg(failure),
                                         ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        setEnabled(true);
        return;
    }
    accept();
}
