#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The wait window shown during a transfer: a heading, the byte count and Cancel. Cancel
// only raises a flag; the transfer reads it before each block and ends itself.
class frmWait : public QDialog {
    Q_OBJECT
public:
    explicit frmWait(QWidget* parent = nullptr);

    void setHeading(const QString& text);
    void setMessage(const QString& text);
    bool cancelled() const { return m_cancel; }

protected:
    // Escape and the title bar's close button mean Cancel; the window stays up until the
    // transfer has stopped.
    void reject() override;

private:
    QLabel* lblHeading;
    QLabel* lblMessage;
    QPushButton* cmdCancel;
    bool m_cancel = false;
};
