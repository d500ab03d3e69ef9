#pragma once

#include "supplements/frmSupScheduler2.h"
#include "survey/frmSurvey.h"
#include "survey/frmTabletSession.h"

#include <QObject>
#include <QPointer>

class PatientScreens;
class TabletServer;
class QWidget;
struct Session;

// The main window's ways into the survey: a new survey through the patient screens, a stored
// one through the review choice, the patient browser and the survey list. One survey window
// at a time: asking again brings the open one to the front, so nothing resets the survey
// state under it.
class SurveyScreens : public QObject {
    Q_OBJECT
public:
    SurveyScreens(Session& s, PatientScreens& patients, QWidget* owner);

    // " Add New Survey"
    void NewSurvey();
    // " Review Survey": completed or saved for review.
    void ModifySurvey();

    frmSurvey* surveyWindow() const { return m_window; }
    // Closes the survey window and the scheduler, each asking first; false when the user
    // kept one open.
    bool closeWindows();
    frmSupScheduler2* schedulerWindow() const { return m_scheduler; }
    // "Survey on a Tablet" on the open survey window; the page is started on first use.
    void startTabletSession();
    TabletServer* tabletServer() const { return m_tabletServer; }
    frmTabletSession* tabletWindow() const { return m_tabletWindow; }

signals:
    // "Print Report" on the scheduler: the patient report of the survey's schedule.
    void scheduleReportRequested();
    // "Save for Clinician Review": the survey is scored; the clinician's report comes next,
    // and the survey window closes once this returns.
    void reviewReportRequested();

private:
    bool raiseOpenSurvey();
    void openNewSurvey(const QString& headerText);
    void chooseStoredSurvey();
    void openReviewSurvey();
    // A patient chosen to look at a stored survey may have an unsaved new one: offered first.
    bool resumeDraftInstead();
    // A profile older than the preference's months is confirmed, or brought up to date, first.
    void confirmSafetyProfile();
    frmSurvey* openSurvey(const QString& headerText);
    // "View Schedule": the results screen for a survey just scored, the scheduler for a stored one.
    void viewSchedule();
    // The scheduler: the chosen supplements of a new survey, or a stored survey's schedule.
    void openScheduler(bool viewOnly);
    // "Look up protocol": the protocol finder for complaint line complaintIndex.
    void lookUpProtocol(int complaintIndex, const QString& text);
    // Saved for review: scored for the clinician's report.
    void scoreForReview();
    // Empties the work tables and scores the survey on screen; findDupes for the results screen.
    void scoreSurvey(bool findDupes);

    // The survey window's patient, taken when it opens. Other screens (editing, printing, the
    // wizard) choose patients of their own while it is open; whatever follows from this survey
    // (results, schedule, protocols, reports) is for its own patient.
    struct SurveyPatient {
        int id = 0;
        QString name;
        int sex = 0;
        int vegetarian = 0;
    };
    void restoreSurveyPatient();

    Session& m_session;
    PatientScreens& m_patients;
    SurveyPatient m_patient;
    QWidget* m_owner;
    QPointer<frmSurvey> m_window;
    QPointer<frmSupScheduler2> m_scheduler;
    TabletServer* m_tabletServer = nullptr;
    QPointer<frmTabletSession> m_tabletWindow;
};
