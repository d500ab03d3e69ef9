/*
 * Scores a survey by symptom group. GroupTotalsOf adds the answer values over each group's
 * question range from SymptomGroups. FindHighGroups keeps the groups that reach their
 * GroupPriorities minimum, orders them, and takes the first two as the primary and secondary
 * concern. GroupTransformer turns a group code into its display name.
 */
#include "analysis/GroupScoring.h"

#include "survey/SurveyAnswers.h"

#include <algorithm>

GroupTotalList GroupTotalsOf(const SurveyAnswers& survey) {
    GroupTotalList totals{};
    for (int g = 0; g < GroupCount; ++g)
        for (int i = SymptomGroups[g].first; i <= SymptomGroups[g].last; ++i)
            totals[g] += survey.value(i);
    return totals;
}

HighGroups FindHighGroups(const SurveyAnswers& survey) {
    HighGroups result;
    result.totals = GroupTotalsOf(survey);

    struct Eligible {
        int group; // range-table position
        int rank;
        int total;
    };
    std::array<Eligible, GroupCount> eligible{};
    int count = 0;
    for (const GroupPriority& p : GroupPriorities) {
        const int g = GroupIndexOf(p.code);
        const int total = result.totals[g];
        // For example, G6 with total 3 is eligible (minimum 3), while G5 with total 8 is not
        // (minimum 9).
        if (total >= p.minimum && total > 0)
            eligible[count++] = {g, p.rank, total};
    }
    // Range-table order settles a full tie (GF and GM with equal totals): GF first.
    std::sort(eligible.begin(), eligible.begin() + count, [](const Eligible& a, const Eligible& b) {
        // A lower rank comes first, then the smaller total. In the table only GF and GM share a
        // rank, so GF 4 and GM 2 put GM first.
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.total != b.total)
            return a.total < b.total;
        // The last key makes the order strict, so equal ranks and totals always sort the same way.
        return a.group < b.group;
    });

    result.anyEligible = count > 0;
    // With no eligible group both concerns are NoGroup with total 0. With one, only the secondary
    // is.
    result.primary = count > 0 ? QString::fromLatin1(SymptomGroups[eligible[0].group].code) : NoGroup;
    result.primaryTotal = count > 0 ? eligible[0].total : 0;
    result.secondary = count > 1 ? QString::fromLatin1(SymptomGroups[eligible[1].group].code) : NoGroup;
    result.secondaryTotal = count > 1 ? eligible[1].total : 0;
    return result;
}

QString GroupTransformer(const QString& code) {
    static const struct {
        const char* code;
        const char* name;
    } names[] = {
        {"G1", "Group 1 - Sympathetic Dominance"},
        {"G2", "Group 2 - Parasympathetic Dominance"},
        {"G3", "Group 3 - Sugar Handling"},
        {"G4", "Group 4 - Cardio-Vascular"},
        {"G5", "Group 5 - Biliary/Liver"},
        {"G6", "Group 6 - Digestive"},
        {"G7a", "Group 7a - Endocrine - Hyperthyroid"},
        {"G7b", "Group 7b - Endocrine - Hypothyroid"},
        {"G7c", "Group 7c - Endocrine - Hyperpituitary"},
        {"G7d", "Group 7d - Endocrine - Hypopituitary"},
        {"G7e", "Group 7e - Endocrine - Hyperadrenal"},
        {"G7f", "Group 7f - Endocrine - Hypoadrenal"},
        {"G8", "Group 8 - Vitamin B Deficiency"},
        {"GF", "Female Only"},
        {"GM", "Male Only"},
    };
    // Codes are matched exactly and case counts. An unknown code gives empty text.
    for (const auto& n : names)
        if (code == QLatin1String(n.code))
            return QString::fromLatin1(n.name);
    return {};
}
