#include "maintenance/frmBackRestore.h"

#include "core/ErrorTrap.h"
#include "data/Backup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmBackRestore");
const QString kRoutine = QStringLiteral("ProgBackup");
} // namespace

frmBackRestore::frmBackRestore(Services& s, std::function<void()> shutDown, QWidget* parent)
    : QDialog(parent), m_session(s), m_shutDown(std::move(shutDown)) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Pellora"));
    setModal(true);

    auto* title = new QLabel(QStringLiteral("Backup/Restore Utility"));
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);

    auto* backup = new QPushButton(QStringLiteral("Backup"));
    auto* restore = new QPushButton(QStringLiteral("Restore"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    backup->setObjectName(QStringLiteral("cmdBackup"));
    restore->setObjectName(QStringLiteral("cmdRestore"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {backup, restore, cancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }
    connect(backup, &QPushButton::clicked, this, &frmBackRestore::cmdBackup_Click);
    connect(restore, &QPushButton::clicked, this, &frmBackRestore::cmdRestore_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backup);
    buttons->addWidget(restore);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

void frmBackRestore::cmdBackup_Click() {
    ErrorTrap::guard(m_session, kModule, kRoutine, [&] { Backup::BackupData(m_session); });
}

void frmBackRestore::cmdRestore_Click() {
    ErrorTrap::guard(m_session, kModule, kRoutine, [&] { Backup::RestoreData(m_session, m_shutDown); });
}
