/*
 * Builds the update server settings by layering INI files over defaults, and offers the helpers
 * the online checks share: the per-user download folder, a session prepared from the settings and
 * a budget, and reading the first comma-separated items of a short text file. load fixes the order
 * of the layers: the fallback folder first, then the program folder's file, then the user's. Each
 * later source wins only for the keys it actually names.
 */
#include "online/OnlineConfig.h"

#include "core/Folders.h"
#include "ferrolink/clsFTP.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {

// Leaves value untouched when the key is absent, which is what lets a later file override single
// keys without wiping the rest.
void readText(const QSettings& ini, const QString& key, QString& value) {
    if (ini.contains(key))
        value = ini.value(key).toString().trimmed();
}

} // namespace

QString OnlineConfig::webAddress(const QString& key) const {
    // Maps each toolbar key to its field; matching is case-insensitive, so "faq" finds webFaq, and
    // an unknown key gives an empty string.
    const std::pair<const char*, const QString*> byKey[] = {
        {"Start", &webStart},    {"Home", &webHome},         {"Search", &webSearch}, {"OrvikHome", &webMakerHome},
        {"Update", &webUpdates}, {"LiveHelp", &webLiveHelp}, {"FAQ", &webFaq},       {"Download", &webDownload},
        {"CV", &webCv},
    };
    for (const auto& [name, value] : byKey) {
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return *value;
    }
    return {};
}

void OnlineConfig::readFile(const QString& path, OnlineConfig& config) {
    // A missing file, or a folder at that path, changes nothing in config.
    if (!QFileInfo(path).isFile())
        return;
    const QSettings ini(path, QSettings::IniFormat);
    readText(ini, QStringLiteral("Server/Host"), config.host);
    readText(ini, QStringLiteral("Server/Folder"), config.folder);
    readText(ini, QStringLiteral("Server/UserName"), config.userName);
    // The password is taken as written, without trimming, unlike the other text values.
    if (ini.contains(QStringLiteral("Server/Password")))
        config.password = ini.value(QStringLiteral("Server/Password")).toString();
    readText(ini, QStringLiteral("Server/CACertificates"), config.caCertificates);
    if (ini.contains(QStringLiteral("Server/Port"))) {
        bool ok = false;
        // A port that is no number or lies outside 1 to 65535, such as "0" or "70000", keeps the
        // port already in config.
        const int port = ini.value(QStringLiteral("Server/Port")).toString().trimmed().toInt(&ok);
        if (ok && port > 0 && port < 65536)
            config.port = port;
    }
    if (ini.contains(QStringLiteral("Server/RequireTLS"))) {
        const QString on = ini.value(QStringLiteral("Server/RequireTLS")).toString().trimmed().toLower();
        // Anything but a clear "off" keeps TLS: a typo must not send the password in the clear.
        config.requireTls = !(on == QLatin1String("false") || on == QLatin1String("0") || on == QLatin1String("no") ||
                              on == QLatin1String("off"));
    }
    readText(ini, QStringLiteral("Web/Start"), config.webStart);
    readText(ini, QStringLiteral("Web/Home"), config.webHome);
    readText(ini, QStringLiteral("Web/Search"), config.webSearch);
    readText(ini, QStringLiteral("Web/OrvikHome"), config.webMakerHome);
    readText(ini, QStringLiteral("Web/Update"), config.webUpdates);
    readText(ini, QStringLiteral("Web/LiveHelp"), config.webLiveHelp);
    readText(ini, QStringLiteral("Web/FAQ"), config.webFaq);
    readText(ini, QStringLiteral("Web/Download"), config.webDownload);
    readText(ini, QStringLiteral("Web/CV"), config.webCv);
}

OnlineConfig OnlineConfig::load(const QString& programFolder, const QString& fallbackFolder) {
    OnlineConfig config;
    // Set before either file is read, so a Server/Folder in either file replaces it.
    config.folder = fallbackFolder.trimmed();
    readFile(QDir(programFolder).filePath(QStringLiteral("online.conf")), config);
    readFile(userConfigFile(), config);
    return config;
}

QString OnlineConfig::userConfigFile() {
    return QDir(Folders::config()).filePath(QStringLiteral("Pellora/online.conf"));
}

namespace Online {

QString downloadFolder() {
    return QDir(Folders::cache()).filePath(QStringLiteral("downloads"));
}

// Only copies settings and bounds into the session; connecting is left to the caller.
void setUp(clsFTP& ftp, const OnlineConfig& config, const Budget& budget) {
    ftp.setDeadline(budget.deadline);
    ftp.setStopFlag(budget.stop);
    ftp.setHost(config.host);
    ftp.setUserName(config.userName);
    ftp.setPassword(config.password);
    ftp.setInitDir(config.folder);
    ftp.setPassive(true);
    ftp.setShowDialog(false);
    ftp.setFTPPort(config.port);
    ftp.setTransferType(clsFTP::tv_Binary);
    ftp.setRequireTLS(config.requireTls);
    ftp.setCACertificates(config.caCertificates);
}

QStringList firstItems(const QString& path, int items) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A version or stamp file is one short line; a huge file is no such file.
    const QString line = QString::fromUtf8(file.readLine(4096)).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QStringList result;
    const QStringList parts = line.split(QLatin1Char(','));
    // Extra items are ignored and a short line gives fewer items: with items 2, the line "1.4.2" ,
    // pkg.zip,x yields 1.4.2 and pkg.zip, while 1.4.2 alone yields one item.
    for (int i = 0; i < items && i < parts.size(); ++i) {
        QString item = parts[i].trimmed();
        if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')))
            item = item.mid(1, item.size() - 2).trimmed();
        result << item;
    }
    return result;
}

QString firstItem(const QString& path) {
    const QStringList items = firstItems(path, 1);
    // A readable but empty file still gives one empty item, so the result is empty in that case
    // too.
    return items.isEmpty() ? QString() : items.first();
}

} // namespace Online
