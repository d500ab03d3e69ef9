/*
 * Builds the modal start-up password window and checks the entry against the stored hash. Login
 * runs the window, reads LoginSucceeded and ends the program unless it is true. Only an entry that
 * verifies sets it to true. A wrong entry keeps the window open for another try.
 */
#include "prefs/frmPassword.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "prefs/Password.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmPassword");
}

frmPassword::frmPassword(Services& s, QString storedHash, QWidget* parent)
    : QDialog(parent), m_session(s), m_storedHash(std::move(storedHash)), m_txtPassword(new QLineEdit) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Pellora"));
    setModal(true);

    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_txtPassword->setMinimumWidth(200);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Password:"), m_txtPassword);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &frmPassword::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmPassword::cmdCancel_Click);

    QVBoxLayout* layout =
        ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Password Entry"), QStringLiteral("lblTitle")));
    layout->addLayout(form);
    layout->addSpacing(4);
    layout->addWidget(buttons);
    ScreenKit::keyboard(this, ok, cancel);
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

void frmPassword::cmdOK_Click() {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("cmdOK_Click"), [&] {
        // An empty stored hash accepts only an empty entry, so with no password set, OK on an
        // empty box logs in.
        if (Password::verify(m_storedHash, m_txtPassword->text())) {
            LoginSucceeded = true;
            accept();
            return;
        }
        // The text is selected after the message so the next try replaces it instead of appending
        // to it.
        m_session.messages.show(QStringLiteral("Invalid Password, try again!"), QStringLiteral("Login"));
        m_txtPassword->setFocus();
        m_txtPassword->selectAll();
    });
}

void frmPassword::cmdCancel_Click() {
    LoginSucceeded = false;
    reject();
}

void frmPassword::Login(Services& s, const QString& storedHash) {
    bool accepted = false;
    {
        // The window lives in its own scope so it is destroyed before endProgram runs. Closing it
        // any way other than a verified OK, including the title-bar close, leaves LoginSucceeded
        // at its false default.
        frmPassword window(s, storedHash);
        window.exec();
        accepted = window.LoginSucceeded;
    }
    if (!accepted)
        s.endProgram(0);
}
