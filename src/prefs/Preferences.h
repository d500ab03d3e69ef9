#pragma once

#include "prefs/Password.h"
#include "prefs/PrefState.h"

#include <QString>
#include <optional>

class Database;
class Settings;

// The values of the preferences screen, as SavePreferences stores them.
struct PreferenceValues {
    int music = 1;
    int greet = 1;
    int passProtect = 0;
    int overdueCheck = 1;
    int overdueDays = 30;
    // Nothing: keep the stored password (the screen never shows it). Empty: remove it.
    std::optional<QString> password;
    QString productText;
    int autoUpdate = 1;
    int downloadMessages = 1;
    int voiceEntry = 0;
    int safetyMonths = 6;
};

namespace Preferences {

// The overdue box's text as days: a whole number from 1 to 32767; nothing otherwise.
std::optional<int> overdueDaysFrom(const QString& text);

// ProgInfo.ProdSelect for a product entry: 0, 1 or 2; nothing for any other text.
std::optional<int> productSelectionFor(const QString& productText);

// Saves every setting and its session flag in the screen's order, then the password,
// then the product line in ProgInfo (which all workstations share).
void SavePreferences(Settings& settings, Database& db, PrefState& prefs, const PreferenceValues& values,
                     Password::Cost cost = Password::Cost::interactive());

} // namespace Preferences
