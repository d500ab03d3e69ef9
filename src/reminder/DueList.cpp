/*
 * Lists supplement refills falling due within a window of days, joining each scheduled supplement
 * to its patient's name and phone.
 */
#include "reminder/DueList.h"

#include "data/Database.h"
#include "data/DateText.h"

namespace Reminder {

QList<DueRefill> DueRefills(Database& db, const QDate& today, int days) {
    // BETWEEN keeps rows lying exactly on either bound; a patient with several due supplements
    // appears once per SupSch row, grouped by name.
    QSqlQuery q = db.exec(QStringLiteral("SELECT ptdata.ptname, ptdata.ptphone, SupSch.Supplement, SupSch.expdate "
                                         "FROM ptdata INNER JOIN SupSch ON ptdata.ptsysid = SupSch.PatID "
                                         "WHERE SupSch.expdate BETWEEN ? AND ? "
                                         "ORDER BY ptdata.ptname, SupSch.expdate"),
                          {DateText::toDb(today), DateText::toDb(today.addDays(days))});
    QList<DueRefill> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     DateText::fromDb(q.value(3).toString())});
    return rows;
}

} // namespace Reminder
