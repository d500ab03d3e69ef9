#pragma once

#include "patients/Patients.h"

#include <QDate>
#include <QMetaType>
#include <QString>

// What the opener of a patient screen does once a patient is chosen or saved.
enum class PatientNext {
    Nothing,
    StartSurvey,        // a new survey for the patient; text: the survey header
    ChooseStoredSurvey, // pick one of the patient's stored surveys to view; text: the caption
    ReviewSurvey,       // the chosen survey waiting for review is loaded; show it for completion
    EditPatient,        // the enrolment screen edits the patient (the browser opens it itself)
    WizardTitle,        // the supplement wizard's title
    PatientBox,         // the opener's patient box
};

struct PatientHandoff {
    PatientNext next = PatientNext::Nothing;
    QString text;
    // A new survey the patient answers on a tablet ("Survey on a Tablet").
    bool onTablet = false;

    friend bool operator==(const PatientHandoff&, const PatientHandoff&) = default;
};
Q_DECLARE_METATYPE(PatientHandoff)

namespace PatientFlow {

// After the browser's OK: by CallerMode, whether the browser lists surveys for review,
// and (for "Survey") whether the survey is only to be viewed.
PatientHandoff afterBrowse(const QString& callerMode, bool reviewList, bool surveyViewOnly,
                           const PatientRecord& patient, const QDate& today);
// After the enrolment screen saved the patient.
PatientHandoff afterEnrolment(const QString& callerMode, const PatientRecord& patient, const QDate& today);

} // namespace PatientFlow
