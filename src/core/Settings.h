#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

// The per-user settings store: organisation and application "Pellora", groups Path,
// Prefs, Options and Nudgely. Every value is kept as text; the defaults live in
// one table (Settings.cpp). A value that is not a number, or is out of range,
// reads as its default.
class Settings {
public:
    // The user's own store (~/.config/Pellora/Pellora.conf).
    Settings();
    // A store in the given file; tests use a temporary one.
    explicit Settings(const QString& fileName);

    // Folders that some defaults depend on.
    void setMediaFolder(const QString& folder) { m_mediaFolder = folder; }
    void setDefaultDataFolder(const QString& folder) { m_defaultDataFolder = folder; }

    QString text(const QString& group, const QString& key) const;
    int number(const QString& group, const QString& key) const;
    void setText(const QString& group, const QString& key, const QString& value);
    void setNumber(const QString& group, const QString& key, int value);
    bool contains(const QString& group, const QString& key) const;
    void remove(const QString& group, const QString& key);

    QString defaultText(const QString& group, const QString& key) const;
    struct Range {
        int min;
        int max;
    };
    // What a numeric key may hold, so a screen offers no value that would read as the default;
    // nothing for a text key.
    std::optional<Range> range(const QString& group, const QString& key) const;
    void sync();

    QSettings& store() { return *m_store; }

private:
    std::unique_ptr<QSettings> m_store;
    QString m_mediaFolder;
    QString m_defaultDataFolder;
};
