#pragma once

#include "ferrolink/clsDirectoryList.h"
#include "ferrolink/ferrolink_global.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <optional>

namespace ListingParser {

// One line of an MLSD reply ("type=file;size=12;modify=20240102030405; name").
// Nothing for the folder itself and its parent, and for lines that are no entry.
FERROLINK_EXPORT std::optional<clsDirectoryItem> parseMlsdLine(const QString& line);

// One line of a LIST reply, Unix "ls -l" style or the DOS style of Windows servers.
// Times without a year fall in the year before nowUtc when they would be more than a
// day ahead of it. LIST times are taken as UTC. ReadOnly of a Unix line is read for user,
// the logged-in account: the owner's write bit when the line names user as the owner,
// everyone else's otherwise; with user empty, the owner's. A DOS line is never read-only.
FERROLINK_EXPORT std::optional<clsDirectoryItem> parseListLine(const QString& line, const QDateTime& nowUtc,
                                                               const QString& user = QString());

// Splits a listing into lines, decoding UTF-8.
FERROLINK_EXPORT QStringList lines(const QByteArray& listing);

// Entry names: cut at the first NUL; none that is empty, "." or "..", or holds a "/", since a
// caller would take it for another folder. A size too large for 64 bits makes the line fail.

// A listing parsed as it arrives, so only one line is held at a time. Past maxBytes of
// listing or maxEntries entries, or at a line whose size does not fit, it stops: feed
// returns false, error() says why, and the entries read so far are dropped. Local times
// are worked out once per distinct time of the listing, not per line.
class FERROLINK_EXPORT ListingReader {
public:
    static constexpr qint64 DefaultMaxBytes = 16 * 1024 * 1024;
    static constexpr int DefaultMaxEntries = 100000;

    // user: the logged-in account, for ReadOnly as parseListLine reads it.
    ListingReader(bool mlsd, const QDateTime& nowUtc, qint64 maxBytes = DefaultMaxBytes,
                  int maxEntries = DefaultMaxEntries, const QString& user = QString());
    bool feed(const char* data, qsizetype size);
    // The last line, when it has no line end; false when the listing failed.
    bool finish();
    const QList<clsDirectoryItem>& entries() const { return m_entries; }
    const QString& error() const { return m_error; }

private:
    bool takeLine(QByteArray line);
    bool fail(const QString& error);

    bool m_mlsd;
    QDateTime m_nowUtc;
    qint64 m_maxBytes;
    int m_maxEntries;
    QString m_user;
    qint64 m_bytes = 0;
    QByteArray m_partial;
    QList<clsDirectoryItem> m_entries;
    QString m_error;
    QHash<qint64, QDateTime> m_local; // UTC time (ms since the epoch) -> the same in local time
};

} // namespace ListingParser
