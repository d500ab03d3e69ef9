#pragma once

#include "patients/PatientHandover.h"

class QWidget;
struct Session;

// The main window's ways into the patient screens.
namespace PatientScreens {

// "Add New Survey": asks whether the patient is new, then opens the enrolment screen or
// the patient browser, not modal, with CallerMode "Survey" and the survey state reset.
// handover opens the survey screen for the chosen patient.
void NewSurvey(Session& s, QWidget* owner, const PatientHandover& handover);
// "Edit Patient": the browser, modal, in "Edit_Patient" mode; OK opens the enrolment screen.
void EditPatient(Session& s, QWidget* owner);
// "Delete Patient": the browser, modal, in delete mode; CallerMode is left as it was.
void DeletePatient(Session& s, QWidget* owner);

} // namespace PatientScreens
