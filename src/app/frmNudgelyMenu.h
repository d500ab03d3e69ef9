#pragma once

#include <QDialog>

class QPushButton;

// "Nudgely Menu": the supplement wizard, or the reminder started now.
class frmNudgelyMenu : public QDialog {
    Q_OBJECT
public:
    explicit frmNudgelyMenu(QWidget* parent = nullptr);
    QPushButton* scheduleButton() const { return m_schedule; }

signals:
    void scheduleSupplementsChosen();
    void callNudgelyChosen();

private:
    QPushButton* m_schedule;
};
