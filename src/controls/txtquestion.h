#pragma once

#include <QColor>
#include <QLineEdit>
#include <optional>

// Background of an answer box: 1 (has focus) light yellow, 2 white, anything else no colour.
std::optional<QColor> ChangeColor(int state);

// The answer box of one survey question: one character, centred and bold. It says what the
// user did and leaves the rest to the screen: a typed answer, a refused character, and the
// user leaving the box forward (Tab, Down, Enter, an accepted answer) or backward (Shift+Tab,
// Up). Focus the program moves itself is never reported as leaving, so loading a survey or
// switching pages cannot set off a page move.
class txtquestion : public QLineEdit {
    Q_OBJECT
public:
    explicit txtquestion(int answerIndex, QWidget* parent = nullptr);

    int answerIndex() const { return m_index; }
    // Shows an answer as stored, without reporting it as typed.
    void showAnswer(const QString& answer);

signals:
    // "0" to "3", or empty when the user erased the answer.
    void answerTyped(int answerIndex, const QString& answer);
    // Anything else was typed; the screen shows the stored answer again.
    void answerRefused(int answerIndex);
    void leaving(int answerIndex, bool forward);
    void focusTaken(int answerIndex);
    // The box lost the focus, however that happened.
    void focusLost(int answerIndex);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void edited(const QString& text);
    void paintState(int state);

    int m_index;
};
