/*
 * Shows the safety panel by itself in a dialog for one patient. The constructor loads the stored
 * profile into the panel. Save stamps whatever the panel holds with the clock's date, writes it
 * back and then closes the dialog with accept.
 */
#include "patients/frmSafety.h"

#include "controls/ScreenKit.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Services.h"
#include "patients/SafetyPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmSafety");
}

frmSafety::frmSafety(Services& services, Database& db, int patientId, bool female, QWidget* parent)
    : QDialog(parent), m_services(services), m_db(db), m_patientId(patientId), m_panel(new SafetyPanel) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Safety Profile"));
    auto* save = new QPushButton(QStringLiteral("&Save"));
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* cancel = new QPushButton(QStringLiteral("&Close"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addLayout(buttons);
    m_panel->setFemale(female);
    // Sex is given to the panel before the profile is loaded. A load failure is caught by the
    // guard, and the dialog still opens.
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Form_Load"),
                     [&] { m_panel->setProfile(SafetyProfiles::Load(m_db, m_patientId)); });
    connect(save, &QPushButton::clicked, this, &frmSafety::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, save, cancel);
}

void frmSafety::cmdSave_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSave_Click"), [&] {
        SafetyProfile profile = m_panel->profile();
        // This is dated today even when nothing was changed, unlike the enrolment screen. If Save
        // throws, accept is never reached and the dialog stays open.
        profile.asOf = m_services.clock.today();
        SafetyProfiles::Save(m_db, m_patientId, profile);
        accept();
    });
}
