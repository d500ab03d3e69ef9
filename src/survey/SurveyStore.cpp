/*
 * Reads and writes Survey rows for the survey screen. SaveSurvey either inserts a new row or
 * updates the opened one. Both writes run in an immediate transaction that first checks the
 * patient row still exists, so a deleted patient gives PatientGone and no write. kSurveyOfPatient
 * joins each survey to its patient, so a survey whose patient is gone is not found. The protocol
 * texts are written with the row, or one at a time through SaveComplaintProtocol. Clean_Tables
 * empties work tables under ErrorTrap::guard.
 */
#include "survey/SurveyStore.h"

#include "core/ErrorTrap.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "survey/SurveyState.h"

#include <QStringList>

namespace {

// An inner join, so no row comes back when the patient row is gone.
const QString kSurveyOfPatient = QStringLiteral(
    "SELECT ptdata.ptsysid, ptdata.ptname, ptdata.ptSex, ptdata.ptAgeRef, Survey.Sur_ID, Survey.Surv_Dat, "
    "Survey.Surv_Ans, Survey.qmaj1, Survey.qmaj2, Survey.qmaj3, Survey.qmaj4, Survey.qmaj5, Survey.ForReview "
    "FROM Survey INNER JOIN ptdata ON Survey.PT_ID = ptdata.ptsysid WHERE Survey.Sur_ID = ?");

// Empty text is stored as NULL, so an untyped line reads back as null.
QVariant nullIfEmpty(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void insertSurvey(Database& db, const QDateTime& now, int patientId, SurveyState& s, bool forReview) {
    const SurveyAnswers& survey = s.SurveyAnswers;
    QString columns = QStringLiteral(
        "PT_ID, Surv_Dat, Surv_Ans, qmaj1, qmaj2, qmaj3, qmaj4, qmaj5, qprot1, qprot2, qprot3, qprot4, qprot5");
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    // The values follow the column order: PT_ID, date, answers, qmaj1 to qmaj5, qprot1 to qprot5,
    // which is 13 values for 13 marks.
    QVariantList values{patientId, DateText::toDb(now), AnswerString(survey)};
    for (int line = 0; line < SurveyAnswers::ComplaintCount; ++line)
        values << nullIfEmpty(survey.complaint(line));
    // Only the first five of the six protocol slots are written.
    for (int line = 0; line < SurveyAnswers::ComplaintCount; ++line)
        values << nullIfEmpty(s.ComplaintProtocols[size_t(line)]);
    // A completed survey leaves ForReview to the column's default, 0.
    if (forReview) {
        columns += QStringLiteral(", ForReview");
        // ForReview 1 is written into the SQL text itself, so no value is added to match it.
        marks += QStringLiteral(", 1");
    }
    int id = 0;
    db.immediateTransaction([&] {
        // The patient check and the insert share one transaction, so a delete elsewhere cannot
        // fall between them.
        if (!db.firstRow(QStringLiteral("SELECT ptsysid FROM ptdata WHERE ptsysid = ?"), {patientId}))
            throw PatientGone();
        QSqlQuery q = db.exec(QStringLiteral("INSERT INTO Survey (%1) VALUES (%2)").arg(columns, marks), values);
        id = int(db.lastInsertId(q));
    });
    // Set only once the transaction has returned; when it throws, CurrentSurveyId keeps its old
    // value.
    s.CurrentSurveyId = id;
}

void rewriteSurvey(Database& db, const SurveyState& s, int patientId) {
    const SurveyAnswers& survey = s.SurveyAnswers;
    // ForReview is always cleared: rewriting an opened survey marks it completed.
    QString assignments = QStringLiteral("Surv_Ans = ?, ForReview = 0");
    QVariantList values{AnswerString(survey)};
    // Empty lines are not written, so they keep what the row holds.
    for (int line = 0; line < SurveyAnswers::ComplaintCount; ++line) {
        if (survey.complaint(line).isEmpty())
            continue;
        assignments += QStringLiteral(", qmaj%1 = ?").arg(line + 1);
        values << survey.complaint(line);
    }
    for (int line = 0; line < SurveyAnswers::ComplaintCount; ++line) {
        if (s.ComplaintProtocols[size_t(line)].isEmpty())
            continue;
        assignments += QStringLiteral(", qprot%1 = ?").arg(line + 1);
        values << s.ComplaintProtocols[size_t(line)];
    }
    // The id goes last to fill the WHERE's mark, after every assignment's value.
    values << s.CurrentSurveyId;
    // Reads, then writes: the write lock is taken first, so another workstation's lock
    // gives the busy wait instead of failing between the two.
    db.immediateTransaction([&] {
        // The joined query fails both when the survey is gone and when its patient is gone; the
        // patient lookup tells the two apart.
        if (!db.firstRow(kSurveyOfPatient, {s.CurrentSurveyId})) {
            // Deleting a patient takes the surveys along: say which of the two is gone.
            if (!db.firstRow(QStringLiteral("SELECT ptsysid FROM ptdata WHERE ptsysid = ?"), {patientId}))
                throw PatientGone();
            throw noCurrentRecord();
        }
        db.exec(QStringLiteral("UPDATE Survey SET %1 WHERE Sur_ID = ?").arg(assignments), values);
    });
}

} // namespace

void SaveSurvey(Database& db, const QDateTime& now, int patientId, SurveyState& s, bool existing, bool forReview) {
    // forReview comes first: even an opened survey is saved as a new row. An opened survey that
    // was not changed writes nothing.
    if (forReview) {
        insertSurvey(db, now, patientId, s, true);
    } else if (existing) {
        if (s.SurveyChanged)
            rewriteSurvey(db, s, patientId);
    } else {
        insertSurvey(db, now, patientId, s, false);
    }
}

SurveyAnswers LoadSurvey(Database& db, int surveyId) {
    const QSqlRecord row = db.requireRow(kSurveyOfPatient, {surveyId});
    // fromAnswerString makes missing or unreadable answers blank, and a null complaint reads as
    // empty text.
    SurveyAnswers survey = SurveyAnswers::fromAnswerString(row.value(QStringLiteral("Surv_Ans")).toString());
    for (int line = 0; line < SurveyAnswers::ComplaintCount; ++line)
        survey.setComplaint(line, row.value(QStringLiteral("qmaj%1").arg(line + 1)).toString());
    return survey;
}

void SaveComplaintProtocol(Database& db, int surveyId, int line, const QString& supplements) {
    // Lines outside 0..4 are ignored without an error.
    if (line < 0 || line >= SurveyAnswers::ComplaintCount)
        return;
    db.exec(QStringLiteral("UPDATE Survey SET qprot%1 = ? WHERE Sur_ID = ?").arg(line + 1),
            {nullIfEmpty(supplements), surveyId});
}

ComplaintProtocolTexts LoadComplaintProtocols(Database& db, int surveyId) {
    // Value-initialised, so every slot is empty unless a row is found, and the sixth slot always
    // stays empty.
    ComplaintProtocolTexts out{};
    const std::optional<QSqlRecord> row = db.firstRow(
        QStringLiteral("SELECT qprot1, qprot2, qprot3, qprot4, qprot5 FROM Survey WHERE Sur_ID = ?"), {surveyId});
    if (!row)
        return out;
    for (int line = 0; line < SurveyAnswers::ComplaintCount; ++line)
        out[size_t(line)] = row->value(line).toString();
    return out;
}

void Clean_Tables(Services& s, Database& db, bool groups, bool grouptmp, bool surveytmp, bool comptotals) {
    // Each table is emptied only when its flag is set. A failing DELETE stops the ones after it,
    // and guard handles the error.
    ErrorTrap::guard(s, QString(), QStringLiteral("Clean_Tables"), [&] {
        if (groups)
            db.exec(QStringLiteral("DELETE FROM Groups"));
        if (grouptmp)
            db.exec(QStringLiteral("DELETE FROM _grouptmp"));
        if (surveytmp)
            db.exec(QStringLiteral("DELETE FROM _surveytmp"));
        if (comptotals)
            db.exec(QStringLiteral("DELETE FROM _CompTotals"));
    });
}
