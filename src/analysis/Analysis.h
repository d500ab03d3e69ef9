#pragma once

#include "analysis/TallyRow.h"

#include <QString>

struct Session;

// The scoring and tally of the survey on screen (Session::SurveyAnswers). Each call reads
// and writes the session only; the work tables of the database stay untouched, so two
// workstations scoring at once never disturb each other.

// GroupTotals, PrimaryGroup/PrimaryGroupTotal, SecondaryGroup/SecondaryGroupTotal. When no
// group is eligible both concerns become "None" with total 0, and the user is told through
// the error trap (no current record).
void FindHighGroups(Session& s);
// Appends the AnswerLink rows of both concerns to SurveyTmp.
void TotalSurvey(Session& s);
// Appends the AnswerLinkS rows of both concerns to SurveyTmp.
void TotalSurveySecondary(Session& s);
// Keeps the earliest SurveyTmp row of each supplement.
void FindDupes(Session& s);
// The SurveyTmp rows of "Prime" or "Sec" for the current patient's diet and the clinic's
// product lines.
TallyRows OpenTallyQuery(Session& s, const QString& kind);
