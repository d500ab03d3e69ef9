#pragma once

#include <QDateTime>
#include <QString>

// Date-times are stored as fixed-width local-time text, so text order is time order.
namespace DateText {
inline constexpr const char* Format = "yyyy-MM-dd HH:mm:ss";
inline const QString ZeroDate = QStringLiteral("1899-12-30 00:00:00");

inline QString toDb(const QDateTime& when) {
    return when.isValid() ? when.toString(QLatin1String(Format)) : ZeroDate;
}
inline QString toDb(const QDate& day) {
    return toDb(day.startOfDay());
}
namespace detail {
// The number in text[at, at + count), or -1 when those are not all digits.
inline int number(const QString& text, qsizetype at, qsizetype count) {
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
} // namespace detail

// The local date-time of that wall-clock reading. A reading the clocks skip (the hour a
// change to summer time jumps over) never happens; the first moment after the jump stands
// for it, so what is due then is not lost.
inline QDateTime localTime(const QDate& day, const QTime& time) {
    const QDateTime direct(day, time);
    if (direct.isValid() || !day.isValid() || !time.isValid())
        return direct;
    // Zone offsets lie within -12 h and +14 h, so 26 hours either side of the reading as UTC
    // bracket it; between them, the first second whose local reading is at or past it.
    const auto reached = [&](qint64 secs) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(secs);
        return local.date() > day || (local.date() == day && local.time() >= time);
    };
    const qint64 asUtc = QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
    qint64 low = asUtc - 26 * 3600;  // not reached
    qint64 high = asUtc + 26 * 3600; // reached
    while (high - low > 1) {
        const qint64 mid = low + (high - low) / 2;
        (reached(mid) ? high : low) = mid;
    }
    return QDateTime::fromSecsSinceEpoch(high);
}

// The calendar day of a stored reading, without building a date-time: a list of thousands of
// rows that shows only days needs no time-zone work. Invalid when the text is not a stored date.
inline QDate dayOf(const QString& text) {
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    return QDate(detail::number(text, 0, 4), detail::number(text, 5, 2), detail::number(text, 8, 2));
}

inline QDateTime fromDb(const QString& text) {
    // The stored form is read directly: QDateTime::fromString takes tens of microseconds a call,
    // which a list of thousands of rows makes the user wait for.
    if (text.size() >= 19 && text[4] == u'-' && text[7] == u'-' && text[10] == u' ' && text[13] == u':' &&
        text[16] == u':') {
        const QDate day(detail::number(text, 0, 4), detail::number(text, 5, 2), detail::number(text, 8, 2));
        const QTime time(detail::number(text, 11, 2), detail::number(text, 14, 2), detail::number(text, 17, 2));
        if (day.isValid() && time.isValid() && day.year() > 0)
            return localTime(day, time);
    }
    QDateTime t = QDateTime::fromString(text.left(19), QLatin1String(Format));
    if (!t.isValid()) // a bare date
        t = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
    return t;
}
} // namespace DateText
