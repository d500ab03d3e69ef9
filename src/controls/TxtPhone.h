#pragma once

#include <QLineEdit>

// The phone entry box: a telephone mask that accepts digits only and shows the
// punctuation itself. What the box shows is what gets stored; a box without any
// digit counts as empty.
class TxtPhone : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
public:
    static inline const QString Mask = QStringLiteral("(999) 000-0000;_");

    explicit TxtPhone(QWidget* parent = nullptr);

    // The number as shown, or empty when no digit was typed.
    QString Text() const;
    bool isBlank() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
