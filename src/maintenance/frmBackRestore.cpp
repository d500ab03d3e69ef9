/*
 * Shows the backup/restore dialog. Backup and Restore each hand their work to the Backup module
 * inside ErrorTrap::guard, with this module's name and the routine name ProgBackup, while Cancel
 * only closes the dialog.
 */
#include "maintenance/frmBackRestore.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "data/Backup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmBackRestore");
// Both buttons pass this one routine name, so what goes to the error trap is the same whichever
// button failed.
const QString kRoutine = QStringLiteral("ProgBackup");
} // namespace

frmBackRestore::frmBackRestore(Services& s, std::function<void()> shutDown, QWidget* parent)
    : QDialog(parent), m_session(s), m_shutDown(std::move(shutDown)) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Pellora"));
    setModal(true);

    auto* backup = ScreenKit::button(QStringLiteral("cmdBackup"), QStringLiteral("Backup"));
    auto* restore = ScreenKit::button(QStringLiteral("cmdRestore"), QStringLiteral("Restore"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    // A shared minimum width of 96 keeps short captions from shrinking their buttons.
    for (QPushButton* b : {backup, restore, cancel})
        b->setMinimumWidth(96);
    connect(backup, &QPushButton::clicked, this, &frmBackRestore::cmdBackup_Click);
    connect(restore, &QPushButton::clicked, this, &frmBackRestore::cmdRestore_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backup);
    buttons->addWidget(restore);
    buttons->addWidget(cancel);

    QVBoxLayout* layout =
        ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Backup/Restore Utility"), QStringLiteral("lblTitle")));
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addLayout(buttons);
    // Backup is the everyday choice; both ask before they do anything.
    ScreenKit::keyboard(this, backup, cancel);
    // Fixed to the size the layout asks for, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

void frmBackRestore::cmdBackup_Click() {
    ErrorTrap::guard(m_session, kModule, kRoutine, [&] { Backup::BackupData(m_session); });
}

void frmBackRestore::cmdRestore_Click() {
    // The shutdown function is passed only to the restore; a backup never receives it.
    ErrorTrap::guard(m_session, kModule, kRoutine, [&] { Backup::RestoreData(m_session, m_shutDown); });
}
