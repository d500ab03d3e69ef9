/*
 * Opens the patient screens for the main window's patient commands, setting the session's caller
 * mode first where a command needs one. NewSurvey opens its screen non-modal and self-deleting,
 * passing on the handover. EditPatient and DeletePatient run the browser modally on the stack with
 * an empty handover.
 */
#include "patients/PatientScreens.h"

#include "app/ErrorTrap.h"
#include "app/Messages.h"
#include "app/Session.h"
#include "patients/frmbrowse.h"
#include "patients/frmptenroll.h"
#include "survey/SurveyStore.h"

namespace PatientScreens {

void NewSurvey(Session& s, QWidget* owner, const PatientHandover& handover) {
    // The question is asked before any session state is changed.
    const bool newPatient =
        s.messages.askYesNo(QStringLiteral("Is this a new patient?"), ErrorTrap::ProductTitle, MsgIcon::Question);
    s.CallerMode = CallerModes::Survey;
    // The survey state is reset before either screen is built, so neither screen sees answers from
    // an earlier survey.
    ResetSurveyState(s);
    s.SurveyViewOnly = false;
    QDialog* screen = nullptr;
    if (newPatient) {
        s.EditingPatient = false;
        screen = new frmptenroll(s, handover, owner);
    } else {
        screen = new frmbrowse(s, frmbrowse::Mode::Choose, handover, owner);
    }
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
}

void EditPatient(Session& s, QWidget* owner) {
    s.CallerMode = CallerModes::EditPatient;
    frmbrowse browse(s, frmbrowse::Mode::Choose, PatientHandover{}, owner);
    browse.exec();
}

void DeletePatient(Session& s, QWidget* owner) {
    // CallerMode is not set here, so the browser sees whatever value the last command left.
    frmbrowse browse(s, frmbrowse::Mode::Delete, PatientHandover{}, owner);
    browse.exec();
}

} // namespace PatientScreens
