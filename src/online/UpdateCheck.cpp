/*
 * Decides whether the server offers a newer release. CheckForUpdate connects with the shared
 * session setup, downloads the one-line Update.txt into the download folder, validates its version
 * and optional package name, and compares the version with the installed one. Versions compare
 * part by part: numerically where both parts are plain ASCII digits, and as case-insensitive text
 * otherwise.
 */
#include "online/UpdateCheck.h"

#include "ferrolink/clsFTP.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace Online {

namespace {

// Leading digits as a number; ok is false when the part is not a number at all.
qulonglong numberOf(const QString& part, bool& ok) {
    ok = !part.isEmpty();
    qulonglong value = 0;
    for (const QChar c : part) {
        // Any non-digit, including a non-ASCII digit that isDigit accepts, makes the whole part
        // not a number.
        if (!c.isDigit() || c.unicode() > 127) {
            ok = false;
            return 0;
        }
        // Absurdly long parts saturate instead of wrapping round.
        value = value > 1000000000000ULL ? value : value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

bool isVersion(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,5}(\\.[0-9]{1,5}){0,3}$"));
    return form.match(text).hasMatch();
}

bool isPackageName(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_+][A-Za-z0-9._+-]{0,199}$"));
    return form.match(text).hasMatch();
}

int compareVersions(const QString& a, const QString& b) {
    const QStringList left = a.trimmed().split(QLatin1Char('.'));
    const QStringList right = b.trimmed().split(QLatin1Char('.'));
    // Missing parts count as 0, so 1.2 and 1.2.0 are equal; 1.10 is newer than 1.9 because 10 > 9.
    const qsizetype parts = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < parts; ++i) {
        const QString l = i < left.size() ? left[i].trimmed() : QStringLiteral("0");
        const QString r = i < right.size() ? right[i].trimmed() : QStringLiteral("0");
        bool lNumber = false;
        bool rNumber = false;
        const qulonglong ln = numberOf(l, lNumber);
        const qulonglong rn = numberOf(r, rNumber);
        if (lNumber && rNumber) {
            if (ln != rn)
                return ln < rn ? -1 : 1;
            continue;
        }
        // Reached when either part is not a number: 2a against 2 compares as text, and 2a is
        // greater.
        const int text = l.compare(r, Qt::CaseInsensitive);
        if (text != 0)
            return text < 0 ? -1 : 1;
    }
    return 0;
}

UpdateCheckResult CheckForUpdate(const OnlineConfig& config, const QString& installedVersion,
                                 const QString& downloadFolder, const Budget& budget) {
    UpdateCheckResult result;
    result.installedVersion = installedVersion;
    if (!config.configured()) {
        result.outcome = UpdateCheckResult::Outcome::NotConfigured;
        return result;
    }
    clsFTP ftp;
    setUp(ftp, config, budget);
    // Caps each download at the size of a one-line file.
    ftp.setMaxDownloadBytes(MaxLineFileBytes);
    if (!ftp.Connect()) {
        result.outcome = UpdateCheckResult::Outcome::NoConnection;
        return result;
    }
    // This failure, like a failed download below, returns the result with its default outcome.
    if (!QDir().mkpath(downloadFolder)) {
        ftp.Disconnect();
        return result;
    }
    const QString local = QDir(downloadFolder).filePath(QStringLiteral("Update.txt"));
    // A missing Update.txt on the server leaves the last copy to compare with.
    try {
        ftp.SetCurrDirectory(ftp.InitDir());
        ftp.GetFileProgress(local, QStringLiteral("Update.txt"));
    } catch (const FerrolinkError&) {
        ftp.Disconnect();
        return result;
    }
    // The session is closed before the file is read, since the server is not needed for the rest.
    ftp.Disconnect();
    const QStringList items = firstItems(local, 2);
    // Whatever else the file holds is never offered.
    if (items.isEmpty() || !isVersion(items.first()))
        return result;
    if (items.size() > 1 && !items[1].isEmpty() && !isPackageName(items[1]))
        return result;
    result.serverVersion = items.first();
    if (items.size() > 1)
        result.packageName = items[1];
    // Only a strictly newer server version counts; an equal or older one is UpToDate.
    result.outcome = compareVersions(installedVersion, result.serverVersion) < 0
                         ? UpdateCheckResult::Outcome::UpdateAvailable
                         : UpdateCheckResult::Outcome::UpToDate;
    return result;
}

} // namespace Online
