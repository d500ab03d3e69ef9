/*
 * Edits the dosage of one schedule slot through a DosePanel. The constructor loads the slot into
 * the panel. OK asks the panel to store it back and closes only if that works. The panel's request
 * for bottle counts opens the bottle wizard, whose choice, if any, goes back into the panel. The
 * slot is held by reference, so the caller's own slot is what OK changes.
 */
#include "supplements/frmDoseSch.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "supplements/DosePanel.h"
#include "supplements/frmBotWizard.h"
#include "survey/DialogLook.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmDoseSch");
}

frmDoseSch::frmDoseSch(Services& s, ScheduleSlot& slot, QWidget* parent)
    : QDialog(parent), m_services(s), m_slot(slot), m_panel(new DosePanel(s, true)) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Dosage Schedule Entry"));
    DialogLook::noCloseBox(this);
    setModal(true);
    auto* name = new QLabel(slot.Vit);
    name->setObjectName(QStringLiteral("lblSupplement"));
    QFont bold = name->font();
    bold.setBold(true);
    // The name is set 15% larger than the label's font, for example 10 pt becomes 11.5 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    name->setFont(bold);
    auto* ok = ScreenKit::button(QStringLiteral("cmdSave"), QStringLiteral("OK"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    ok->setDefault(true);
    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Dosage Schedule Entry")));
    layout->addWidget(name);
    layout->addWidget(m_panel, 1);
    layout->addLayout(ScreenKit::buttonRow({ok, cancel}));
    setMinimumSize(760, 470);
    connect(ok, &QPushButton::clicked, this, &frmDoseSch::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_panel, &DosePanel::bottleWizardRequested, this, &frmDoseSch::openBottleWizard);
    // Loading runs only after the layout and every connection are in place.
    ErrorTrap::guard(s, kModule, QStringLiteral("Form_Load"), [&] { m_panel->load(slot); });
    ScreenKit::keyboard(this, ok, cancel);
}

void frmDoseSch::cmdSave_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSave_Click"), [&] {
        // When store reports false the dialog stays open, so the user can correct the entry; only
        // a true result accepts.
        if (m_panel->store(m_slot))
            accept();
    });
}

void frmDoseSch::openBottleWizard() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("ISButtonLW1_Click"), [&] {
        // The wizard starts from what the panel currently shows, not from the slot as loaded.
        frmBotWizard wizard(m_services, m_panel->bottleSizesText(), m_panel->productName(), m_panel->pills(),
                            m_panel->doses(), this);
        wizard.exec();
        // Cancel in the wizard leaves choice empty, so the panel keeps its values.
        if (const std::optional<BottleChoice> c = wizard.choice())
            m_panel->applyBottleChoice(c->bottles, c->size, c->pills, c->doses);
    });
}

// Accept, reject and Escape all end in done, so the panel is disarmed on every way the dialog
// closes.
void frmDoseSch::done(int result) {
    m_panel->setArmed(false);
    QDialog::done(result);
}
