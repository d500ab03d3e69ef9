#pragma once

#include "analysis/AnalysisState.h"

#include <QString>

class Database;
class SurveyAnswers;
struct Services;

// The scoring and tally of one survey, kept in an AnalysisState. The work tables of the
// database stay untouched, so two workstations scoring at once never disturb each other.

// GroupTotals, PrimaryGroup/PrimaryGroupTotal, SecondaryGroup/SecondaryGroupTotal. When no
// group is eligible both concerns become "None" with total 0, and the user is told through
// the error trap (no current record).
void FindHighGroups(Services& s, const SurveyAnswers& survey, AnalysisState& a);
// Appends the AnswerLink rows of both concerns to SurveyTmp.
void TotalSurvey(Services& s, Database& db, const SurveyAnswers& survey, AnalysisState& a);
// Appends the AnswerLinkS rows of both concerns to SurveyTmp.
void TotalSurveySecondary(Services& s, Database& db, const SurveyAnswers& survey, AnalysisState& a);
// Keeps the earliest SurveyTmp row of each supplement.
void FindDupes(AnalysisState& a);
// The SurveyTmp rows of "Prime" or "Sec" for the patient's diet and the clinic's product lines.
TallyRows OpenTallyQuery(const AnalysisState& a, const QString& kind, int vegetarian, int productSelection);
