/*
 * Reads and writes the reminder's settings under the Nudgely group, and supplies the snooze
 * interval names and the path of the single-copy lock.
 */
#include "reminder/ReminderSettings.h"

#include "core/Folders.h"
#include "core/Settings.h"

#include <QDir>

namespace {
const QString kGroup = QStringLiteral("Nudgely");
}

namespace Reminder {

const QStringList& SnoozeNames() {
    // Built once on the first call and returned by reference, so every caller shares one list.
    static const QStringList names{
        QStringLiteral("1 Minute"),   QStringLiteral("5 Minutes"),  QStringLiteral("10 Minutes"),
        QStringLiteral("15 Minutes"), QStringLiteral("20 Minutes"), QStringLiteral("25 Minutes"),
        QStringLiteral("30 Minutes"), QStringLiteral("35 Minutes"), QStringLiteral("40 Minutes"),
        QStringLiteral("45 Minutes"), QStringLiteral("50 Minutes"), QStringLiteral("55 Minutes"),
        QStringLiteral("1 Hour")};
    return names;
}

// Gives the same names as SnoozeNames: 1 gives "1 Minute", 25 gives "25 Minutes", 60 gives "1
// Hour"; 0, 7 or 65 give no name.
std::optional<QString> IntervalName(int minutes) {
    if (minutes == 1)
        return QStringLiteral("1 Minute");
    if (minutes == 60)
        return QStringLiteral("1 Hour");
    if (minutes >= 5 && minutes <= 55 && minutes % 5 == 0)
        return QStringLiteral("%1 Minutes").arg(minutes);
    return std::nullopt;
}

ReminderSettings LoadReminderSettings(Settings& settings) {
    ReminderSettings r;
    r.DayNotify = settings.number(kGroup, QStringLiteral("DayNotify"));
    r.Snooze = settings.text(kGroup, QStringLiteral("Snooze"));
    r.ReminderSoundPath = settings.text(kGroup, QStringLiteral("ReminderSoundPath"));
    r.BackPath = settings.text(kGroup, QStringLiteral("BackPath"));
    return r;
}

Settings::Range DayNotifyRange(const Settings& settings) {
    return settings.range(kGroup, QStringLiteral("DayNotify")).value();
}

// Writes the same four keys that LoadReminderSettings reads, then calls sync once all are set.
void SaveReminderSettings(Settings& settings, const ReminderSettings& values) {
    settings.setNumber(kGroup, QStringLiteral("DayNotify"), values.DayNotify);
    settings.setText(kGroup, QStringLiteral("Snooze"), values.Snooze);
    settings.setText(kGroup, QStringLiteral("BackPath"), values.BackPath);
    settings.setText(kGroup, QStringLiteral("ReminderSoundPath"), values.ReminderSoundPath);
    settings.sync();
}

QString LockFilePath() {
    // One fixed file name in the user's runtime folder, so each copy started by that user looks
    // for the same lock.
    return QDir(Folders::runtime()).filePath(QStringLiteral("pellora-nudgely.lock"));
}

} // namespace Reminder
