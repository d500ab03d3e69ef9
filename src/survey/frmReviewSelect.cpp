/*
 * Asks whether to review a completed survey or one saved for review. Each choice closes the dialog
 * with accept and then emits its own signal for the opener, while Cancel rejects and emits
 * nothing. Both click handlers run under ErrorTrap::guard, so a failure there is reported rather
 * than thrown.
 */
#include "survey/frmReviewSelect.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "survey/DialogLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmReviewSelect");
}

frmReviewSelect::frmReviewSelect(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services),
      m_cmdCompleted(ScreenKit::button(QStringLiteral("cmdCompleted"), QStringLiteral("Review Completed"))),
      m_cmdSaved(ScreenKit::button(QStringLiteral("cmdSaved"), QStringLiteral("Review Saved"))),
      // Nothing has begun yet, so leaving needs no question.
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Review Selection"));
    DialogLook::noCloseBox(this);

    // The two choices get the larger size and Cancel a smaller one, set to the same height.
    for (QPushButton* b : {m_cmdCompleted, m_cmdSaved})
        b->setMinimumSize(150, 40);
    m_cmdCancel->setMinimumSize(100, 40);
    auto* choices = new QHBoxLayout;
    choices->addStretch();
    choices->addWidget(m_cmdCompleted);
    choices->addSpacing(16);
    choices->addWidget(m_cmdSaved);
    choices->addSpacing(16);
    choices->addWidget(m_cmdCancel);
    choices->addStretch();

    QVBoxLayout* body = ScreenKit::frame(this, ScreenKit::title(windowTitle()));
    body->addSpacing(12);
    body->addLayout(choices);
    body->addSpacing(12);
    // Fixed size, at least 520 pixels wide, so the three buttons stay on one row.
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));

    connect(m_cmdCompleted, &QPushButton::clicked, this, &frmReviewSelect::cmdCompleted_Click);
    connect(m_cmdSaved, &QPushButton::clicked, this, &frmReviewSelect::cmdSaved_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, m_cmdCompleted, m_cmdCancel);
}

void frmReviewSelect::cmdCompleted_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdCompleted_Click"), [&] {
        // The result is set and the dialog hidden before the signal goes out, so the opener's
        // handler acts with the dialog already gone from the screen.
        accept();
        emit completedChosen();
    });
}

void frmReviewSelect::cmdSaved_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSaved_Click"), [&] {
        // Same order as Review Completed: accept first, then the signal.
        accept();
        emit savedChosen();
    });
}
