#include "ListingParser.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

namespace ListingParser {

namespace {

void setTimes(clsDirectoryItem& item, const QDateTime& modifiedUtc, const QDateTime& createdUtc) {
    if (modifiedUtc.isValid()) {
        item.LastWriteTime = modifiedUtc.toLocalTime();
        // A listing carries one time at most besides creation; access reads as the last write.
        item.LastAccessTime = item.LastWriteTime;
        item.CreationTime = item.LastWriteTime;
    }
    if (createdUtc.isValid())
        item.CreationTime = createdUtc.toLocalTime();
}

// "YYYYMMDDHHMMSS[.sss]", always UTC.
QDateTime parseMlsdTime(const QString& value) {
    QDateTime t = QDateTime::fromString(value.left(14), QStringLiteral("yyyyMMddHHmmss"));
    if (!t.isValid())
        return {};
    t.setTimeSpec(Qt::UTC);
    const qsizetype dot = value.indexOf(u'.');
    if (dot == 14)
        t = t.addMSecs(QStringView(value).mid(15, 3).toString().leftJustified(3, u'0').toInt());
    return t;
}

int monthNumber(QStringView name) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

void setKind(clsDirectoryItem& item, bool directory, bool readOnly) {
    item.Directory = directory;
    item.ReadOnly = !directory && readOnly;
    item.Normal = !directory && !readOnly;
}

std::optional<clsDirectoryItem> parseUnix(const QString& line, const QDateTime& nowUtc) {
    // type+permissions, links, owner, [group], size, month, day, "HH:MM" or year, name
    static const QRegularExpression re(QStringLiteral(
        R"(^([-dlbcps])([-rwxsStTl]{9})\S*\s+\d+\s+\S+(?:\s+\S+)?\s+(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4}) (.+)$)"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    const int month = monthNumber(m.capturedView(4));
    if (month == 0)
        return std::nullopt;

    clsDirectoryItem item;
    const QChar type = m.capturedView(1).at(0);
    QString name = m.captured(7);
    if (type == u'l') {
        const qsizetype arrow = name.indexOf(QStringLiteral(" -> "));
        if (arrow > 0)
            name.truncate(arrow);
    }
    if (name == u"." || name == u"..")
        return std::nullopt;
    item.Filename = name;
    const bool directory = type == u'd';
    item.FileSize = directory ? 0 : m.capturedView(3).toLongLong();
    setKind(item, directory, m.capturedView(2).at(1) != u'w');

    const int day = m.capturedView(5).toInt();
    const QString yearOrTime = m.captured(6);
    QDateTime t;
    if (yearOrTime.contains(u':')) {
        const QTime time = QTime::fromString(yearOrTime.rightJustified(5, u'0'), QStringLiteral("HH:mm"));
        t = QDateTime(QDate(nowUtc.date().year(), month, day), time, Qt::UTC);
        if (t > nowUtc.addDays(1))
            t = QDateTime(QDate(nowUtc.date().year() - 1, month, day), time, Qt::UTC);
    } else {
        t = QDateTime(QDate(yearOrTime.toInt(), month, day), QTime(0, 0), Qt::UTC);
    }
    setTimes(item, t, {});
    return item;
}

std::optional<clsDirectoryItem> parseDos(const QString& line) {
    // "01-31-24  02:05PM       <DIR>          name" or "... 1234 name"
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{2})-(\d{2})-(\d{2}|\d{4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.capturedView(3).toInt();
    if (m.capturedView(3).size() == 2)
        year += year < 70 ? 2000 : 1900;
    int hour = m.capturedView(4).toInt();
    const QString ampm = m.captured(6).toUpper();
    if (ampm == u"PM" && hour < 12)
        hour += 12;
    else if (ampm == u"AM" && hour == 12)
        hour = 0;

    clsDirectoryItem item;
    item.Filename = m.captured(8);
    if (item.Filename == u"." || item.Filename == u"..")
        return std::nullopt;
    const bool directory = m.capturedView(7) == u"<DIR>";
    item.FileSize = directory ? 0 : m.capturedView(7).toLongLong();
    setKind(item, directory, false);
    setTimes(item,
             QDateTime(QDate(year, m.capturedView(1).toInt(), m.capturedView(2).toInt()),
                       QTime(hour, m.capturedView(5).toInt()), Qt::UTC),
             {});
    return item;
}

} // namespace

std::optional<clsDirectoryItem> parseMlsdLine(const QString& line) {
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
        if (eq <= 0)
            continue;
        const QString key = fact.left(eq).toLower();
        const QString value = fact.mid(eq + 1);
        if (key == u"type")
            type = value.toLower();
        else if (key == u"size")
            item.FileSize = value.toLongLong();
        else if (key == u"modify")
            modified = parseMlsdTime(value);
        else if (key == u"create")
            created = parseMlsdTime(value);
        else if (key == u"perm") {
            perm = value;
            hasPerm = true;
        }
    }
    if (type == u"cdir" || type == u"pdir" || item.Filename == u"." || item.Filename == u"..")
        return std::nullopt;
    const bool directory = type == u"dir";
    if (directory)
        item.FileSize = 0;
    // Only "w" lets a file be written over; "a" (append only) leaves it as read-only as
    // the same file's LIST line would show it.
    setKind(item, directory, hasPerm && !perm.contains(u'w', Qt::CaseInsensitive));
    setTimes(item, modified, created);
    return item;
}

std::optional<clsDirectoryItem> parseListLine(const QString& line, const QDateTime& nowUtc) {
    if (auto item = parseUnix(line, nowUtc))
        return item;
    return parseDos(line);
}

QStringList lines(const QByteArray& listing) {
    QStringList out;
    for (QByteArray raw : listing.split('\n')) {
        while (raw.endsWith('\r'))
            raw.chop(1);
        if (!raw.isEmpty())
            out.append(QString::fromUtf8(raw));
    }
    return out;
}

} // namespace ListingParser
