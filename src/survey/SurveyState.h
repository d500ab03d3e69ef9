#pragma once

#include "survey/SurveyAnswers.h"

#include <array>

// The survey on screen and how it was opened.
struct SurveyState {
    int CurrentSurveyId = 0;
    bool SurveyViewOnly = false;
    bool SurveyChanged = false;
    ::SurveyAnswers SurveyAnswers;
    // The supplements of the protocol attached to each complaint line (the reports print them),
    // and the line whose "Look up protocol" was pressed last.
    std::array<QString, 6> ComplaintProtocols;
    int ComplaintIndex = 0;

    void clearSurvey() {
        CurrentSurveyId = 0;
        SurveyAnswers.clear();
        ComplaintProtocols = {};
        ComplaintIndex = 0;
    }
};
