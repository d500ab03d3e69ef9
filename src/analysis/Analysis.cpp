/*
 * Records one scoring run of a survey in an AnalysisState, with failures reported through
 * ErrorTrap. FindHighGroups must run first: it stores the primary and secondary groups that both
 * tallies read, and it drops the run's catalogue. TotalSurvey and TotalSurveySecondary then append
 * rows to SurveyTmp, and they share one catalogue per run. FindDupes and OpenTallyQuery only work
 * on those rows.
 */
#include "analysis/Analysis.h"

#include "analysis/Catalogue.h"
#include "analysis/GroupScoring.h"
#include "analysis/Tally.h"
#include "core/ErrorTrap.h"

namespace {

const QString ProgCode = QStringLiteral("ProgCode");

// The catalogue as this scoring run found it; both tallies of one run share it.
const Catalogue& runCatalogue(Database& db, AnalysisState& a) {
    // Only the first tally of a run asks KeptCatalogue. Later ones reuse that pointer, so the
    // primary and secondary tallies see the same rows even if the catalogue changes in between.
    if (!a.TallyCatalogue)
        a.TallyCatalogue = a.KeptCatalogue.current(db);
    return *a.TallyCatalogue;
}

} // namespace

void FindHighGroups(Services& s, const SurveyAnswers& survey, AnalysisState& a) {
    const HighGroups high = FindHighGroups(survey);
    a.GroupTotals = high.totals;
    a.PrimaryGroup = high.primary;
    a.PrimaryGroupTotal = high.primaryTotal;
    a.SecondaryGroup = high.secondary;
    a.SecondaryGroupTotal = high.secondaryTotal;
    // A new run looks at the catalogue again.
    a.TallyCatalogue.reset();
    // The state is written before the report, so "None" and zero totals are kept even when the
    // user is told.
    if (!high.anyEligible)
        ErrorTrap::ReportError(s, noCurrentRecord(), ProgCode, QStringLiteral("FindHighGroups"));
}

void TotalSurvey(Services& s, Database& db, const SurveyAnswers& survey, AnalysisState& a) {
    ErrorTrap::guard(s, ProgCode, QStringLiteral("TotalSurvey"), [&] {
        // The rows are added to SurveyTmp, not put in its place. Rows from an earlier run stay
        // unless clearTally emptied them.
        a.SurveyTmp += TotalSurvey(survey, runCatalogue(db, a), a.PrimaryGroup, a.SecondaryGroup);
    });
}

void TotalSurveySecondary(Services& s, Database& db, const SurveyAnswers& survey, AnalysisState& a) {
    ErrorTrap::guard(s, ProgCode, QStringLiteral("TotalSurveySecondary"), [&] {
        a.SurveyTmp += TotalSurveySecondary(survey, runCatalogue(db, a), a.PrimaryGroup, a.SecondaryGroup);
    });
}

void FindDupes(AnalysisState& a) {
    FindDupes(a.SurveyTmp);
}

TallyRows OpenTallyQuery(const AnalysisState& a, const QString& kind, int vegetarian, int productSelection) {
    return OpenTallyQuery(a.SurveyTmp, kind, vegetarian, productSelection);
}
