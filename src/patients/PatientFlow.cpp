/*
 * Maps where a patient screen was opened from to what its opener does next, returned as a
 * PatientHandoff holding a next step and its text. afterBrowse serves the patient browser and
 * afterEnrolment serves the enrolment screen. Both compare the caller mode against CallerModes
 * constants and fall back to Nothing for any other mode.
 */
#include "patients/PatientFlow.h"

#include "core/CallerModes.h"

namespace PatientFlow {

PatientHandoff afterBrowse(const QString& callerMode, bool reviewList, bool surveyViewOnly,
                           const PatientRecord& patient, const QDate& today) {
    // A review list takes precedence over every caller mode.
    if (reviewList)
        return {PatientNext::ReviewSurvey, {}};
    if (callerMode == CallerModes::Survey) {
        // View-only gets a caption without the date, whereas a new survey gets the dated header.
        if (surveyViewOnly)
            return {PatientNext::ChooseStoredSurvey, QStringLiteral("Survey for ") + patient.ptname};
        return {PatientNext::StartSurvey, Patients::SurveyHeaderFor(patient.ptname, today)};
    }
    if (callerMode == CallerModes::EditPatient)
        return {PatientNext::EditPatient, {}};
    if (callerMode == CallerModes::Supwiz)
        return {PatientNext::WizardTitle, QStringLiteral("Scheduling for ") + patient.ptname};
    if (callerMode == CallerModes::SchBrowse || callerMode == CallerModes::CompSurv)
        return {PatientNext::PatientBox, patient.ptname};
    return {};
}

PatientHandoff afterEnrolment(const QString& callerMode, const PatientRecord& patient, const QDate& today) {
    if (callerMode == CallerModes::Survey)
        return {PatientNext::StartSurvey, Patients::SurveyHeaderFor(patient.ptname, today)};
    // Unlike afterBrowse, the wizard title here ends with a full stop, and the EditPatient and
    // patient-box modes lead to Nothing.
    if (callerMode == CallerModes::Supwiz)
        return {PatientNext::WizardTitle, QStringLiteral("Scheduling for ") + patient.ptname + QStringLiteral(".")};
    return {};
}

} // namespace PatientFlow
