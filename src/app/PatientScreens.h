#pragma once

#include "patients/PatientFlow.h"
#include "survey/SurveyAnswers.h"

#include <QObject>
#include <optional>

class QDialog;
class QWidget;
struct Session;
struct PatientContext;

// The main window's ways into the patient screens. It opens them with the session's
// CallerMode, and when a patient is chosen carries out what follows (PatientFlow), telling
// the screens that own the next step through its signals.
class PatientScreens : public QObject {
    Q_OBJECT
public:
    PatientScreens(Session& s, QWidget* owner);

    // "Add New Survey": asks whether the patient is new, then opens the enrolment screen or
    // the patient browser, not modal, with CallerMode "Survey" and the survey state reset.
    QDialog* NewSurvey();
    // The browser, not modal, in the session's CallerMode (choosing a survey's patient).
    QDialog* OpenBrowser();
    // "Edit Patient": the browser, modal, in "Edit_Patient" mode; OK opens the enrolment screen.
    void EditPatient();
    // "Delete Patient": the browser, modal, in delete mode; CallerMode is left as it was.
    void DeletePatient();

    // The browser, modal over `over`, in callerMode: the patient chosen (now the current
    // patient), or nothing when the user cancelled.
    std::optional<PatientRecord> ChoosePatient(const QString& callerMode, QWidget* over);
    // The enrolment screen for a new patient, modal over `over`, in callerMode: the patient
    // saved (now the current patient), or nothing when the user cancelled.
    std::optional<PatientRecord> EnrolPatient(const QString& callerMode, QWidget* over);

    // The context a patient screen opened now is handed.
    PatientContext context() const;
    // Connects a patient screen's choice to this object.
    void follow(QDialog* screen);

signals:
    void startSurvey(const QString& headerText);
    // The same, answered by the patient on a tablet.
    void startTabletSurvey(const QString& headerText);
    void chooseStoredSurvey(const QString& caption);
    // CurrentSurveyId, SurveyViewOnly and SurveyAnswers describe the survey to complete.
    void reviewSurvey();
    void wizardTitle(const QString& title);
    void patientBox(const QString& name);

private:
    void handOff(const PatientRecord& patient, const PatientHandoff& next);
    void takeReviewSurvey(const PatientRecord& patient, const SurveyAnswers& survey);

    Session& m_session;
    QWidget* m_owner;
};
