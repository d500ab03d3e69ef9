/*
 * Builds the Tablet Page window, which reads and writes the Prefs tablet keys directly in the
 * settings store. The keys are address, port, idle minutes, HTTPS flag, and certificate and key
 * paths. The constructor fills each control from the stored values. Save checks that a nonempty
 * address belongs to this workstation and has a port, then writes all six keys and syncs. An empty
 * address turns the page off and stores the port as 0.
 */
#include "prefs/frmTabletPrefs.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmTabletPrefs");
const QString kPrefs = QStringLiteral("Prefs");

} // namespace

frmTabletPrefs::frmTabletPrefs(Services& s, QWidget* parent)
    : QDialog(parent), m_s(s), m_cboAddress(new QComboBox), m_txtPort(new QSpinBox), m_txtIdle(new QSpinBox),
      m_chkHttps(new QCheckBox(QStringLiteral("Use HTTPS"))), m_txtCertificate(new QLineEdit), m_txtKey(new QLineEdit) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Tablet Page"));
    setModal(true);

    m_cboAddress->setObjectName(QStringLiteral("cboAddress"));
    m_cboAddress->setEditable(true);
    // The empty first item lets the page be switched off by picking it. The other items are this
    // workstation's addresses except loopback and link-local ones, and any other text can still be
    // typed.
    m_cboAddress->addItem(QString());
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (!a.isLoopback() && !a.isLinkLocal())
            m_cboAddress->addItem(a.toString());
    // A stored address that is not in the list still shows, because the box is editable.
    m_cboAddress->setCurrentText(s.settings.text(kPrefs, QStringLiteral("TabletAddress")));
    m_txtPort->setObjectName(QStringLiteral("txtPort"));
    m_txtPort->setRange(0, 65535);
    // The special text replaces the minimum value, so a stored port of 0 shows as "off".
    m_txtPort->setSpecialValueText(QStringLiteral("off"));
    m_txtPort->setValue(s.settings.number(kPrefs, QStringLiteral("TabletPort")));
    m_txtIdle->setObjectName(QStringLiteral("txtIdle"));
    // The range runs from 1 minute to 24 hours; a stored 0 comes up as 1 because the spin box
    // clamps to its range.
    m_txtIdle->setRange(1, 24 * 60);
    m_txtIdle->setSuffix(QStringLiteral(" minutes"));
    m_txtIdle->setValue(s.settings.number(kPrefs, QStringLiteral("TabletIdle")));
    m_chkHttps->setObjectName(QStringLiteral("chkHttps"));
    m_chkHttps->setChecked(s.settings.number(kPrefs, QStringLiteral("TabletHttps")) == 1);
    m_txtCertificate->setObjectName(QStringLiteral("txtCertificate"));
    m_txtCertificate->setText(s.settings.text(kPrefs, QStringLiteral("TabletCertificate")));
    m_txtKey->setObjectName(QStringLiteral("txtKey"));
    m_txtKey->setText(s.settings.text(kPrefs, QStringLiteral("TabletKey")));

    auto* intro = new QLabel(QStringLiteral(
        "Patients can answer the survey on a tablet through a page this workstation serves on the clinic's own "
        "network. Leave the address empty to keep the page off."));
    intro->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Address"), m_cboAddress);
    form->addRow(QStringLiteral("Port"), m_txtPort);
    form->addRow(QStringLiteral("End a session after"), m_txtIdle);
    form->addRow(QString(), m_chkHttps);
    form->addRow(QStringLiteral("Certificate (PEM)"), m_txtCertificate);
    form->addRow(QStringLiteral("Key (PEM)"), m_txtKey);
    auto* note = new QLabel(QStringLiteral("Without a certificate of the clinic's own, one is made the first time."));
    note->setWordWrap(true);

    auto* ok = ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("Save"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &frmTabletPrefs::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QVBoxLayout* layout = ScreenKit::frame(this, ScreenKit::title(windowTitle(), QStringLiteral("lblTitle")));
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(ScreenKit::buttonRow({ok, cancel}));
    ScreenKit::keyboard(this, ok, cancel);
    setMinimumWidth(460);
}

void frmTabletPrefs::cmdOK_Click() {
    ErrorTrap::guard(m_s, kModule, QStringLiteral("cmdOK_Click"), [&] {
        const QString text = m_cboAddress->currentText().trimmed();
        if (!text.isEmpty()) {
            // Bound only there: an address of this workstation, never "any".
            const QHostAddress address(text);
            // Text that does not parse gives a null QHostAddress. A parsed address must equal one
            // from allAddresses, checked again at save time because any text can be typed and the
            // interfaces may have changed since the window opened.
            if (address.isNull() || !QNetworkInterface::allAddresses().contains(address)) {
                m_s.messages.show(QStringLiteral("%1 is not an address of this workstation.").arg(text),
                                  ErrorTrap::ProductTitle, MsgIcon::Information);
                m_cboAddress->setFocus();
                return;
            }
            // Port 0, shown as "off", is refused only when an address is set.
            if (m_txtPort->value() == 0) {
                m_s.messages.show(QStringLiteral("Choose the port of the tablet page."), ErrorTrap::ProductTitle,
                                  MsgIcon::Information);
                m_txtPort->setFocus();
                return;
            }
        }
        Settings& settings = m_s.settings;
        settings.setText(kPrefs, QStringLiteral("TabletAddress"), text);
        // With no address the port is stored as 0 whatever the spin box shows, so both keys say
        // off together.
        settings.setNumber(kPrefs, QStringLiteral("TabletPort"), text.isEmpty() ? 0 : m_txtPort->value());
        settings.setNumber(kPrefs, QStringLiteral("TabletIdle"), m_txtIdle->value());
        // HTTPS and the idle time are stored even when the address is empty, so they are kept for
        // the next time the page is switched on.
        settings.setNumber(kPrefs, QStringLiteral("TabletHttps"), m_chkHttps->isChecked() ? 1 : 0);
        // Certificate and key paths are stored trimmed and are not checked here; empty text is
        // allowed.
        settings.setText(kPrefs, QStringLiteral("TabletCertificate"), m_txtCertificate->text().trimmed());
        settings.setText(kPrefs, QStringLiteral("TabletKey"), m_txtKey->text().trimmed());
        settings.sync();
        accept();
    });
}
