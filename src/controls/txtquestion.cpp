#include "controls/txtquestion.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

std::optional<QColor> ChangeColor(int state) {
    if (state == 1)
        return QColor(255, 255, 128);
    if (state == 2)
        return QColor(Qt::white);
    return std::nullopt;
}

txtquestion::txtquestion(int answerIndex, QWidget* parent) : QLineEdit(parent), m_index(answerIndex) {
    setObjectName(QStringLiteral("ServQuestions%1").arg(answerIndex));
    // The question's text sits beside the box, not as its buddy: a screen reader needs the number.
    setAccessibleName(QStringLiteral("Question %1").arg(answerIndex + 1));
    setMaxLength(1);
    setAlignment(Qt::AlignCenter);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 2 + 12);
    // textEdited, unlike textChanged, never fires for text the program sets.
    connect(this, &QLineEdit::textEdited, this, &txtquestion::edited);
}

void txtquestion::showAnswer(const QString& answer) {
    setText(answer);
}

void txtquestion::edited(const QString& text) {
    if (text.isEmpty()) {
        emit answerTyped(m_index, text);
        return;
    }
    if (text == QLatin1String("0") || text == QLatin1String("1") || text == QLatin1String("2") ||
        text == QLatin1String("3")) {
        emit answerTyped(m_index, text);
        emit leaving(m_index, true);
        return;
    }
    // A refused key never leaves the box disagreeing with the survey: the screen puts the
    // stored answer back.
    emit answerRefused(m_index);
}

bool txtquestion::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab: the screen knows which box (and page) comes next.
    emit leaving(m_index, next);
    return true;
}

void txtquestion::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit leaving(m_index, true);
        return;
    case Qt::Key_Up:
        emit leaving(m_index, false);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void txtquestion::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    paintState(1);
    // Typing replaces the answer already there.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
    emit focusTaken(m_index);
}

void txtquestion::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    paintState(2);
    emit focusLost(m_index);
}

void txtquestion::paintState(int state) {
    if (const std::optional<QColor> colour = ChangeColor(state)) {
        QPalette p = palette();
        p.setColor(QPalette::Base, *colour);
        setPalette(p);
    }
}
