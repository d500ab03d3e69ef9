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
    QDateTime Surv_Dat;
    int Display = 0;
};

// A survey is overdue when it was taken at or before midnight at the start of the day
// overdueDays before today, and is not hidden.
QDateTime threshold(const QDate& today, int overdueDays);
QList<Row> query(Database& db, const QDate& today, int overdueDays);
// Hides one survey from the list for good.
void hide(Database& db, int surveyId);

} // namespace OverdueSurveys
