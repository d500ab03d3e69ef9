#pragma once

#include "survey/SurveyAnswers.h"

// The survey on screen and how it was opened.
struct SurveyState {
    int CurrentSurveyId = 0;
    bool SurveyViewOnly = false;
    bool SurveyChanged = false;
    ::SurveyAnswers SurveyAnswers;

    void clearSurvey() {
        CurrentSurveyId = 0;
        SurveyAnswers.clear();
    }
};
