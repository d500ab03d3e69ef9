/*
 * Turns the text of an FTP folder listing into directory items: MLSD lines by their facts, LIST
 * lines first as Unix long format and then as DOS style. ListingReader takes the listing in chunks
 * as they arrive, cuts it at line feeds, keeps the unfinished tail for the next chunk and parses
 * each line, skipping those that are no entry. A size that does not parse fails the whole listing,
 * as does passing the byte or entry limit; after a failure the entries are dropped and every later
 * feed or finish returns false. Times are read as UTC and turned local, in the reader through a
 * cache keyed by the instant.
 */
#include "ListingParser.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>
#include <functional>
#include <limits>
#include <utility>

namespace ListingParser {

namespace {

// UTC to local time; the reader's keeps what it worked out.
using ToLocal = std::function<QDateTime(const QDateTime&)>;

// Used by the one-line entry points, which keep no cache between calls.
QDateTime plainLocal(const QDateTime& utc) {
    return utc.toLocalTime();
}

// Why a line is no entry: not one at all, or one that must fail the listing.
enum class Fault { None, NoEntry, SizeOverflow };

void setTimes(clsDirectoryItem& item, const QDateTime& modifiedUtc, const QDateTime& createdUtc,
              const ToLocal& toLocal) {
    if (modifiedUtc.isValid()) {
        item.LastWriteTime = toLocal(modifiedUtc);
        // A listing carries one time at most besides creation; access reads as the last write.
        item.LastAccessTime = item.LastWriteTime;
        item.CreationTime = item.LastWriteTime;
    }
    // With only a creation time, the write and access times stay as the item had them.
    if (createdUtc.isValid())
        item.CreationTime = toLocal(createdUtc);
}

// False for a name no caller may use; a NUL ends it.
bool usableName(QString& name) {
    // A NUL cuts the name there, so "a\0b" becomes "a"; a NUL at the start leaves it empty and
    // refused.
    const qsizetype nul = name.indexOf(QChar(0));
    if (nul >= 0)
        name.truncate(nul);
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/');
}

bool parseSize(QStringView digits, qint64* size, Fault* fault) {
    bool ok = false;
    *size = digits.toLongLong(&ok);
    // Anything that is not a whole non-negative qint64, such as "12x" in an MLSD fact or twenty
    // digits in a LIST line, sets the fault, so the listing fails instead of skipping the line.
    if (!ok || *size < 0) {
        *fault = Fault::SizeOverflow;
        return false;
    }
    return true;
}

// "YYYYMMDDHHMMSS[.sss]", always UTC.
QDateTime parseMlsdTime(const QString& value) {
    QDateTime t = QDateTime::fromString(value.left(14), QStringLiteral("yyyyMMddHHmmss"));
    if (!t.isValid())
        return {};
    t.setTimeSpec(Qt::UTC);
    const qsizetype dot = value.indexOf(u'.');
    // Up to three fraction digits, padded on the right: ".5" adds 500 ms, ".1234" adds 123.
    if (dot == 14)
        t = t.addMSecs(QStringView(value).mid(15, 3).toString().leftJustified(3, u'0').toInt());
    return t;
}

int monthNumber(QStringView name) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i) {
        // Matched regardless of case; 0 for anything else.
        if (name.compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

void setKind(clsDirectoryItem& item, bool directory, bool readOnly) {
    item.Directory = directory;
    // A directory is never read-only nor Normal.
    item.ReadOnly = !directory && readOnly;
    item.Normal = !directory && !readOnly;
}

std::optional<clsDirectoryItem> parseUnix(const QString& line, const QDateTime& nowUtc, const QString& user,
                                          const ToLocal& toLocal, Fault* fault) {
    // type+permissions, links, owner, [group], size, month, day, "HH:MM" or year, name
    static const QRegularExpression re(QStringLiteral(
        R"(^([-dlbcps])([-rwxsStTl]{9})\S*\s+\d+\s+(\S+)(?:\s+\S+)?\s+(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4}) (.+)$)"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern takes any three letters, so a non-month ends the Unix attempt here and lets
    // parseList try DOS.
    const int month = monthNumber(m.capturedView(5));
    if (month == 0)
        return std::nullopt;

    clsDirectoryItem item;
    const QChar type = m.capturedView(1).at(0);
    QString name = m.captured(8);
    if (type == u'l') {
        const qsizetype arrow = name.indexOf(QStringLiteral(" -> "));
        // A link "a -> b" keeps "a"; an arrow at the very start leaves the name whole.
        if (arrow > 0)
            name.truncate(arrow);
    }
    if (!usableName(name))
        return std::nullopt;
    item.Filename = name;
    const bool directory = type == u'd';
    // Parsed even for a directory, so an overflowing directory size still fails the listing.
    if (!parseSize(m.capturedView(4), &item.FileSize, fault))
        return std::nullopt;
    if (directory)
        item.FileSize = 0;
    // The owner's write bit when the listing names the logged-in account as the owner (or
    // when nobody said who is logged in); otherwise the bit for everyone else, since a
    // listing does not tell whether the account is in the file's group.
    const QStringView bits = m.capturedView(2);
    const bool own = user.isEmpty() || m.capturedView(3) == user;
    // In the nine bits, index 1 is the owner's write bit and 7 everyone else's.
    setKind(item, directory, bits.at(own ? 1 : 7) != u'w');

    const int day = m.capturedView(6).toInt();
    const QString yearOrTime = m.captured(7);
    QDateTime t;
    // "HH:MM" carries no year: this year is assumed, or last year when that lands over a day after
    // now; with now 2024-01-10, "Dec 31 23:00" becomes 2023-12-31. A day that does not exist gives
    // an invalid time, which setTimes skips.
    if (yearOrTime.contains(u':')) {
        const QTime time = QTime::fromString(yearOrTime.rightJustified(5, u'0'), QStringLiteral("HH:mm"));
        t = QDateTime(QDate(nowUtc.date().year(), month, day), time, Qt::UTC);
        if (t > nowUtc.addDays(1))
            t = QDateTime(QDate(nowUtc.date().year() - 1, month, day), time, Qt::UTC);
    } else {
        t = QDateTime(QDate(yearOrTime.toInt(), month, day), QTime(0, 0), Qt::UTC);
    }
    setTimes(item, t, {}, toLocal);
    return item;
}

std::optional<clsDirectoryItem> parseDos(const QString& line, const ToLocal& toLocal, Fault* fault) {
    // "01-31-24  02:05PM       <DIR>          name" or "... 1234 name"
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{2})-(\d{2})-(\d{2}|\d{4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.capturedView(3).toInt();
    // Two digits: "24" reads 2024, "95" reads 1995.
    if (m.capturedView(3).size() == 2)
        year += year < 70 ? 2000 : 1900;
    int hour = m.capturedView(4).toInt();
    const QString ampm = m.captured(6).toUpper();
    // "12:05AM" becomes 0:05 and "02:05PM" 14:05; without AM/PM the hour stands.
    if (ampm == u"PM" && hour < 12)
        hour += 12;
    else if (ampm == u"AM" && hour == 12)
        hour = 0;

    clsDirectoryItem item;
    item.Filename = m.captured(8);
    if (!usableName(item.Filename))
        return std::nullopt;
    const bool directory = m.capturedView(7) == u"<DIR>";
    // "<DIR>" carries no size, so FileSize keeps its default.
    if (!directory && !parseSize(m.capturedView(7), &item.FileSize, fault))
        return std::nullopt;
    // A DOS line carries no permissions, so nothing reads as read-only.
    setKind(item, directory, false);
    setTimes(item,
             QDateTime(QDate(year, m.capturedView(1).toInt(), m.capturedView(2).toInt()),
                       QTime(hour, m.capturedView(5).toInt()), Qt::UTC),
             {}, toLocal);
    return item;
}

std::optional<clsDirectoryItem> parseMlsd(const QString& line, const ToLocal& toLocal, Fault* fault) {
    // Facts, one space, then the name; only the first space splits, so names may hold spaces.
    const qsizetype space = line.indexOf(u' ');
    if (space < 0 || space + 1 >= line.size())
        return std::nullopt;
    clsDirectoryItem item;
    item.Filename = line.mid(space + 1);

    QString type;
    QString perm;
    bool hasPerm = false;
    QDateTime modified, created;
    for (const QString& fact : line.left(space).split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = fact.indexOf(u'=');
        // A fact with no key or no "=" is skipped; keys match regardless of case.
        if (eq <= 0)
            continue;
        const QString key = fact.left(eq).toLower();
        const QString value = fact.mid(eq + 1);
        if (key == u"type")
            type = value.toLower();
        else if (key == u"size") {
            // Fails at once, before the type is known.
            if (!parseSize(value, &item.FileSize, fault))
                return std::nullopt;
        } else if (key == u"modify")
            modified = parseMlsdTime(value);
        else if (key == u"create")
            created = parseMlsdTime(value);
        else if (key == u"perm") {
            perm = value;
            hasPerm = true;
        }
    }
    // cdir and pdir stand for the listed folder and its parent; any other type, or none, counts as
    // a file unless it is "dir".
    if (type == u"cdir" || type == u"pdir" || !usableName(item.Filename))
        return std::nullopt;
    const bool directory = type == u"dir";
    if (directory)
        item.FileSize = 0;
    // Only "w" lets a file be written over; "a" (append only) leaves it as read-only as
    // the same file's LIST line would show it.
    setKind(item, directory, hasPerm && !perm.contains(u'w', Qt::CaseInsensitive));
    setTimes(item, modified, created, toLocal);
    return item;
}

std::optional<clsDirectoryItem> parseList(const QString& line, const QDateTime& nowUtc, const QString& user,
                                          const ToLocal& toLocal, Fault* fault) {
    if (auto item = parseUnix(line, nowUtc, user, toLocal, fault))
        return item;
    // A Unix-looking line with a bad size fails rather than being tried as DOS.
    if (*fault != Fault::None)
        return std::nullopt;
    return parseDos(line, toLocal, fault);
}

} // namespace

std::optional<clsDirectoryItem> parseMlsdLine(const QString& line) {
    Fault fault = Fault::None;
    // The fault is dropped here: an unparsable size just gives no entry.
    return parseMlsd(line, plainLocal, &fault);
}

std::optional<clsDirectoryItem> parseListLine(const QString& line, const QDateTime& nowUtc, const QString& user) {
    Fault fault = Fault::None;
    return parseList(line, nowUtc, user, plainLocal, &fault);
}

QStringList lines(const QByteArray& listing) {
    QStringList out;
    for (QByteArray raw : listing.split('\n')) {
        // "a\r\r" yields "a"; empty lines are left out.
        while (raw.endsWith('\r'))
            raw.chop(1);
        if (!raw.isEmpty())
            out.append(QString::fromUtf8(raw));
    }
    return out;
}

ListingReader::ListingReader(bool mlsd, const QDateTime& nowUtc, qint64 maxBytes, int maxEntries, const QString& user)
    : m_mlsd(mlsd), m_nowUtc(nowUtc), m_maxBytes(maxBytes), m_maxEntries(maxEntries), m_user(user) {}

bool ListingReader::fail(const QString& error) {
    // The first error is kept; later ones do not replace it.
    if (m_error.isEmpty())
        m_error = error;
    m_entries.clear();
    m_partial.clear();
    return false;
}

bool ListingReader::feed(const char* data, qsizetype size) {
    if (!m_error.isEmpty())
        return false;
    m_bytes += size;
    // Checked on the running total before the chunk is split, so the chunk that crosses the limit
    // fails whole.
    if (m_bytes > m_maxBytes)
        return fail(QStringLiteral("The folder listing is longer than %1 bytes").arg(m_maxBytes));
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != '\n')
            continue;
        // m_partial holds the tail of earlier chunks; the exchange empties it so the next line
        // starts fresh.
        m_partial.append(data + start, i - start);
        start = i + 1;
        if (!takeLine(std::exchange(m_partial, QByteArray())))
            return false;
    }
    // Bytes after the last line feed wait for the next chunk or finish.
    m_partial.append(data + start, size - start);
    return true;
}

bool ListingReader::finish() {
    if (!m_error.isEmpty())
        return false;
    // The last line may end without a line feed.
    return takeLine(std::exchange(m_partial, QByteArray()));
}

bool ListingReader::takeLine(QByteArray raw) {
    while (raw.endsWith('\r'))
        raw.chop(1);
    if (raw.isEmpty())
        return true;
    const QString line = QString::fromUtf8(raw);
    // Entries share their times (a day, a minute) far more often than not, and each time zone
    // look-up costs more than the rest of the line.
    const ToLocal toLocal = [this](const QDateTime& utc) {
        const qint64 key = utc.toMSecsSinceEpoch();
        auto it = m_local.constFind(key);
        if (it == m_local.cend())
            it = m_local.insert(key, utc.toLocalTime());
        return *it;
    };
    Fault fault = Fault::None;
    auto item = m_mlsd ? parseMlsd(line, toLocal, &fault) : parseList(line, m_nowUtc, m_user, toLocal, &fault);
    // Checked before the item, since every parser returns no item when it sets the fault.
    if (fault == Fault::SizeOverflow)
        return fail(QStringLiteral("The folder listing gives a size that is not one: %1").arg(line.left(200)));
    if (!item)
        return true;
    // Only entries count: with a limit of 2, the third entry fails the listing, while skipped
    // lines never do.
    if (m_entries.size() >= m_maxEntries)
        return fail(QStringLiteral("The folder listing holds more than %1 entries").arg(m_maxEntries));
    m_entries.append(*item);
    return true;
}

} // namespace ListingParser
