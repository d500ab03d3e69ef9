/*
 * Checks and stores the preferences screen's values. Two helpers turn the overdue box's text and
 * the product entry into numbers. SavePreferences writes each value to the Prefs settings and
 * mirrors it into the in-memory PrefState, optionally replaces the password hash, syncs, and then
 * writes the product line to the first ProgInfo row.
 */
#include "prefs/Preferences.h"

#include "core/Settings.h"
#include "data/Database.h"

#include <limits>

namespace Preferences {

std::optional<int> overdueDaysFrom(const QString& text) {
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    // Example: " 45 " gives 45; "0", "abc" and "40000" give nothing, the upper limit being the
    // largest qint16 (32767).
    if (!ok || days < 1 || days > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return days;
}

std::optional<int> productSelectionFor(const QString& productText) {
    if (productText == QLatin1String("CV/Phytora"))
        return 0;
    if (productText == QLatin1String("Corvane"))
        return 1;
    if (productText == QLatin1String("Phytora"))
        return 2;
    return std::nullopt;
}

void SavePreferences(Settings& st, Database& db, PrefState& s, const PreferenceValues& v, Password::Cost cost) {
    const QString prefs = QStringLiteral("Prefs");
    // Each key and its PrefState flag change together, so the session sees exactly what was
    // written.
    auto save = [&](const char* key, int value, int& flag) {
        st.setNumber(prefs, QLatin1String(key), value);
        flag = value;
    };
    save("Music", v.music, s.PrefIntroMusic);
    save("Greet", v.greet, s.PrefGreetSounds);
    save("PassProtect", v.passProtect, s.PrefPassProtect);
    save("OSC", v.overdueCheck, s.PrefOverdueCheck);
    save("ODD", v.overdueDays, s.PrefOverdueDays);
    save("DoUpdates", v.autoUpdate, s.PrefAutoUpdate);
    save("DownloadMsg", v.downloadMessages, s.PrefDownloadMessages);
    save("Voxima", v.voiceEntry, s.PrefVoiceEntry);
    save("SafetyMonths", v.safetyMonths, s.PrefSafetyMonths);
    // If hashing throws, the keys above are already written and their flags set, but the sync
    // below does not run.
    if (v.password) {
        const QString stored = Password::hash(*v.password, cost);
        st.setText(prefs, QStringLiteral("Password"), stored);
        s.ProgramPassword = stored;
    }
    // The program may end soon after (Set Data Path, a restore), before the store would flush itself.
    st.sync();

    // An unknown product text leaves ProdSelect and ProductSelection unchanged, while the settings
    // above are already saved.
    const std::optional<int> selection = productSelectionFor(v.productText);
    if (!selection)
        return;
    db.requireRow(QStringLiteral("SELECT rowid FROM ProgInfo LIMIT 1"));
    db.exec(QStringLiteral("UPDATE ProgInfo SET ProdSelect = ? WHERE rowid = (SELECT rowid FROM ProgInfo LIMIT 1)"),
            {*selection});
    s.ProductSelection = *selection;
}

} // namespace Preferences
