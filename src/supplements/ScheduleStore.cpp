/*
 * Reads and writes a patient's scheduled supplements in the SupSch table. Store inserts a batch
 * inside one immediate transaction and looks each patient up once. The readers share one column
 * list and readRecord, so their positional reads depend on kColumns keeping its order. ForPatient
 * adds the survey date as one extra column after that list. Refill dates pass through DateText
 * both ways, and the zero date or empty text reads back as an invalid date.
 */
#include "supplements/ScheduleStore.h"

#include "data/Database.h"
#include "data/DateText.h"
#include "survey/SurveyStore.h"

#include <QSet>

namespace {

// This order fixes the indexes readRecord reads, ID at 0 through BS at 18. A column added or moved
// must change readRecord too, and kColumnCount, which ForPatient uses to find the joined survey
// date.
const QString kColumns = QStringLiteral(
    "SupSch.ID, SupSch.PatID, SupSch.SurID, SupSch.Supplement, SupSch.VitInfo, SupSch.BotCount, SupSch.Numperday, "
    "SupSch.Timesperday, SupSch.Instructions, SupSch.expdate, SupSch.Tabsheet, SupSch.UA, SupSch.BF, SupSch.TenAM, "
    "SupSch.Lunch, SupSch.ThreePM, SupSch.Supper, SupSch.SevenPM, SupSch.BS");
constexpr int kColumnCount = 19;

// Empty text and DateText::ZeroDate both mean no refill date, and both give an invalid QDateTime
// instead of a parsed one.
QDateTime refillDate(const QVariant& stored) {
    const QString text = stored.toString();
    if (text.isEmpty() || text == DateText::ZeroDate)
        return {};
    return DateText::fromDb(text);
}

ScheduleRecord readRecord(const QSqlQuery& q) {
    ScheduleRecord r;
    r.ID = q.value(0).toInt();
    r.PatID = q.value(1).toInt();
    // A NULL SurID stays an empty optional rather than 0, which marks a wizard row.
    if (!q.value(2).isNull())
        r.SurID = q.value(2).toInt();
    r.Supplement = q.value(3).toString();
    r.VitInfo = q.value(4).toString();
    r.BotCount = q.value(5).toInt();
    r.Numperday = q.value(6).toInt();
    r.Timesperday = q.value(7).toInt();
    r.Instructions = q.value(8).toString();
    r.expdate = refillDate(q.value(9));
    r.Tabsheet = q.value(10).toString();
    // The eight times of day sit in columns 11 to 18, in the same order as this array.
    QString* times[] = {&r.UA, &r.BF, &r.TenAM, &r.Lunch, &r.ThreePM, &r.Supper, &r.SevenPM, &r.BS};
    for (int i = 0; i < 8; ++i)
        *times[i] = q.value(11 + i).toString();
    return r;
}

} // namespace

namespace ScheduleStore {

QList<int> Store(Database& db, const QList<ScheduleRecord>& rows) {
    QList<int> ids;
    db.immediateTransaction([&] {
        // Cleared at the start of the body so ids hold only what the last run of the body
        // inserted.
        ids.clear();
        // Each patient is looked up once per batch, and later rows of the same patient skip the
        // count query.
        QSet<int> checked;
        for (const ScheduleRecord& r : rows) {
            if (!checked.contains(r.PatID)) {
                // A patient id with no ptdata row throws PatientGone out of the body before that
                // row is inserted.
                if (db.scalar(QStringLiteral("SELECT count(*) FROM ptdata WHERE ptsysid = ?"), {r.PatID}).toInt() == 0)
                    throw PatientGone();
                checked.insert(r.PatID);
            }
            const QSqlQuery q = db.exec(
                QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement, VitInfo, BotCount, Numperday, "
                               "Timesperday, Instructions, expdate, Tabsheet, UA, BF, TenAM, Lunch, ThreePM, Supper, "
                               "SevenPM, BS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.PatID, r.SurID ? QVariant(*r.SurID) : QVariant(), r.Supplement, r.VitInfo, r.BotCount, r.Numperday,
                 r.Timesperday, r.Instructions, DateText::toDb(r.expdate), r.Tabsheet, r.UA, r.BF, r.TenAM, r.Lunch,
                 r.ThreePM, r.Supper, r.SevenPM, r.BS});
            // Each new id is appended as its row goes in, so ids follow the order of rows.
            ids.append(int(db.lastInsertId(q)));
        }
    });
    return ids;
}

QList<ScheduleRecord> ForSurvey(Database& db, int surveyId) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT %1 FROM SupSch WHERE SupSch.SurID = ? ORDER BY SupSch.ID").arg(kColumns), {surveyId});
    QList<ScheduleRecord> rows;
    while (q.next())
        rows.append(readRecord(q));
    return rows;
}

QList<ScheduleRecord> ForSurvey(Database& db, int surveyId, int limit) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT %1 FROM SupSch WHERE SupSch.SurID = ? ORDER BY SupSch.ID LIMIT ?").arg(kColumns),
                {surveyId, std::max(0, limit)});
    QList<ScheduleRecord> rows;
    while (q.next())
        rows.append(readRecord(q));
    return rows;
}

// With from and to on the same day, the query takes expdate from that day's midnight up to, not
// including, the next midnight, so every time on that day is kept. Ties on the refill date fall
// back to id order.
QList<ScheduleBrowseRow> ForPatient(Database& db, int patientId, const QDate& from, const QDate& to) {
    // The last day counts whole: up to, not including, the next midnight.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1, Survey.Surv_Dat FROM SupSch LEFT JOIN Survey "
                                         "ON Survey.Sur_ID = SupSch.SurID WHERE SupSch.PatID = ? "
                                         "AND SupSch.expdate >= ? AND SupSch.expdate < ? "
                                         "ORDER BY SupSch.expdate, SupSch.ID")
                              .arg(kColumns),
                          {patientId, DateText::toDb(from), DateText::toDb(to.addDays(1))});
    QList<ScheduleBrowseRow> rows;
    while (q.next()) {
        ScheduleBrowseRow row;
        row.record = readRecord(q);
        // The survey date is the column right after the kColumnCount record columns. A row with no
        // matching survey gets an empty value from the LEFT JOIN and keeps surveyDate invalid.
        const QString surveyDate = q.value(kColumnCount).toString();
        if (!surveyDate.isEmpty())
            row.surveyDate = DateText::fromDb(surveyDate);
        rows.append(row);
    }
    return rows;
}

} // namespace ScheduleStore
