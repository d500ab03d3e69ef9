#include "analysis/Analysis.h"

#include "analysis/Catalogue.h"
#include "analysis/GroupScoring.h"
#include "analysis/Tally.h"
#include "app/ErrorTrap.h"
#include "app/Session.h"

#include <QStringList>

namespace {

const QString ProgCode = QStringLiteral("ProgCode");

// The catalogue as this scoring run read it; both tallies of one run share it.
const Catalogue& runCatalogue(Session& s) {
    const QStringList groups{s.PrimaryGroup, s.SecondaryGroup};
    if (!s.TallyCatalogue || !s.TallyCatalogue->covers(s.SurveyAnswers, groups))
        s.TallyCatalogue = Catalogue::loadFor(s.db, s.SurveyAnswers, groups);
    return *s.TallyCatalogue;
}

} // namespace

void FindHighGroups(Session& s) {
    const HighGroups high = FindHighGroups(s.SurveyAnswers);
    s.GroupTotals = high.totals;
    s.PrimaryGroup = high.primary;
    s.PrimaryGroupTotal = high.primaryTotal;
    s.SecondaryGroup = high.secondary;
    s.SecondaryGroupTotal = high.secondaryTotal;
    // A new run reads the catalogue afresh.
    s.TallyCatalogue.reset();
    if (!high.anyEligible)
        ErrorTrap::ReportError(s, ErrorNumber::NoCurrentRecord,
                               QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                              "Requested operation requires a current record."),
                               ProgCode, QStringLiteral("FindHighGroups"));
}

void TotalSurvey(Session& s) {
    ErrorTrap::guard(s, ProgCode, QStringLiteral("TotalSurvey"), [&] {
        s.SurveyTmp += TotalSurvey(s.SurveyAnswers, runCatalogue(s), s.PrimaryGroup, s.SecondaryGroup);
    });
}

void TotalSurveySecondary(Session& s) {
    ErrorTrap::guard(s, ProgCode, QStringLiteral("TotalSurveySecondary"), [&] {
        s.SurveyTmp += TotalSurveySecondary(s.SurveyAnswers, runCatalogue(s), s.PrimaryGroup, s.SecondaryGroup);
    });
}

void FindDupes(Session& s) {
    FindDupes(s.SurveyTmp);
}

TallyRows OpenTallyQuery(Session& s, const QString& kind) {
    return OpenTallyQuery(s.SurveyTmp, kind, s.CurrentPatientVegetarian, s.ProductSelection);
}
