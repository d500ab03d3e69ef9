#pragma once

#include "analysis/TallyRow.h"

#include <QString>

class Catalogue;
class SurveyAnswers;

// Which link list of the catalogue a tally pass matches.
enum class TallyLink {
    Primary,   // AnswerLink, counted in TmpCount
    Secondary, // AnswerLinkS, counted in TmpCountS
};

// One pass over one concern group: each answered question of the group adds its value to
// every product whose list names it. The products that end with a count other than 0,
// highest count first, ties in catalogue order. "None", or a text that is no group code,
// tallies nothing.
TallyRows TallyPass(const SurveyAnswers& survey, const Catalogue& catalogue, const QString& group, TallyLink link);

// The AnswerLink rows: those of the primary concern, then those of the secondary concern.
TallyRows TotalSurvey(const SurveyAnswers& survey, const Catalogue& catalogue, const QString& primaryGroup,
                      const QString& secondaryGroup);
// The same with AnswerLinkS.
TallyRows TotalSurveySecondary(const SurveyAnswers& survey, const Catalogue& catalogue, const QString& primaryGroup,
                               const QString& secondaryGroup);

// Keeps the first row of each supplement name (names compare as the database compares
// them, without regard to case) and drops the later ones with their counts.
void FindDupes(TallyRows& rows);

// The rows a results list shows, in stored order: kind "Prime" (TmpCount other than 0) or
// "Sec" (TmpCountS other than 0), vegetarian 1 keeps vegetarian products only, product
// selection 1 keeps Corvane and 2 Phytora. Any other kind, vegetarian or selection value
// selects nothing.
TallyRows OpenTallyQuery(const TallyRows& rows, const QString& kind, int vegetarian, int productSelection);
