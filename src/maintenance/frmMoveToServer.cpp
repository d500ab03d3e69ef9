/*
 * Moves this workstation's data onto a database server. The address form tests the server first, a
 * server that already holds patients is refused, and the user must confirm before
 * ServerSetup::moveToServer copies anything. A refusal or a failed move shows its text in a red
 * label under the form, which hides again as soon as the address is edited; a completed move
 * closes the dialog and starts the program again on the server.
 */
#include "maintenance/frmMoveToServer.h"

#include "controls/ScreenKit.h"
#include "controls/ServerAddressForm.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/ServerSetup.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmMoveToServer");
} // namespace

frmMoveToServer::frmMoveToServer(Services& s, std::function<void()> shutDown, QWidget* parent)
    : QDialog(parent), m_s(s), m_shutDown(std::move(shutDown)), m_form(new ServerAddressForm), m_outcome(new QLabel),
      m_move(ScreenKit::button(QStringLiteral("cmdMove"), QStringLiteral("Move Data"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Move Data to Server"));
    setModal(true);

    auto* intro = new QLabel(QStringLiteral(
        "Every patient, survey and schedule of this workstation's file is copied to the clinic's database server. "
        "Pellora then starts again on the server; the file is kept under a name that says it was moved."));
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    m_outcome->setObjectName(QStringLiteral("lblOutcome"));
    m_outcome->setWordWrap(true);
    m_outcome->setStyleSheet(QStringLiteral("color: #a00000;"));
    // Selectable, so the user can copy an error text out of the dialog.
    m_outcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_outcome->hide();
    // An address kept from before (a move that was refused) is offered again.
    m_form->offerSetting(s.settings.text(QStringLiteral("Path"), QStringLiteral("Server")));

    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    connect(m_move, &QPushButton::clicked, this, &frmMoveToServer::cmdMove_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any edit hides the last outcome, so a message never stands beside an address it was not
    // about.
    connect(m_form, &ServerAddressForm::edited, m_outcome, &QLabel::hide);

    QVBoxLayout* layout =
        ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Move Data to Server"), QStringLiteral("lblTitle")));
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(intro);
    layout->addWidget(m_form);
    layout->addWidget(m_outcome);
    layout->addLayout(ScreenKit::buttonRow({m_move, cancel}));
    ScreenKit::keyboard(this, m_move, cancel);
    setMinimumWidth(520);
}

void frmMoveToServer::cmdMove_Click() {
    ErrorTrap::guard(m_s, kModule, QStringLiteral("cmdMove_Click"), [&] {
        m_outcome->hide();
        // Nothing is copied to a server that cannot be used, or that holds a clinic's patients.
        if (!m_form->testConnection())
            return;
        const ServerAddress address = m_form->address();
        // lastTestFoundPatients reports on the test just made above; the address read once here
        // names the server in the message and is the one moved to.
        if (m_form->lastTestFoundPatients()) {
            m_outcome->setText(QStringLiteral("The server database %1 already holds patients. Nothing has been "
                                              "copied.")
                                   .arg(address.display()));
            m_outcome->show();
            return;
        }
        if (!m_s.messages.askYesNo(QStringLiteral("Every patient, survey and schedule of this workstation's data will "
                                                  "be copied to the server %1. Do you want to continue?")
                                       .arg(address.display()),
                                   ErrorTrap::ProductTitle, MsgIcon::Question))
            return;
        // The move runs on this thread, so the wait cursor covers all of it and is restored before
        // any outcome is shown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const ServerSetup::MoveOutcome outcome = ServerSetup::moveToServer(m_s, address, m_shutDown);
        QApplication::restoreOverrideCursor();
        // A failed move leaves the dialog open with the address as typed, so it can be corrected
        // and tried again.
        if (!outcome.moved) {
            m_outcome->setText(outcome.text);
            m_outcome->show();
            return;
        }
        // accept comes first, so the dialog is closed before startAgain runs with the move's text.
        accept();
        ServerSetup::startAgain(m_s, outcome.text);
    });
}
