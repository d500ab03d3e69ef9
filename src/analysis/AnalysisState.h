#pragma once

#include "analysis/CatalogueCache.h"
#include "analysis/TallyRow.h"
#include "survey/SurveyGroups.h"

#include <QString>
#include <array>
#include <memory>

// What one scoring run of the survey on screen found.
struct AnalysisState {
    std::array<int, GroupCount> GroupTotals{}; // range-table order
    QString PrimaryGroup;
    int PrimaryGroupTotal = 0;
    QString SecondaryGroup; // "None" when no second group qualifies
    int SecondaryGroupTotal = 0;
    TallyRows SurveyTmp;                             // the tally rows (_surveytmp), in stored order
    std::shared_ptr<const Catalogue> TallyCatalogue; // the catalogue as the current scoring run read it
    // Belongs to the database rather than to a survey: the clear functions leave it.
    CatalogueCache KeptCatalogue;

    // The tally alone (what emptying _surveytmp empties).
    void clearTally() {
        SurveyTmp.clear();
        TallyCatalogue.reset();
    }
    void clearAnalysis() {
        GroupTotals = {};
        PrimaryGroup.clear();
        PrimaryGroupTotal = 0;
        SecondaryGroup.clear();
        SecondaryGroupTotal = 0;
        clearTally();
    }
};
