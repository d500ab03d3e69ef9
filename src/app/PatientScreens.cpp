/*
 * Opens the patient browser and enrolment screens for the main window and turns the choices they
 * report into this object's signals. Each method sets the session fields a screen needs before
 * building it from context(). follow connects a screen's choice signals to takeReviewSurvey and
 * handOff, and handOff maps the PatientNext it is given onto a single signal. Non-modal screens
 * delete themselves on close and are returned to the caller. Modal ones live on the stack and pass
 * back their result through a local optional.
 */
#include "app/PatientScreens.h"

#include "app/Session.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "patients/PatientContext.h"
#include "patients/frmbrowse.h"
#include "patients/frmptenroll.h"
#include "survey/SurveyStore.h"

PatientScreens::PatientScreens(Session& s, QWidget* owner) : QObject(owner), m_session(s), m_owner(owner) {}

// Built from the session's current CallerMode and SurveyViewOnly, so the methods set those fields
// before calling this.
PatientContext PatientScreens::context() const {
    Session& s = m_session;
    return PatientContext{s, s.db, s, s.CallerMode, s.SurveyViewOnly};
}

// A screen that is neither a browser nor an enrolment screen gets no connections. Only the browser
// reports a survey to review.
void PatientScreens::follow(QDialog* screen) {
    if (auto* browse = qobject_cast<frmbrowse*>(screen)) {
        connect(browse, &frmbrowse::reviewSurveyChosen, this, &PatientScreens::takeReviewSurvey);
        connect(browse, &frmbrowse::patientChosen, this, &PatientScreens::handOff);
    } else if (auto* enroll = qobject_cast<frmptenroll*>(screen)) {
        connect(enroll, &frmptenroll::patientChosen, this, &PatientScreens::handOff);
    }
}

// The question comes before any state changes. Both answers reset the survey state, set CallerMode
// to Survey and clear SurveyViewOnly; EditingPatient is cleared only on the enrolment path.
QDialog* PatientScreens::NewSurvey() {
    Session& s = m_session;
    const bool newPatient =
        s.messages.askYesNo(QStringLiteral("Is this a new patient?"), ErrorTrap::ProductTitle, MsgIcon::Question);
    s.CallerMode = CallerModes::Survey;
    s.ResetSurveyState();
    s.SurveyViewOnly = false;
    QDialog* screen = nullptr;
    if (newPatient) {
        s.EditingPatient = false;
        screen = new frmptenroll(context(), m_owner);
    } else {
        screen = new frmbrowse(context(), frmbrowse::Mode::Choose, m_owner);
    }
    follow(screen);
    // The screen deletes itself on close, so the returned pointer is only good while it is open.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    return screen;
}

QDialog* PatientScreens::OpenBrowser() {
    auto* screen = new frmbrowse(context(), frmbrowse::Mode::Choose, m_owner);
    follow(screen);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    return screen;
}

// A null `over` falls back to the owner. The lambda writes to the local optional by reference,
// which holds because exec blocks until the dialog ends. If no patient is chosen, the optional
// stays empty.
std::optional<PatientRecord> PatientScreens::ChoosePatient(const QString& callerMode, QWidget* over) {
    m_session.CallerMode = callerMode;
    frmbrowse browse(context(), frmbrowse::Mode::Choose, over ? over : m_owner);
    std::optional<PatientRecord> chosen;
    connect(&browse, &frmbrowse::patientChosen, this, [&chosen](const PatientRecord& patient) { chosen = patient; });
    browse.exec();
    return chosen;
}

std::optional<PatientRecord> PatientScreens::EnrolPatient(const QString& callerMode, QWidget* over) {
    m_session.CallerMode = callerMode;
    m_session.EditingPatient = false;
    frmptenroll enrol(context(), over ? over : m_owner);
    std::optional<PatientRecord> saved;
    connect(&enrol, &frmptenroll::patientChosen, this, [&saved](const PatientRecord& patient) { saved = patient; });
    enrol.exec();
    return saved;
}

// Unlike ChoosePatient, nothing is returned; a choice made here goes through follow to handOff and
// its signals.
void PatientScreens::EditPatient() {
    m_session.CallerMode = CallerModes::EditPatient;
    frmbrowse browse(context(), frmbrowse::Mode::Choose, m_owner);
    follow(&browse);
    browse.exec();
}

// The screen is not passed to follow, so a choice made here raises no signal from this object.
void PatientScreens::DeletePatient() {
    frmbrowse browse(context(), frmbrowse::Mode::Delete, m_owner);
    browse.exec();
}

// Marks the survey as view-only and changed, copies in its answers, and reloads its complaint
// protocols from the database by the same survey id.
void PatientScreens::takeReviewSurvey(const PatientRecord& patient, const SurveyAnswers& survey) {
    Session& s = m_session;
    s.CurrentSurveyId = patient.surId;
    s.SurveyViewOnly = true;
    s.SurveyChanged = true;
    s.SurveyAnswers = survey;
    s.ComplaintProtocols = LoadComplaintProtocols(s.db, patient.surId);
}

// The patient argument is unused. Only next.next picks the signal, and for StartSurvey
// next.onTablet picks between the tablet signal and the plain one.
void PatientScreens::handOff(const PatientRecord&, const PatientHandoff& next) {
    switch (next.next) {
    case PatientNext::StartSurvey:
        if (next.onTablet)
            emit startTabletSurvey(next.text);
        else
            emit startSurvey(next.text);
        break;
    case PatientNext::ChooseStoredSurvey:
        emit chooseStoredSurvey(next.text);
        break;
    case PatientNext::ReviewSurvey:
        emit reviewSurvey();
        break;
    case PatientNext::WizardTitle:
        emit wizardTitle(next.text);
        break;
    case PatientNext::PatientBox:
        emit patientBox(next.text);
        break;
    case PatientNext::EditPatient: // the browser opened the enrolment screen itself
    case PatientNext::Nothing:
        break;
    }
}
