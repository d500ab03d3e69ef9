/*
 * Builds the text of a systemd user service and timer, or equivalent crontab lines, that start the
 * reminder program at planned times, and installs them. Install first checks that systemctl --user
 * answers, writes both unit files atomically into the given folder, then reloads systemd and
 * enables the timer. A failing step returns an Outcome whose message ends with the manual cron
 * alternative. Programs run through a Runner, and RunProgram bounds each run with timeouts.
 */
#include "reminder/NudgelySchedule.h"

#include "core/Files.h"
#include "core/Folders.h"

#include <QDir>
#include <QProcess>

namespace NudgelySchedule {

namespace {

// A path as one systemd word: quoted, with its specifiers and quotes escaped.
QString unitWord(QString path) {
    // Backslashes are doubled first, so the escapes added for quotes are not doubled again; %
    // becomes %% because systemd reads % as a specifier, turning 50% into 50%%.
    path.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    path.replace(QLatin1Char('"'), QLatin1String("\\\""));
    path.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + path + QLatin1Char('"');
}

QString shellWord(QString path) {
    // Inside single quotes nothing is special, so each quote becomes close, escaped quote, reopen:
    // it's is written as 'it'\''s'.
    path.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

} // namespace

QString ServiceUnit(const QString& programPath) {
    return QStringLiteral("[Unit]\n"
                          "Description=Pellora refill reminder (Nudgely)\n"
                          "\n"
                          "[Service]\n"
                          "Type=simple\n"
                          "ExecStart=%1\n")
        .arg(unitWord(programPath));
}

QString TimerUnit(const Plan& plan) {
    QString text = QStringLiteral("[Unit]\nDescription=Start the Pellora refill reminder\n\n[Timer]\n");
    // The day prefix goes before each time, so 08:30 on weekdays yields OnCalendar=Mon..Fri 08:30,
    // with one OnCalendar line per planned time.
    const QString days = plan.weekdaysOnly ? QStringLiteral("Mon..Fri ") : QStringLiteral("*-*-* ");
    for (const QTime& t : plan.times)
        text += QStringLiteral("OnCalendar=%1%2\n").arg(days, t.toString(QStringLiteral("HH:mm")));
    text += QStringLiteral("Persistent=true\nUnit=%1.service\n\n[Install]\nWantedBy=timers.target\n").arg(UnitName);
    return text;
}

QString UnitFolder() {
    return QDir(Folders::config()).filePath(QStringLiteral("systemd/user"));
}

QString CronLine(const QString& programPath, const Plan& plan) {
    QString line;
    // Cron fields run minute then hour, so 08:30 on weekdays gives "30 8 * * 1-5 DISPLAY=:0"
    // followed by the quoted path.
    for (const QTime& t : plan.times)
        line += QStringLiteral("%1 %2 * * %3 DISPLAY=:0 %4\n")
                    .arg(t.minute())
                    .arg(t.hour())
                    .arg(plan.weekdaysOnly ? QStringLiteral("1-5") : QStringLiteral("*"), shellWord(programPath));
    // trimmed drops the last newline; an empty plan gives an empty string.
    return line.trimmed();
}

int RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // -1 covers a program not started within 5 s, one still running after 15 s (which is killed),
    // and a crash; otherwise the program's own exit code is returned.
    if (!process.waitForStarted(5000))
        return -1;
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

Outcome Install(const QString& programPath, const Plan& plan, const QString& unitFolder, const QString& systemctl,
                const Runner& run) {
    // Built first, so every failure message can end with the cron lines and the autostart
    // alternative.
    const QString manual = QStringLiteral("To start Nudgely at these times without systemd, add these lines to your "
                                          "crontab (crontab -e):\n\n%1\n\nor add %2 to your desktop's startup "
                                          "programs.")
                               .arg(CronLine(programPath, plan), programPath);
    // No systemctl path, or a non-zero show-environment exit, counts as no user session, and
    // nothing is written.
    if (systemctl.isEmpty() || run(systemctl, {QStringLiteral("--user"), QStringLiteral("show-environment")}) != 0)
        return {false, QStringLiteral("This desktop has no systemd user session.\n\n") + manual};
    QDir().mkpath(unitFolder);
    const QString service = QDir(unitFolder).filePath(UnitName + QStringLiteral(".service"));
    const QString timer = QDir(unitFolder).filePath(UnitName + QStringLiteral(".timer"));
    QString error;
    // The timer file is not written if the service file fails; error then holds the failing
    // write's message.
    if (!Files::writeAtomically(service, ServiceUnit(programPath).toUtf8(), &error) ||
        !Files::writeAtomically(timer, TimerUnit(plan).toUtf8(), &error))
        return {false, QStringLiteral("The timer files could not be written: %1\n\n").arg(error) + manual};
    // daemon-reload makes systemd read the new files before enable --now enables the timer and
    // starts it at once.
    if (run(systemctl, {QStringLiteral("--user"), QStringLiteral("daemon-reload")}) != 0 ||
        run(systemctl, {QStringLiteral("--user"), QStringLiteral("enable"), QStringLiteral("--now"),
                        UnitName + QStringLiteral(".timer")}) != 0)
        return {false, QStringLiteral("The timer files were written (%1 and %2) but systemd did not enable them.\n\n")
                               .arg(service, timer) +
                           manual};
    return {true, QStringLiteral("Nudgely will start at the chosen times (systemd user timer %1.timer).\n\nFiles "
                                 "written:\n%2\n%3\n\nTo remove it: systemctl --user disable --now %1.timer, then "
                                 "delete the two files.")
                      .arg(UnitName, service, timer)};
}

} // namespace NudgelySchedule
