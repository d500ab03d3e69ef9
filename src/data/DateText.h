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
inline QDateTime fromDb(const QString& text) {
    QDateTime t = QDateTime::fromString(text.left(19), QLatin1String(Format));
    if (!t.isValid()) // a bare date
        t = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
    return t;
}
} // namespace DateText
