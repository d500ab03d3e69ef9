#include "app/OverdueSurveys.h"

#include "data/Database.h"
#include "data/DateText.h"

#include <QLocale>

namespace OverdueSurveys {

QDateTime threshold(const QDate& today, int overdueDays) {
    return today.addDays(-overdueDays).startOfDay();
}

QList<Row> query(Database& db, const QDate& today, int overdueDays) {
    // The day alone is built from the stored text: a local date-time per row was a third of the
    // time of a long list.
    QSqlQuery q = db.exec(QStringLiteral("SELECT ptdata.ptname, ptdata.ptphone, Survey.Sur_ID, Survey.Surv_Dat FROM "
                                         "ptdata INNER JOIN Survey ON ptdata.ptsysid = Survey.PT_ID WHERE "
                                         "Survey.Surv_Dat <= ? AND Survey.Display = 0 ORDER BY Survey.Surv_Dat, "
                                         "Survey.Sur_ID"),
                          {DateText::toDb(threshold(today, overdueDays))});
    QList<Row> rows;
    while (q.next())
        rows.append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), DateText::dayOf(q.value(3).toString())});
    return rows;
}

void hide(Database& db, int surveyId) {
    db.exec(QStringLiteral("UPDATE Survey SET Display = 1 WHERE Sur_ID = ?"), {surveyId});
}

QString shownDay(const QDate& day) {
    return QLocale().toString(day, QLocale::ShortFormat);
}

} // namespace OverdueSurveys
