/*
 * Keeps the whole name as the line edit's text. While the box is read-only and unfocused it paints
 * the name itself: the style's frame panel first, then the name cut at the right with an ellipsis
 * to fit the contents rectangle. The textChanged handler keeps the tooltip and the accessible name
 * in step with the text.
 */
#include "controls/NameBox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

NameBox::NameBox(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        setToolTip(text);
        // An empty text falls back to the name given to setEmptyName.
        setAccessibleName(text.isEmpty() ? m_emptyName : text);
        // setText leaves the cursor at the end, which scrolls a long name's start out of sight.
        setCursorPosition(0);
    });
}

void NameBox::setEmptyName(const QString& name) {
    m_emptyName = name;
    // Applied at once only while empty; otherwise the current text stays the accessible name.
    if (text().isEmpty())
        setAccessibleName(name);
}

QRect NameBox::textRect() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    // QLineEdit's own horizontal margin inside the contents rectangle.
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .marginsRemoved(margins)
        .adjusted(2, 0, -2, 0);
}

QString NameBox::shownText() const {
    // Focused or editable, the text is shown whole, matching what paintEvent leaves to QLineEdit.
    if (hasFocus() || !isReadOnly())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width());
}

void NameBox::paintEvent(QPaintEvent* event) {
    if (hasFocus() || !isReadOnly()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    // The pen comes from the Disabled colour group when the box is disabled, so the palette
    // decides the greyed text.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textRect(), int(Qt::AlignVCenter | Qt::AlignLeft), shownText());
}
