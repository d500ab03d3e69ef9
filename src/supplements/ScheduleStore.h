#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// One scheduled supplement of a patient: a SupSch row.
struct ScheduleRecord {
    int ID = 0; // given by the database on insert
    int PatID = 0;
    std::optional<int> SurID; // none for the supplement wizard's rows
    QString Supplement;
    QString VitInfo;
    int BotCount = 0;
    int Numperday = 0;
    int Timesperday = 0;
    QString Instructions;
    QDateTime expdate; // invalid: no refill date (stored as the zero date)
    QString Tabsheet;
    QString UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS;

    friend bool operator==(const ScheduleRecord&, const ScheduleRecord&) = default;
};

// A row of the schedule browser: the record and the date of its survey (invalid: none).
struct ScheduleBrowseRow {
    ScheduleRecord record;
    QDateTime surveyDate;
};

namespace ScheduleStore {

// Inserts the rows in one transaction: all are stored or, on any failure, none. A patient
// that no longer exists is PatientGone and nothing is written. Returns the new ids in order.
QList<int> Store(Database& db, const QList<ScheduleRecord>& rows);

// The rows stored for a survey, in the order they were stored.
QList<ScheduleRecord> ForSurvey(Database& db, int surveyId);
// The first rows stored for a survey, at most limit of them, in the order they were stored.
QList<ScheduleRecord> ForSurvey(Database& db, int surveyId, int limit);

// A patient's rows whose refill date falls from the first day to the last, both whole
// days included, earliest refill first.
QList<ScheduleBrowseRow> ForPatient(Database& db, int patientId, const QDate& from, const QDate& to);

} // namespace ScheduleStore
