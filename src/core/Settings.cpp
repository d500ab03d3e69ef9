#include "core/Settings.h"

#include "core/Files.h"

#include <QDir>
#include <limits>

namespace {

struct Default {
    const char* group;
    const char* key;
    const char* value; // text default; nullptr when computed from a folder
    int min;           // numeric keys: the range they may hold; text keys: 0, 0
    int max;
};

constexpr int kInt16Min = std::numeric_limits<qint16>::min();
constexpr int kInt16Max = std::numeric_limits<qint16>::max();

// The defaults table. Numeric keys carry the range they may hold.
const Default kDefaults[] = {
    {"Path", "DataPath", nullptr, 0, 0},
    {"Path", "Server", "", 0, 0},           // postgresql://[user@]host[:port]/database; empty: the file in DataPath
    {"Path", "LastBackupFolder", "", 0, 0}, // where a backup was last written: a killed run's copy is removed there
    {"Prefs", "Music", "1", 0, 1},
    {"Prefs", "Greet", "1", 0, 1},
    {"Prefs", "PassProtect", "0", 0, 1},
    {"Prefs", "OSC", "1", 0, 1},
    {"Prefs", "ODD", "30", 1, kInt16Max},
    {"Prefs", "DoUpdates", "1", 0, 1},
    {"Prefs", "TimeSinceUCheck", "10", 0, kInt16Max},
    {"Prefs", "DownloadMsg", "1", 0, 1},
    {"Prefs", "MessageDate", "0", 0, std::numeric_limits<int>::max()},
    {"Prefs", "Voxima", "0", 0, 1},
    {"Prefs", "SafetyMonths", "6", 1, 120}, // a safety profile older than this is confirmed at a new survey
    {"Prefs", "Password", "", 0, 0},
    // The tablet page: off until an address of this workstation and a port are chosen.
    {"Prefs", "TabletAddress", "", 0, 0},
    {"Prefs", "TabletPort", "0", 0, 65535},
    {"Prefs", "TabletIdle", "60", 1, 24 * 60},
    {"Prefs", "TabletHttps", "0", 0, 1},
    {"Prefs", "TabletCertificate", "", 0, 0},
    {"Prefs", "TabletKey", "", 0, 0},
    {"Options", "Backup", "0", 0, kInt16Max},
    {"Options", "ShowTipsAtStartup", "1", 0, 1},
    {"Options", "HideScreenSizeWarning", "0", 0, 1},
    {"Nudgely", "DayNotify", "10", 1, 100},
    {"Nudgely", "Snooze", "5 Minutes", 0, 0},
    {"Nudgely", "ReminderSoundPath", nullptr, 0, 0},
    {"Nudgely", "BackPath", nullptr, 0, 0},
};

// Keys once spelled with spaces, which an ini file can only keep escaped. A store that
// still holds the old spelling is moved over once, when it is opened; callers using the
// old spelling reach the new key.
struct Renamed {
    const char* group;
    const char* oldKey;
    const char* key;
};

const Renamed kRenamed[] = {
    {"Options", "Show Tips at Startup", "ShowTipsAtStartup"},
};

QString currentKey(const QString& group, const QString& key) {
    for (const auto& r : kRenamed) {
        if (group.compare(QLatin1String(r.group), Qt::CaseInsensitive) == 0 &&
            key.compare(QLatin1String(r.oldKey), Qt::CaseInsensitive) == 0)
            return QLatin1String(r.key);
    }
    return key;
}

const Default* findDefault(const QString& group, const QString& key) {
    for (const auto& d : kDefaults) {
        if (group.compare(QLatin1String(d.group), Qt::CaseInsensitive) == 0 &&
            key.compare(QLatin1String(d.key), Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}

QString path(const QString& group, const QString& key) {
    return group + QLatin1Char('/') + currentKey(group, key);
}

void moveRenamedKeys(QSettings& store) {
    bool moved = false;
    for (const auto& r : kRenamed) {
        const QString group = QLatin1String(r.group);
        const QString oldPath = group + QLatin1Char('/') + QLatin1String(r.oldKey);
        if (!store.contains(oldPath))
            continue;
        const QString newPath = group + QLatin1Char('/') + QLatin1String(r.key);
        // A value already under the new name was written later, so it stands.
        if (!store.contains(newPath))
            store.setValue(newPath, store.value(oldPath));
        store.remove(oldPath);
        moved = true;
    }
    if (moved)
        store.sync();
}

} // namespace

Settings::Settings() : m_store(std::make_unique<QSettings>(QStringLiteral("Pellora"), QStringLiteral("Pellora"))) {
    Files::createPrivateFile(m_store->fileName());
    moveRenamedKeys(*m_store);
}

Settings::Settings(const QString& fileName) : m_store(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {
    Files::createPrivateFile(m_store->fileName());
    moveRenamedKeys(*m_store);
}

QString Settings::defaultText(const QString& group, const QString& key) const {
    if (group == QLatin1String("Path") && key == QLatin1String("DataPath"))
        return m_defaultDataFolder;
    if (group == QLatin1String("Nudgely") && key == QLatin1String("ReminderSoundPath"))
        return QDir(m_mediaFolder).filePath(QStringLiteral("Reminder.wav"));
    if (group == QLatin1String("Nudgely") && key == QLatin1String("BackPath"))
        return QDir(m_mediaFolder).filePath(QStringLiteral("RedWaterFace.jpg"));
    const Default* d = findDefault(group, currentKey(group, key));
    return d && d->value ? QString::fromLatin1(d->value) : QString();
}

QString Settings::text(const QString& group, const QString& key) const {
    const QVariant v = m_store->value(path(group, key));
    if (!v.isValid())
        return defaultText(group, key);
    return v.toString();
}

std::optional<Settings::Range> Settings::range(const QString& group, const QString& key) const {
    const Default* d = findDefault(group, currentKey(group, key));
    if (!d || d->min >= d->max)
        return std::nullopt;
    return Range{d->min, d->max};
}

int Settings::number(const QString& group, const QString& key) const {
    const QString fallback = defaultText(group, key);
    const int fallbackNumber = fallback.toInt();
    bool ok = false;
    const int value = text(group, key).trimmed().toInt(&ok);
    if (!ok)
        return fallbackNumber;
    if (const Default* d = findDefault(group, currentKey(group, key));
        d && d->min < d->max) { // text keys carry no range
        if (value < d->min || value > d->max)
            return fallbackNumber;
    }
    return value;
}

void Settings::setText(const QString& group, const QString& key, const QString& value) {
    m_store->setValue(path(group, key), value);
}

void Settings::setNumber(const QString& group, const QString& key, int value) {
    setText(group, key, QString::number(value));
}

bool Settings::contains(const QString& group, const QString& key) const {
    return m_store->contains(path(group, key));
}

void Settings::remove(const QString& group, const QString& key) {
    m_store->remove(path(group, key));
}

void Settings::sync() {
    m_store->sync();
}
