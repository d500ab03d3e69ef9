/*
 * Shows a read-only clinical note in a fixed-size modal window, with a title, an animated
 * yellow-and-black stripe, and OK and Cancel, and records which of them ended it. m_cancelled
 * starts true and only cmdOK_Click clears it. Escape and any other reject pass through the reject
 * override to cmdCancel_Click, so every way out except OK counts as a cancel. ConfirmClinicalNote
 * wraps the whole exchange: it builds the window, runs exec, then reads the flag.
 */
#include "supplements/frmWarning.h"

#include "controls/ScreenKit.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "survey/DialogLook.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The moving diagonal warning stripe under the title.
class WarningStripe : public QWidget {
public:
    WarningStripe() {
        setFixedHeight(14);
        auto* timer = new QTimer(this);
        // The offset grows 2 pixels every 80 ms and wraps at 28, the stripe period, so the pattern
        // moves without a jump: 26 becomes 28 % 28 = 0.
        connect(timer, &QTimer::timeout, this, [this] {
            m_offset = (m_offset + 2) % 28;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 204, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The loop starts one period left of the edge and runs one period past the right, so
        // partial bands are drawn at both edges as the offset moves. Each band is a parallelogram
        // 10 px wide that slants from x at the bottom to x+14 at the top.
        for (int x = -28 + m_offset; x < width() + 28; x += 28)
            p.drawPolygon(
                QPolygon({QPoint(x, height()), QPoint(x + 14, 0), QPoint(x + 24, 0), QPoint(x + 10, height())}));
    }

private:
    int m_offset = 0;
};

} // namespace

frmWarning::frmWarning(Services& s, const QString& note, QWidget* parent)
    : QDialog(parent), m_services(s), m_txtwarning(new QPlainTextEdit(note)) {
    setObjectName(QStringLiteral("frmWarning"));
    setWindowTitle(QStringLiteral("Clinical Note"));
    DialogLook::noCloseBox(this);
    setModal(true);
    m_txtwarning->setObjectName(QStringLiteral("txtwarning"));
    m_txtwarning->setAccessibleName(QStringLiteral("Clinical Note"));
    m_txtwarning->setReadOnly(true);
    m_txtwarning->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* ok = ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("OK"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(0);
    layout->addWidget(ScreenKit::title(QStringLiteral("Clinical Note"), QStringLiteral("lblTitle")));
    layout->addWidget(new WarningStripe);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 0);
    body->addWidget(m_txtwarning, 1);
    body->addLayout(ScreenKit::buttonRow({ok, cancel}));
    layout->addLayout(body, 1);
    // A long note scrolls; the window keeps its size.
    setFixedSize(460, 300);
    connect(ok, &QPushButton::clicked, this, &frmWarning::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmWarning::cmdCancel_Click);
    ScreenKit::keyboard(this, ok, cancel);
}

void frmWarning::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The beep comes after the base class has handled the show, so it sounds as the note appears,
    // and again on every later show.
    m_services.messages.beep();
}

void frmWarning::cmdOK_Click() {
    m_cancelled = false;
    accept();
}

void frmWarning::cmdCancel_Click() {
    m_cancelled = true;
    // This calls the base class directly, because calling reject() here would enter the override
    // again and loop back into this method.
    QDialog::reject();
}

void frmWarning::reject() {
    // Escape and every other reject path end here, so the cancelled flag is always set on the way
    // out.
    cmdCancel_Click();
}

bool ConfirmClinicalNote(Services& s, QWidget* owner, const QString& note) {
    frmWarning window(s, note, owner);
    window.exec();
    // exec blocks until the window closes, and the window is on the stack, so the flag is read
    // before the window is destroyed.
    return !window.WarningCancelled();
}
