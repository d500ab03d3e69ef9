// A settings file edited by hand or damaged: every known value reads as something in range.
#include "core/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The folder is static, so one temporary folder serves every run. Each run truncates the same
    // file.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Pellora.conf"));
    {
        // The inner scope closes the file before Settings opens it, so all written bytes are there
        // to read.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Settings settings(file);
    const char* const keys[][2] = {{"Prefs", "Music"},           {"Prefs", "ODD"},
                                   {"Prefs", "TimeSinceUCheck"}, {"Options", "Backup"},
                                   {"Nudgely", "DayNotify"},     {"Prefs", "PassProtect"},
                                   {"Prefs", "Voxima"},          {"Options", "ShowTipsAtStartup"}};
    for (const auto& key : keys) {
        const int value = settings.number(QLatin1String(key[0]), QLatin1String(key[1]));
        // Whatever the file holds, each number must fit a signed 16-bit value.
        if (value < -32768 || value > 32767)
            std::abort();
    }
    // Text values have no range to check; these reads only have to return.
    settings.text(QStringLiteral("Path"), QStringLiteral("DataPath"));
    settings.text(QStringLiteral("Prefs"), QStringLiteral("Password"));
    return 0;
}
