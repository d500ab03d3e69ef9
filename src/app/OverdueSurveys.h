#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// The surveys whose patients are due for a new one.
namespace OverdueSurveys {

struct Row {
    QString ptname;
    QString ptphone;
    int Sur_ID = 0;
    QDate Surv_Dat; // the day only: the list shows days
};

// A survey is overdue when it was taken at or before midnight at the start of the day
// overdueDays before today, and is not hidden.
QDateTime threshold(const QDate& today, int overdueDays);
QList<Row> query(Database& db, const QDate& today, int overdueDays);
// Hides one survey from the list for good.
void hide(Database& db, int surveyId);
// The day as every list of the program shows it (the locale's short form).
QString shownDay(const QDate& day);

} // namespace OverdueSurveys
