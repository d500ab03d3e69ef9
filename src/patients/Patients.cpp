/*
 * Reads and writes ptdata rows through Database::exec with bound parameters. Every list query
 * selects the seven columns of kColumns, which recordFrom reads by position, and sorts by name and
 * then ptsysid. Name searches match against ptnamefold, or against casefold(ptname) where that is
 * null, which is why adding and updating also store the folded name. The file also formats the
 * survey header and the sex and age-group codes.
 */
#include "patients/Patients.h"

#include "core/AppError.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/SearchText.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// recordFrom reads these columns by index 0 to 6, and ReviewList reads its survey columns at 7 and
// 8, so inserting a column here shifts them all.
const QString kColumns =
    QStringLiteral("ptdata.ptsysid, ptdata.ptid, ptdata.ptname, ptdata.ptphone, ptdata.ptSex, ptdata.ptAgeRef, "
                   "ptdata.ptVegetarian");

PatientRecord recordFrom(const QSqlQuery& q) {
    PatientRecord p;
    p.ptsysid = q.value(0).toInt();
    p.ptid = q.value(1).toString();
    p.ptname = q.value(2).toString();
    p.ptphone = q.value(3).toString();
    p.ptSex = q.value(4).toInt();
    p.ptAgeRef = q.value(5).toInt();
    p.ptVegetarian = q.value(6).toInt();
    return p;
}

// where is spliced into the SQL text as given, ahead of the fixed ORDER BY; values bind to its ?
// placeholders.
PatientList patients(Database& db, const QString& where, const QVariantList& values) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT %1 FROM ptdata %2 ORDER BY ptdata.ptname, ptdata.ptsysid").arg(kColumns, where), values);
    PatientList out;
    while (q.next())
        out << recordFrom(q);
    return out;
}

// A pattern SQLite finds too complex matches nothing.
PatientList nameSearch(Database& db, const QString& pattern) {
    // Only the too-complex error is swallowed, giving an empty list; any other AppError is
    // rethrown.
    try {
        return patients(db,
                        QStringLiteral("WHERE coalesce(ptdata.ptnamefold, casefold(ptdata.ptname)) LIKE ? ESCAPE '\\'"),
                        {pattern});
    } catch (const AppError& e) {
        if (SearchText::tooComplex(e))
            return {};
        throw;
    }
}

// The order matches the first five placeholders of both the INSERT and the UPDATE. Each caller
// appends the folded name, and UpdatePatient also appends ptsysid for its WHERE.
QVariantList fieldsOf(const PatientRecord& p) {
    return {p.ptname, p.ptphone, p.ptSex, p.ptAgeRef, p.ptVegetarian};
}

} // namespace

namespace Patients {

int AddPatient(Database& db, const PatientRecord& patient) {
    const QSqlQuery q = db.exec(QStringLiteral("INSERT INTO ptdata (ptname, ptphone, ptSex, ptAgeRef, ptVegetarian, "
                                               "ptnamefold) VALUES (?, ?, ?, ?, ?, ?)"),
                                fieldsOf(patient) << SearchText::folded(patient.ptname));
    // The id is taken from the query that did the insert.
    return static_cast<int>(db.lastInsertId(q));
}

void UpdatePatient(Database& db, const PatientRecord& patient) {
    QVariantList values = fieldsOf(patient);
    values << SearchText::folded(patient.ptname) << patient.ptsysid;
    const QSqlQuery q = db.exec(QStringLiteral("UPDATE ptdata SET ptname = ?, ptphone = ?, ptSex = ?, ptAgeRef = ?, "
                                               "ptVegetarian = ?, ptnamefold = ? WHERE ptsysid = ?"),
                                values);
    // Zero affected rows means no row has that ptsysid, and the error from noCurrentRecord is
    // thrown.
    if (q.numRowsAffected() < 1)
        throw noCurrentRecord();
}

void DeletePatient(Database& db, int ptsysid) {
    // Deleting an id that is not there raises nothing here.
    db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = ?"), {ptsysid});
}

PatientList AllPatients(Database& db) {
    return patients(db, QString(), {});
}

PatientList LikeSearch(Database& db, const QString& text) {
    // SearchText prepares the text, and % is added on both sides, so "son" matches a name
    // containing it anywhere.
    return nameSearch(db, QLatin1Char('%') + SearchText::foldedPattern(text) + QLatin1Char('%'));
}

PatientList LastNameSearch(Database& db, const QString& text) {
    // With only a leading %, the pattern must match at the end of the name: "son" finds "Ann
    // Jackson" but not "Sonia Lee".
    return nameSearch(db, QLatin1Char('%') + SearchText::foldedPattern(text));
}

PatientList ReviewList(Database& db) {
    // Returns one row per survey with ForReview = 1, so a patient with two such surveys appears
    // twice, each row with its own surId and date.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1, Survey.Sur_ID, Survey.Surv_Dat FROM ptdata "
                                         "INNER JOIN Survey ON ptdata.ptsysid = Survey.PT_ID "
                                         "WHERE Survey.ForReview = 1 ORDER BY ptdata.ptname, Survey.Surv_Dat")
                              .arg(kColumns));
    PatientList out;
    while (q.next()) {
        PatientRecord p = recordFrom(q);
        p.surId = q.value(7).toInt();
        p.survDat = DateText::fromDb(q.value(8).toString());
        out << p;
    }
    return out;
}

QString SurveyHeaderFor(const QString& name, const QDate& today) {
    // The date follows the short format of the default QLocale at call time.
    return QStringLiteral("Survey for ") + name + QStringLiteral(" - ") +
           QLocale().toString(today, QLocale::ShortFormat);
}

QString SexText(int ptSex) {
    // Any code other than 1 or 2 gives an empty string; AgeText below does the same for anything
    // outside 1 to 3.
    switch (ptSex) {
    case 1:
        return QStringLiteral("Male");
    case 2:
        return QStringLiteral("Female");
    default:
        return {};
    }
}

QString AgeText(int ptAgeRef) {
    switch (ptAgeRef) {
    case 1:
        return QStringLiteral("Child");
    case 2:
        return QStringLiteral("General");
    case 3:
        return QStringLiteral("Senior");
    default:
        return {};
    }
}

} // namespace Patients
