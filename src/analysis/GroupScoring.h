#pragma once

#include "survey/SurveyGroups.h"

#include <QString>
#include <array>

class SurveyAnswers;

using GroupTotalList = std::array<int, GroupCount>;

// A row of the priority table: a group is eligible when its total reaches minimum.
struct GroupPriority {
    const char* code;
    int minimum;
    int rank;
};

inline constexpr std::array<GroupPriority, GroupCount> GroupPriorities = {{
    {"G6", 3, 1},
    {"G5", 9, 2},
    {"G8", 9, 3},
    {"G3", 6, 4},
    {"G4", 1, 5},
    {"G7f", 1, 6},
    {"G7b", 1, 7},
    {"G7a", 1, 8},
    {"G7c", 1, 9},
    {"G7d", 1, 10},
    {"G7e", 1, 11},
    {"G1", 1, 12},
    {"G2", 1, 13},
    {"GF", 1, 14},
    {"GM", 1, 14},
}};

// What scoring one survey gives.
struct HighGroups {
    GroupTotalList totals{}; // range-table order
    QString primary;         // "None" when no group is eligible
    int primaryTotal = 0;
    QString secondary; // "None" when fewer than two groups are eligible
    int secondaryTotal = 0;
    bool anyEligible = false;
};

// The total of each group: the sum of the values of its non-blank answers.
GroupTotalList GroupTotalsOf(const SurveyAnswers& survey);

// Totals, then the primary and secondary concern: eligible groups ordered by rank, and
// within a rank by the smaller total.
HighGroups FindHighGroups(const SurveyAnswers& survey);

// The display name of a group code; empty text for "None" and anything else.
QString GroupTransformer(const QString& code);
