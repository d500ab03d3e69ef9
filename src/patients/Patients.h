#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// One ptdata row as the patient screens show and edit it. In the review list a row also
// carries the survey waiting for review.
struct PatientRecord {
    int ptsysid = 0;
    QString ptid;
    QString ptname;
    QString ptphone;
    int ptSex = 2;        // 1 male, 2 female
    int ptAgeRef = 2;     // 1 child, 2 general, 3 senior
    int ptVegetarian = 0; // 1 vegetarian
    int surId = 0;        // review list only
    QDateTime survDat;    // review list only

    friend bool operator==(const PatientRecord&, const PatientRecord&) = default;
};

using PatientList = QList<PatientRecord>;

namespace Patients {

// Adds the patient and returns the id the store gave this very row.
int AddPatient(Database& db, const PatientRecord& patient);
// Rewrites name, phone, sex, age group and diet of patient.ptsysid; a patient that is gone
// (deleted at another workstation) is error 3021.
void UpdatePatient(Database& db, const PatientRecord& patient);
// Deletes the patient; the store removes the patient's surveys and schedule rows with it.
void DeletePatient(Database& db, int ptsysid);

// Every patient, by name.
PatientList AllPatients(Database& db);
// Names that contain text anywhere; % and _ match themselves. Letter case does not matter.
PatientList LikeSearch(Database& db, const QString& text);
// Names that end with text (names are entered first name first). Letter case does not matter.
PatientList LastNameSearch(Database& db, const QString& text);
// One row per survey saved for review, with its patient.
PatientList ReviewList(Database& db);

// "Survey for <name> - <date>" with the date in the short format of the user's locale.
QString SurveyHeaderFor(const QString& name, const QDate& today);

// "Male", "Female"; "Child", "General", "Senior"; empty for any other code.
QString SexText(int ptSex);
QString AgeText(int ptAgeRef);

} // namespace Patients
