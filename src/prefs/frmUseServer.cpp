/*
 * Builds the window that switches this workstation to the clinic's database server.
 * ServerAddressForm holds the address, starting from the stored Path/Server text. Use This Server
 * tests the connection through the form. Only on success does it write the address back to
 * Path/Server, sync, close the window and call ServerSetup::startAgain with a message naming the
 * server.
 */
#include "prefs/frmUseServer.h"

#include "controls/ScreenKit.h"
#include "controls/ServerAddressForm.h"
#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/ServerSetup.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmUseServer");
} // namespace

frmUseServer::frmUseServer(Services& s, QWidget* parent)
    : QDialog(parent), m_s(s), m_form(new ServerAddressForm),
      m_use(ScreenKit::button(QStringLiteral("cmdUse"), QStringLiteral("Use This Server"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Use the Clinic's Server"));
    setModal(true);

    auto* intro = new QLabel(QStringLiteral(
        "This workstation works on the clinic's database server, as the other workstations do, instead of a file of "
        "its own. To bring this workstation's own patients onto a new server, use Move Data to Server instead."));
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    // Path/Server is the same key cmdUse_Click writes, so the form opens on the last server kept.
    m_form->offerSetting(s.settings.text(QStringLiteral("Path"), QStringLiteral("Server")));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    connect(m_use, &QPushButton::clicked, this, &frmUseServer::cmdUse_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QVBoxLayout* layout = ScreenKit::frame(this, ScreenKit::title(windowTitle(), QStringLiteral("lblTitle")));
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(intro);
    layout->addWidget(m_form);
    layout->addLayout(ScreenKit::buttonRow({m_use, cancel}));
    ScreenKit::keyboard(this, m_use, cancel);
    setMinimumWidth(520);
}

void frmUseServer::cmdUse_Click() {
    ErrorTrap::guard(m_s, kModule, QStringLiteral("cmdUse_Click"), [&] {
        // Only a server this workstation can really use is kept as the setting.
        if (!m_form->testConnection())
            return;
        const ServerAddress address = m_form->address();
        // toText is what gets stored under the key the constructor reads, while display is only
        // used in the message to startAgain.
        m_s.settings.setText(QStringLiteral("Path"), QStringLiteral("Server"), address.toText());
        // The sync comes before startAgain, so the new setting is on disk whatever startAgain does
        // next.
        m_s.settings.sync();
        // accept runs first, so this window is already closed when startAgain runs.
        accept();
        ServerSetup::startAgain(
            m_s, QStringLiteral("This workstation now uses the clinic's server %1.").arg(address.display()));
    });
}
