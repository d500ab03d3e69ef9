#pragma once

#include <QLineEdit>

// The phone entry box: a telephone mask that takes the digits of whatever is typed, pasted
// or dropped and shows the punctuation itself. Only a whole number (all ten digits) is a
// phone number: Text() is empty for a box that is empty or only partly filled.
class TxtPhone : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
public:
    static inline const QString Mask = QStringLiteral("(999) 999-9999;_");
    static constexpr int Digits = 10;

    explicit TxtPhone(QWidget* parent = nullptr);

    // The number as shown when it is whole; empty otherwise.
    QString Text() const;
    // Shows a number given in any punctuation ("555.123.4567", "+1 555 123 4567").
    void setText(const QString& number);
    // Nothing typed at all.
    bool isBlank() const;
    // All ten digits are there.
    bool isComplete() const;

    // The digits of text as the box takes them: a leading country code 1 before ten more
    // digits is dropped.
    static QString digitsOf(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Puts the digits of text in at the cursor; a whole number replaces what the box holds.
    void insertDigits(const QString& text);
    void pasteDigits();
};
