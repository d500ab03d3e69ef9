#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// A scheduled supplement running out soon, with whom to call.
struct DueRefill {
    QString ptname;
    QString ptphone;
    QString Supplement;
    QDateTime expdate;

    friend bool operator==(const DueRefill&, const DueRefill&) = default;
};

namespace Reminder {

// Refill dates from today at midnight to today + days at midnight, both ends included, by
// patient name and then refill date. The bounds are worked out here, in local time.
QList<DueRefill> DueRefills(Database& db, const QDate& today, int days);

} // namespace Reminder
