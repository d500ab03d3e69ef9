/*
 * Helpers that insert patient, survey and supplement-schedule rows directly into the test database
 * and count rows with a scalar query. addPatient and addSurvey return the new row's ID, which
 * addSurvey and addSchedule take as their link arguments.
 */
#pragma once

#include "data/DateText.h"
#include "support/TestEnv.h"

#include <QSqlQuery>

// Rows for the patient tests, written straight into the test database.
namespace PatientFixture {

inline int addPatient(TestEnv& env, const QString& name, const QString& phone = QStringLiteral("(555) 010-1000"),
                      int sex = 2, int age = 2, int vegetarian = 0) {
    const QSqlQuery q = env.db.exec(
        QStringLiteral("INSERT INTO ptdata (ptname, ptphone, ptSex, ptAgeRef, ptVegetarian) VALUES (?, ?, ?, ?, ?)"),
        {name, phone, sex, age, vegetarian});
    return static_cast<int>(env.db.lastInsertId(q));
}

// The time is stored through DateText::toDb, so it is kept in the same text form the program
// writes for Surv_Dat.
inline int addSurvey(TestEnv& env, int patientId, int forReview = 0, const QString& answers = QString(224, u'-'),
                     const QDateTime& when = QDateTime(QDate(2026, 6, 1), QTime(9, 0))) {
    const QSqlQuery q =
        env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Dat, Surv_Ans, ForReview) VALUES (?, ?, ?, ?)"),
                    {patientId, DateText::toDb(when), answers, forReview});
    return static_cast<int>(env.db.lastInsertId(q));
}

// No ID is returned; the row is tied to the IDs that addPatient and addSurvey gave back.
inline void addSchedule(TestEnv& env, int patientId, int surveyId, const QString& supplement) {
    env.db.exec(QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement) VALUES (?, ?, ?)"),
                {patientId, surveyId, supplement});
}

// The first column of the first value is read as an int; toInt gives 0 for a value that does not
// convert to a number.
inline int count(TestEnv& env, const QString& sql, const QVariantList& values = {}) {
    return env.db.scalar(sql, values).toInt();
}

} // namespace PatientFixture
