#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

// Starting the reminder at chosen times: a systemd user timer where the desktop has one,
// otherwise a line for the desktop's autostart or cron.
namespace NudgelySchedule {

inline const QString UnitName = QStringLiteral("pellora-nudgely");

struct Plan {
    QList<QTime> times;
    bool weekdaysOnly = true;
};

QString ServiceUnit(const QString& programPath);
// Persistent: a start missed while the computer was off happens at the next login.
QString TimerUnit(const Plan& plan);
// ~/.config/systemd/user
QString UnitFolder();
// A crontab line for the same plan, for desktops without systemd.
QString CronLine(const QString& programPath, const Plan& plan);

// Runs a program with arguments (never a shell line); its exit code, -1 when it could not run.
using Runner = std::function<int(const QString& program, const QStringList& arguments)>;
int RunProgram(const QString& program, const QStringList& arguments);

struct Outcome {
    bool installed = false;
    QString message; // what was done and how to undo it, or what to do by hand
};
// Writes the two unit files and enables the timer through systemctl --user; systemctl is
// the program's path, empty where there is none.
Outcome Install(const QString& programPath, const Plan& plan, const QString& unitFolder, const QString& systemctl,
                const Runner& run);

} // namespace NudgelySchedule
