#pragma once

#include "reminder/NudgelySchedule.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QSpinBox;
struct Services;

// "Nudgely Preferences": the reminder's four settings, and starting it at chosen times.
class frmReminderPrefs : public QDialog {
    Q_OBJECT
public:
    frmReminderPrefs(Services& s, std::function<bool(const QString&)> playSound, QWidget* parent = nullptr);

    void cmdOK_Click();
    void CmdTSBrowse_click();
    void CmdBGBrowse_click();
    void CmdPlay_click();
    void cmdSch_click();

    // How systemctl is run; tests put a recording one here.
    NudgelySchedule::Runner runner = NudgelySchedule::RunProgram;
    QString unitFolder = NudgelySchedule::UnitFolder();
    QString systemctl;

private:
    QString browse(const QString& heading, const QString& pattern);

    Services& m_services;
    std::function<bool(const QString&)> m_playSound;
    QSpinBox* m_txtdaynotice;
    QComboBox* m_cboSnooze;
    QLineEdit* m_txtRemSound;
    QLineEdit* m_txtBGPath;
};

// The times to start the reminder, asked before the timer is installed.
class frmNudgelyTimes : public QDialog {
    Q_OBJECT
public:
    explicit frmNudgelyTimes(QWidget* parent = nullptr);
    NudgelySchedule::Plan plan() const;

private:
    class QTimeEdit* m_first;
    class QTimeEdit* m_second;
    class QCheckBox* m_useSecond;
    class QCheckBox* m_weekdays;
};
