#pragma once

#include <QLineEdit>

// A read-only box that shows a name from its start and, when the name is longer than the box,
// ends it with "…". The whole name is the box's text, tooltip and accessible name. Focused (for
// a user selecting the text to copy it) it behaves as a plain line edit.
class NameBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NameBox(QWidget* parent = nullptr);

    // What a screen reader calls the box while it holds no name.
    void setEmptyName(const QString& name);
    // The text as painted, for tests.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;

    QString m_emptyName;
};
