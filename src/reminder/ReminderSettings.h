#pragma once

#include "core/Settings.h"

#include <QString>
#include <QStringList>
#include <optional>

// The refill reminder's four settings, section Nudgely of the program's settings file.
struct ReminderSettings {
    int DayNotify = 10; // days of notice, 1-100
    QString Snooze = QStringLiteral("5 Minutes");
    QString ReminderSoundPath;
    QString BackPath;
};

namespace Reminder {

// The snooze intervals in the order the settings screen offers them.
const QStringList& SnoozeNames();
// The interval name of a count of minutes: 1, 5, 10, ... 55 and 60 have one.
std::optional<QString> IntervalName(int minutes);

// Reads the settings with their defaults (the media folder's Reminder.wav and
// RedWaterFace.jpg); a days value that is not a whole number 1-100 reads as 10.
ReminderSettings LoadReminderSettings(Settings& settings);
// The days of notice the settings hold, and so all the settings screen offers.
Settings::Range DayNotifyRange(const Settings& settings);
void SaveReminderSettings(Settings& settings, const ReminderSettings& values);

// The lock that keeps nudgely to one copy per user: in the user's runtime folder.
QString LockFilePath();

} // namespace Reminder
