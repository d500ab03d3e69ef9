#include "controls/TxtPhone.h"

#include "core/TextRules.h"

#include <QFocusEvent>
#include <QMouseEvent>

TxtPhone::TxtPhone(QWidget* parent) : QLineEdit(parent) {
    setInputMask(Mask);
    // Room for the whole mask in the default font, and a little more.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("(999) 999-9999")) + 24);
}

QString TxtPhone::Text() const {
    return isBlank() ? QString() : text();
}

bool TxtPhone::isBlank() const {
    return !HasDigits(text());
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
