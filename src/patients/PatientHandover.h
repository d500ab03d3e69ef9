#pragma once

#include <QString>
#include <functional>

// What the opener of the enrolment screen or the patient browser does with the patient
// once chosen; the screens put the patient into the session first. An unset step is skipped.
struct PatientHandover {
    // "Survey", a new survey: open the survey screen, not modal, over the main window,
    // headed with this text ("Survey for <name> - <date>").
    std::function<void(const QString& headerText)> startSurvey;
    // "Survey" with SurveyViewOnly: let the user pick which stored survey of the current
    // patient to view; caption is "Survey for <name>".
    std::function<void(const QString& caption)> chooseStoredSurvey;
    // "ReviewSurv": CurrentSurveyId is loaded into Session::SurveyAnswers; show it for completion.
    std::function<void()> reviewSurvey;
    // "Supwiz": the supplement wizard's title.
    std::function<void(const QString& title)> setWizardTitle;
    // "SchBrowse", "CompSurv": the opener's patient box.
    std::function<void(const QString& name)> setPatientBox;
};
