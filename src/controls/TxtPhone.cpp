#include "controls/TxtPhone.h"

#include "core/TextRules.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

TxtPhone::TxtPhone(QWidget* parent) : QLineEdit(parent) {
    setInputMask(Mask);
    // Room for the whole mask in the default font, and a little more.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("(999) 999-9999")) + 24);
}

QString TxtPhone::digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    if (digits.size() == Digits + 1 && digits.startsWith(u'1'))
        digits.remove(0, 1);
    return digits;
}

QString TxtPhone::Text() const {
    return isComplete() ? text() : QString();
}

void TxtPhone::setText(const QString& number) {
    // The mask would match punctuation it does not know against its own and scatter the digits.
    QLineEdit::setText(digitsOf(number));
}

bool TxtPhone::isBlank() const {
    return !HasDigits(text());
}

bool TxtPhone::isComplete() const {
    return hasAcceptableInput();
}

void TxtPhone::insertDigits(const QString& text) {
    const QString digits = digitsOf(text);
    if (digits.isEmpty() || isReadOnly())
        return;
    if (digits.size() >= Digits)
        selectAll();
    // Only digits reach the mask, so each one lands on the next digit place.
    insert(digits);
}

void TxtPhone::pasteDigits() {
    insertDigits(QGuiApplication::clipboard()->text());
}

// An empty box starts typing at its first digit, wherever it was clicked.
void TxtPhone::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (isBlank())
        setCursorPosition(0);
}

void TxtPhone::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (isBlank())
        setCursorPosition(0);
}

void TxtPhone::mouseReleaseEvent(QMouseEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        insertDigits(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TxtPhone::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        pasteDigits();
        event->accept();
        return;
    }
    // The box shows its own punctuation: a dash, dot, bracket or space typed along with the
    // number would otherwise make the mask jump ahead to its own sign of that kind.
    const QString typed = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && typed.size() == 1 && typed.at(0).isPrint() && !typed.at(0).isDigit()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TxtPhone::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard menu names its actions only by their (untranslated) captions.
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(QLatin1String("&Paste"))) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &TxtPhone::pasteDigits);
        }
    }
    menu->popup(event->globalPos());
}

void TxtPhone::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasText() || isReadOnly()) {
        event->ignore();
        return;
    }
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    insertDigits(event->mimeData()->text());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFocus(Qt::MouseFocusReason);
}
