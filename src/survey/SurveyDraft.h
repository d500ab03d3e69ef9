#pragma once

#include "survey/SurveyAnswers.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct Services;

// A survey being typed, kept on this workstation so that a stop of the program or the machine
// does not lose it. One draft per patient; a saved or discarded survey removes it.
struct SurveyDraft {
    int patientId = 0;
    QString patientName;
    int surveyId = 0; // the stored survey being reviewed; 0 for a new one
    QDateTime started;
    SurveyAnswers answers;
};

namespace SurveyDrafts {

// Written beside the old draft and renamed into place, readable by this user only.
bool save(const QString& folder, const SurveyDraft& draft);
// The patient's draft; nothing when there is none or it cannot be read.
std::optional<SurveyDraft> load(const QString& folder, int patientId);
void remove(const QString& folder, int patientId);

// Offers the patient's draft for this survey (new: surveyId 0) back: "Resume the unsaved survey
// for <name> started <date time>?". Yes gives its answers; No discards it.
std::optional<SurveyAnswers> offer(Services& s, int patientId, int surveyId);

} // namespace SurveyDrafts
