#include "data/ServerAddress.h"

#include "core/AppError.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// Options that would take the connection somewhere else than the address says, or bring a
// password in by the back door.
bool refusedOption(const QString& key) {
    // The key is lowercased before the lookup, so Host or PORT are refused just as host and port
    // are.
    static const QStringList refused{QStringLiteral("password"), QStringLiteral("host"),   QStringLiteral("hostaddr"),
                                     QStringLiteral("port"),     QStringLiteral("dbname"), QStringLiteral("user")};
    return refused.contains(key.toLower());
}

AppError badAddress(const QString& why) {
    return AppError(ErrorNumber::CannotOpenDatabase,
                    QStringLiteral("The database server setting is not usable: %1").arg(why));
}

// Backslashes are doubled before quotes are escaped; in the other order the backslash put before a
// quote would be doubled too. Example: it's becomes 'it\'s'.
QString quoted(const QString& value) {
    QString out = value;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + out + u'\'';
}

} // namespace

ServerAddress ServerAddress::parse(const QString& text) {
    ServerAddress a;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return a;
    // In strict mode a malformed address leaves the URL invalid instead of being tolerated, and it
    // is then refused below.
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")))
        throw badAddress(QStringLiteral("write it as postgresql://host/database."));
    if (!url.password().isEmpty())
        throw badAddress(QStringLiteral("it holds a password. Keep the password in the file .pgpass in your home "
                                        "folder instead and remove it from the setting."));
    a.host = url.host();
    a.port = url.port(5432);
    // The leading slash is dropped, so /clinic gives clinic; an empty path or one with a further
    // slash is refused just below.
    a.database = url.path().mid(1);
    a.user = url.userName();
    if (a.host.isEmpty() || a.database.isEmpty() || a.database.contains(u'/'))
        throw badAddress(QStringLiteral("it names no server or no database."));
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (refusedOption(key))
            throw badAddress(QStringLiteral("the option %1 is not allowed there.").arg(key));
        a.options.append({key, value});
    }
    return a;
}

QString ServerAddress::toText() const {
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    // The default port is left out of the text, and parse puts 5432 back when it reads it.
    if (port != 5432)
        url.setPort(port);
    url.setUserName(user);
    url.setPath(u'/' + database);
    if (!options.isEmpty()) {
        QUrlQuery query;
        for (const auto& [key, value] : options)
            query.addQueryItem(key, value);
        url.setQuery(query);
    }
    return url.toString();
}

QString ServerAddress::display() const {
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database);
}

QString ServerAddress::connectOptions() const {
    QStringList words;
    for (const auto& [key, value] : options)
        words << key + u'=' + quoted(value);
    return words.join(u';');
}
