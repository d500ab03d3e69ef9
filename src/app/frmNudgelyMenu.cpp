/*
 * Builds the modal Nudgely menu from three stacked buttons, with Call as the default. Each of the
 * two choices accepts the dialog before emitting its signal, so the menu is already hidden when a
 * handler opens the wizard or starts the reminder program; Cancel only rejects.
 */
#include "app/frmNudgelyMenu.h"

#include "controls/ScreenKit.h"

#include <QPushButton>
#include <QVBoxLayout>

frmNudgelyMenu::frmNudgelyMenu(QWidget* parent)
    : QDialog(parent),
      m_schedule(ScreenKit::button(QStringLiteral("cmdSchedule"), QStringLiteral("&Schedule Supplements"))) {
    setObjectName(QStringLiteral("frmNudgelyMenu"));
    setWindowTitle(QStringLiteral("Nudgely Menu"));
    setModal(true);
    auto* call = ScreenKit::button(QStringLiteral("cmdCall"), QStringLiteral("&Call Nudgely"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    call->setDefault(true);
    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Nudgely Menu")));
    for (QPushButton* b : {m_schedule, call, cancel}) {
        b->setMinimumHeight(34);
        layout->addWidget(b);
    }
    setMinimumWidth(300);
    // accept() comes first: it hides the menu before the wizard opens over the main window.
    connect(m_schedule, &QPushButton::clicked, this, [this] {
        accept();
        emit scheduleSupplementsChosen();
    });
    connect(call, &QPushButton::clicked, this, [this] {
        accept();
        emit callNudgelyChosen();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, call, cancel);
}
