/*
 * Drives the survey windows for the patient screens: it opens new, stored, resumed and review
 * surveys, scores them, and hangs the results, scheduler, protocol finder and tablet session off
 * the single open survey window. Signals from the patient screens start the work; the survey
 * window's own signals lead back here. When a survey opens its patient is copied aside, and later
 * actions from that window put that patient back into the session first, since the session's
 * current patient may have changed meanwhile. The scheduler and the tablet window are parented to
 * the open survey window and go with it.
 */
#include "app/SurveyScreens.h"

#include "analysis/Analysis.h"
#include "app/PatientScreens.h"
#include "app/Session.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "patients/Patients.h"
#include "patients/SafetyProfile.h"
#include "patients/frmSafety.h"
#include "protocols/frmProtocolFinder.h"
#include "supplements/frmSupScheduler2.h"
#include "supplements/frmSurveySays2.h"
#include "survey/FrmSelectSurv.h"
#include "survey/ReferralSigns.h"
#include "survey/SphinxVoice.h"
#include "survey/SurveyDraft.h"
#include "survey/SurveyStore.h"
#include "survey/TabletServer.h"
#include "survey/TabletSettings.h"
#include "survey/frmReviewSelect.h"
#include "survey/frmSurvey.h"
#include "survey/frmTabletSession.h"

#include <QDialog>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>

SurveyScreens::SurveyScreens(Session& s, PatientScreens& patients, QWidget* owner)
    : QObject(owner), m_session(s), m_patients(patients), m_owner(owner) {
    connect(&m_patients, &PatientScreens::startSurvey, this, &SurveyScreens::openNewSurvey);
    // A tablet start first opens or raises the survey, so the tablet attaches to whichever survey
    // window is open afterwards.
    connect(&m_patients, &PatientScreens::startTabletSurvey, this, [this](const QString& headerText) {
        openNewSurvey(headerText);
        startTabletSession();
    });
    connect(&m_patients, &PatientScreens::chooseStoredSurvey, this, &SurveyScreens::chooseStoredSurvey);
    connect(&m_patients, &PatientScreens::reviewSurvey, this, &SurveyScreens::openReviewSurvey);
}

bool SurveyScreens::raiseOpenSurvey() {
    // True when a survey window is open; it is brought to the front instead of a second one being
    // opened.
    if (!m_window)
        return false;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

void SurveyScreens::NewSurvey() {
    // Only one survey at a time: an open window is raised, otherwise the patient screens start the
    // new-survey path.
    if (!raiseOpenSurvey())
        m_patients.NewSurvey();
}

void SurveyScreens::ModifySurvey() {
    if (raiseOpenSurvey())
        return;
    Session& s = m_session;
    // Cleared before the choice, so whichever path follows starts without the previous survey's
    // state.
    s.ResetSurveyState();
    frmReviewSelect choice(m_session, m_owner);
    connect(&choice, &frmReviewSelect::completedChosen, this, [this] {
        // A completed survey opens through the browser in Survey mode and view-only; a saved one
        // goes through the browser in ReviewSurv mode.
        m_session.CallerMode = CallerModes::Survey;
        m_session.SurveyViewOnly = true;
        m_patients.OpenBrowser();
    });
    connect(&choice, &frmReviewSelect::savedChosen, this, [this] {
        m_session.CallerMode = CallerModes::ReviewSurv;
        m_patients.OpenBrowser();
    });
    choice.exec();
}

frmSurvey* SurveyScreens::openSurvey(const QString& headerText) {
    Session& s = m_session;
    SurveyContext context(s, s.db, s);
    context.patientId = s.CurrentPatientId;
    context.patientName = s.CurrentPatientName;
    context.patientSex = s.CurrentPatientSex;
    context.callerMode = s.CallerMode;
    context.headerText = headerText;
    // A safety summary is added only for a stored patient, whose id is above zero.
    if (s.CurrentPatientId > 0)
        context.safetySummary = SafetyProfiles::SummaryText(SafetyProfiles::Load(s.db, s.CurrentPatientId));
    context.voiceEntry = s.PrefVoiceEntry == 1;
    auto* w = new frmSurvey(context, m_owner);
    w->setAttribute(Qt::WA_DeleteOnClose);
    m_window = w;
    // The patient at opening, put back into the session by restoreSurveyPatient before scheduling,
    // protocol lookups and reports.
    m_patient = {s.CurrentPatientId, s.CurrentPatientName, s.CurrentPatientSex, s.CurrentPatientVegetarian};
    connect(w, &frmSurvey::viewScheduleRequested, this, &SurveyScreens::viewSchedule);
    connect(w, &frmSurvey::printForReviewRequested, this, &SurveyScreens::scoreForReview);
    connect(w, &frmSurvey::protocolLookupRequested, this, &SurveyScreens::lookUpProtocol);
    connect(w, &frmSurvey::tabletRequested, this, &SurveyScreens::startTabletSession);
    // The scheduler lives over the survey window and goes with it: it is asked first.
    w->setCloseCheck([this] { return !m_scheduler || m_scheduler->mayClose(); });
    // Beside the navigation bar and below the banner, as far as the screen allows.
    if (m_owner) {
        const QWidget* bar = m_owner->findChild<QWidget*>(QStringLiteral("ISListBar"));
        const QWidget* banner = m_owner->findChild<QWidget*>(QStringLiteral("TopPic"));
        // The offset is 33 pixels past the bar's width and the banner's height: a 150-wide bar and
        // a 90-high banner give (183, 123) in the owner, mapped to screen coordinates; a missing
        // widget counts as 0.
        const QPoint corner(bar ? bar->width() + 33 : 33, banner ? banner->height() + 33 : 33);
        w->move(m_owner->mapToGlobal(corner));
    }
    w->show();
    // After show: a recogniser that is not installed is offered over the open window.
    w->setVoiceEngine(new SphinxVoice(VoiceModel::defaultFolder(), {}, w));
    return w;
}

void SurveyScreens::openNewSurvey(const QString& headerText) {
    Session& s = m_session;
    if (raiseOpenSurvey())
        return;
    confirmSafetyProfile();
    // Survey id 0 is the unsaved new survey, as resumeDraftInstead shows; a draft the user takes
    // up fills the new window with its answers.
    if (const auto resumed = SurveyDrafts::offer(s, s.CurrentPatientId, 0))
        s.SurveyAnswers = *resumed;
    frmSurvey* w = openSurvey(headerText);
    // Opened at question 1 whether or not a draft was taken.
    w->GoToQuestion(1);
}

void SurveyScreens::confirmSafetyProfile() {
    Session& s = m_session;
    const SafetyProfile profile = SafetyProfiles::Load(s.db, s.CurrentPatientId);
    // Asks only when NeedsConfirming finds the profile due, given today and the preferred number
    // of months.
    if (!SafetyProfiles::NeedsConfirming(profile, s.clock.today(), s.PrefSafetyMonths))
        return;
    // section from 1 drops the report's first line and keeps the rest, which follows the date in
    // the question.
    const QString question =
        QStringLiteral("The safety profile of %1 was last confirmed on %2:\n\n%3\n\nIs it still correct? No opens it "
                       "for changes.")
            .arg(s.CurrentPatientName, QLocale().toString(profile.asOf, QLocale::ShortFormat),
                 SafetyProfiles::ReportText(profile).section(u'\n', 1));
    if (s.messages.askYesNo(question, ErrorTrap::ProductTitle)) {
        SafetyProfiles::Confirm(s.db, s.CurrentPatientId, s.clock.today());
        return;
    }
    // A No does not confirm; the editor opens modally, and the survey opens only after it closes.
    frmSafety editor(s, s.db, s.CurrentPatientId, s.CurrentPatientSex != 1, m_owner);
    editor.exec();
}

bool SurveyScreens::resumeDraftInstead() {
    Session& s = m_session;
    const auto resumed = SurveyDrafts::offer(s, s.CurrentPatientId, 0);
    // Only a draft the user takes up replaces the stored-survey or review path.
    if (!resumed)
        return false;
    // The unsaved new survey comes back as it was: new, and open for typing.
    s.CallerMode = CallerModes::Survey;
    s.SurveyViewOnly = false;
    s.CurrentSurveyId = 0;
    s.SurveyAnswers = *resumed;
    openSurvey(Patients::SurveyHeaderFor(s.CurrentPatientName, s.clock.today()))->GoToQuestion(1);
    return true;
}

void SurveyScreens::chooseStoredSurvey() {
    Session& s = m_session;
    if (resumeDraftInstead())
        return;
    // The list is non-modal and deletes itself; its two signals decide what follows.
    auto* list = new FrmSelectSurv(s, s.db, s.CurrentPatientId, s.CurrentPatientName, s.CallerMode, m_owner);
    list->setAttribute(Qt::WA_DeleteOnClose);
    connect(list, &FrmSelectSurv::surveyChosen, this, [this](int surveyId, const SurveyAnswers& survey) {
        // One survey window at a time: a survey opened meanwhile is not replaced under its user.
        if (raiseOpenSurvey())
            return;
        m_session.CurrentSurveyId = surveyId;
        m_session.SurveyAnswers = survey;
        m_session.ComplaintProtocols = LoadComplaintProtocols(m_session.db, surveyId);
        // A stored survey may show its schedule at once.
        if (frmSurvey* w = openSurvey(QString()))
            w->enableViewSchedule();
    });
    // Back to the patients; a survey window opened meanwhile belongs to someone else's work.
    connect(list, &FrmSelectSurv::noPriorSurvey, this, [this] {
        if (!m_window)
            m_patients.OpenBrowser();
    });
}

void SurveyScreens::restoreSurveyPatient() {
    // Without a survey window there is nothing to restore; the session's patient stays as it is.
    if (!m_window)
        return;
    Session& s = m_session;
    s.CurrentPatientId = m_patient.id;
    s.CurrentPatientName = m_patient.name;
    s.CurrentPatientSex = m_patient.sex;
    s.CurrentPatientVegetarian = m_patient.vegetarian;
}

void SurveyScreens::scoreSurvey(bool findDupes) {
    Session& s = m_session;
    // Scoring runs in a fixed order: clear the tally, clean the tables, find the high groups,
    // total, total secondary, then duplicates only when asked; the schedule path asks, the review
    // report does not.
    s.clearTally();
    Clean_Tables(s, s.db, true, true, true, false);
    FindHighGroups(s, s.SurveyAnswers, s);
    TotalSurvey(s, s.db, s.SurveyAnswers, s);
    TotalSurveySecondary(s, s.db, s.SurveyAnswers, s);
    if (findDupes)
        FindDupes(s);
}

void SurveyScreens::viewSchedule() {
    Session& s = m_session;
    restoreSurveyPatient();
    // A view-only survey opens the stored schedule without scoring again.
    if (s.SurveyViewOnly) {
        openScheduler(true);
        return;
    }
    // An open scheduler shows the previous choice: what is chosen now replaces it, and a
    // product still chosen keeps the dosage already set for it.
    const ScheduleSlotArray before = s.ScheduleSlots;
    scoreSurvey(true);
    ResultsContext context(s, s.db, s, s);
    context.patientVegetarian = s.CurrentPatientVegetarian;
    context.productSelection = s.ProductSelection;
    context.notInTour = s.NotInTour;
    // The referral signs found in the answers go to the results window, together with whether they
    // call for action today.
    const Referral referral = ReferralSigns::referralFor(s.SurveyAnswers);
    context.referralSigns = referral.signs;
    context.referralToday = referral.actToday;
    context.patientId = s.CurrentPatientId;
    // Modal over the survey window, or over the owner when none is open.
    frmSurveySays2 results(context, m_window ? static_cast<QWidget*>(m_window.data()) : m_owner);
    bool chosen = false;
    connect(&results, &frmSurveySays2::selectionComplete, this, [&chosen] { chosen = true; });
    results.exec();
    // Closing the results without completing a selection leaves any open scheduler untouched.
    if (!chosen)
        return;
    if (m_scheduler) {
        // Dosages from before carry over to products still chosen, then the open scheduler
        // reloads; openScheduler below only raises it.
        KeepDosages(before, s.ScheduleSlots);
        m_scheduler->refillFromSlots();
    }
    openScheduler(false);
}

bool SurveyScreens::closeWindows() {
    // The survey window's close check asks the scheduler first, so one call covers both; without a
    // survey only the scheduler's consent counts, and true means nothing blocks.
    if (m_window)
        return m_window->close();
    return !m_scheduler || m_scheduler->mayClose();
}

void SurveyScreens::openScheduler(bool viewOnly) {
    Session& s = m_session;
    // An open scheduler is only shown again; the viewOnly asked for now does not change it.
    if (m_scheduler) {
        m_scheduler->show();
        m_scheduler->raise();
        return;
    }
    SchedulerContext context(s, s.db, s, *s.TabSheetPrinter);
    context.patientId = s.CurrentPatientId;
    context.surveyId = s.CurrentSurveyId;
    context.viewOnly = viewOnly;
    context.notInTour = s.NotInTour;
    // Owned by the survey window: it goes when the survey does.
    auto* w = new frmSupScheduler2(context, m_window ? static_cast<QWidget*>(m_window.data()) : m_owner);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Only an editable scheduler is filled from the scored slots, and that happens before load.
    if (!viewOnly)
        w->fillFromSlots();
    // A failed load leaves no scheduler: the window is deleted and m_scheduler stays empty, so the
    // next request tries again.
    if (!w->load()) {
        delete w;
        return;
    }
    m_scheduler = w;
    connect(w, &frmSupScheduler2::scheduleStored, this, [this] {
        // Once the schedule is stored, the survey window's view-schedule action is switched off.
        if (m_window)
            m_window->disableViewSchedule();
    });
    connect(w, &frmSupScheduler2::closeSurveyRequested, this, [this] {
        if (m_window)
            m_window->close();
    });
    connect(w, &frmSupScheduler2::reportRequested, this, [this] {
        // The survey's patient is put back before the report is asked for, so the report covers
        // that patient.
        restoreSurveyPatient();
        emit scheduleReportRequested();
    });
    w->show();
}

void SurveyScreens::lookUpProtocol(int complaintIndex, const QString& text) {
    Session& s = m_session;
    ErrorTrap::guard(s, QStringLiteral("frmSurvey"), QStringLiteral("cmdprotocol_Click"), [&] {
        restoreSurveyPatient();
        // The entry saved below is ComplaintProtocols at this same index, read after the finder
        // closes.
        s.ComplaintIndex = complaintIndex;
        // The finder attaches to the complaint line whatever the survey was opened for.
        frmProtocolFinder finder(ProtocolFinderContext(s, s.db, s, s, CallerModes::Survey),
                                 m_window ? static_cast<QWidget*>(m_window.data()) : m_owner);
        finder.LookUpComplaint(text);
        finder.exec();
        // A stored survey keeps it at once; a new one stores it with its answers.
        if (s.CurrentSurveyId != 0)
            SaveComplaintProtocol(s.db, s.CurrentSurveyId, complaintIndex,
                                  s.ComplaintProtocols[size_t(complaintIndex)]);
        if (m_window)
            m_window->showComplaintProtocols();
    });
}

void SurveyScreens::scoreForReview() {
    // Restored first, so the scoring and the review report use the survey's patient.
    restoreSurveyPatient();
    scoreSurvey(false);
    emit reviewReportRequested();
}

void SurveyScreens::openReviewSurvey() {
    // A raised window or a resumed draft ends it here; otherwise the survey held in the session
    // opens with no header.
    if (raiseOpenSurvey() || resumeDraftInstead())
        return;
    openSurvey(QString());
}

namespace {

// This workstation's own: the key never goes to the shared data folder.
QString TabletCertificateFolder() {
    // A "tablet" folder under the per-user local application data.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("tablet"));
}

} // namespace

void SurveyScreens::startTabletSession() {
    Session& s = m_session;
    // A tablet session needs an open survey window to feed.
    if (!m_window)
        return;
    if (m_tabletWindow) {
        m_tabletWindow->show();
        m_tabletWindow->raise();
        return;
    }
    ErrorTrap::guard(s, QStringLiteral("frmSurvey"), QStringLiteral("cmdTablet_Click"), [&] {
        // The server is made once and kept for later sessions; the settings are read only then.
        if (!m_tabletServer) {
            const TabletSettings settings = TabletSettings::read(s.settings);
            if (!settings.isOn()) {
                s.messages.show(QStringLiteral("The tablet page is off. Choose its address and port in the "
                                               "System Preferences first."),
                                ErrorTrap::ProductTitle, MsgIcon::Information);
                return;
            }
            // Held by unique_ptr until it has started, so each early return below destroys the
            // unstarted server; it passes to m_tabletServer only on success.
            auto server = std::make_unique<TabletServer>(s.clock, s.ProgramFolder, this);
            // The idle limit is in seconds: 15 minutes become 900.
            server->setIdleLimit(settings.idleMinutes * 60);
            QString problem;
            // HTTPS needs the certificate from this workstation's folder; a problem is reported
            // and no server is kept.
            if (settings.https && !TabletCertificate::use(*server, settings, TabletCertificateFolder(), &problem)) {
                s.messages.show(problem, ErrorTrap::ProductTitle, MsgIcon::Exclamation);
                return;
            }
            if (!server->start(settings.address, quint16(settings.port))) {
                s.messages.show(server->errorString(), ErrorTrap::ProductTitle, MsgIcon::Exclamation);
                return;
            }
            m_tabletServer = server.release();
        }
        frmSurvey* w = m_window;
        // The session starts from the survey's patient and its current answers, with its drafts in
        // the session's draft folder.
        TabletSession* session =
            m_tabletServer->openSession({m_patient.id, m_patient.name, m_patient.sex}, s.SurveyAnswers, s.DraftFolder);
        connect(session, &TabletSession::answerChanged, w, &frmSurvey::showTabletAnswer);
        // A stored or closed survey takes no more answers, and leaves no draft behind: the
        // session's last draft writes are done before it is removed.
        TabletServer* server = m_tabletServer;
        // It captures only values, so it does not need this object; with the session as its
        // connection context, it runs only while the session lives.
        const auto end = [server, session, folder = s.DraftFolder, patientId = m_patient.id] {
            server->endSession(session, TabletServer::thanks());
            SurveyDrafts::remove(folder, patientId);
        };
        connect(w, &frmSurvey::surveyStored, session, end);
        connect(w, &QObject::destroyed, session, end);
        // Parented to the survey window, so it goes when the survey does.
        m_tabletWindow = new frmTabletSession(*m_tabletServer, session, w);
        m_tabletWindow->show();
    });
}
