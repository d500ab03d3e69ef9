/*
 * Gathers the dashboard's clinic name and three counts for a given day, each from its own query.
 */
#include "app/DashboardCounts.h"

#include "data/Database.h"
#include "data/DateText.h"

namespace DashboardCounts {

Counts read(Database& db, const QDate& today) {
    Counts c;
    // The clinic is the CoData row with the lowest ID.
    c.clinicName = db.scalar(QStringLiteral("SELECT CoName FROM CoData ORDER BY ID LIMIT 1")).toString();
    c.patients = db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt();
    const QDate monthStart(today.year(), today.month(), 1);
    // The range is half-open, from the first of this month up to but not including the first of
    // next month, so month lengths need no care.
    c.surveysThisMonth = db.scalar(QStringLiteral("SELECT count(*) FROM Survey WHERE Surv_Dat >= ? AND Surv_Dat < ?"),
                                   {DateText::toDb(monthStart), DateText::toDb(monthStart.addMonths(1))})
                             .toInt();
    // This range is also half-open: it covers today through today + 6, seven days in all.
    c.refillsThisWeek = db.scalar(QStringLiteral("SELECT count(*) FROM SupSch WHERE expdate >= ? AND expdate < ?"),
                                  {DateText::toDb(today), DateText::toDb(today.addDays(7))})
                            .toInt();
    return c;
}

} // namespace DashboardCounts
