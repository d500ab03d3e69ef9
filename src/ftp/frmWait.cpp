/*
 * Builds the transfer wait window; the Cancel button, Escape and the title bar's close button all
 * only raise the flag that cancelled() returns.
 */
#include "frmWait.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmWait::frmWait(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("File Transfer"));
    // Modeless, so the program's other windows stay usable while it is shown.
    setModal(false);

    lblHeading = new QLabel(QStringLiteral("Please Wait"), this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setMinimumWidth(280);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, [this] { m_cancel = true; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(lblMessage);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    // The window always takes its contents' size, so a longer message widens it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmWait::setHeading(const QString& text) {
    lblHeading->setText(text);
}

void frmWait::setMessage(const QString& text) {
    lblMessage->setText(text);
}

// QDialog::reject is not called, so the window stays open; once set, the flag stays set for this
// window's life.
void frmWait::reject() {
    m_cancel = true;
}
