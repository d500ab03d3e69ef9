#include "analysis/Tally.h"

#include "analysis/Catalogue.h"
#include "survey/SurveyAnswers.h"
#include "survey/SurveyGroups.h"

#include <QHash>
#include <algorithm>
#include <utility>
#include <vector>

TallyRows TallyPass(const SurveyAnswers& survey, const Catalogue& catalogue, const QString& group, TallyLink link) {
    if (group == NoGroup)
        return {};
    const auto range = GroupQuestionRange(group);
    if (!range)
        return {};

    // (catalogue position, value) for every link an answered question hits.
    std::vector<std::pair<int, int>> hits;
    for (int index = range->first; index <= range->last; ++index) {
        if (survey.isBlank(index))
            continue;
        const int value = survey.value(index);
        const int question = index + 1;
        const auto products =
            link == TallyLink::Primary ? catalogue.primaryLinks(question) : catalogue.secondaryLinks(question);
        for (int p : products)
            hits.emplace_back(p, value);
    }
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    struct Count {
        int product;
        int count;
    };
    std::vector<Count> counts;
    for (size_t i = 0; i < hits.size();) {
        Count c{hits[i].first, 0};
        for (; i < hits.size() && hits[i].first == c.product; ++i)
            c.count += hits[i].second;
        if (c.count != 0)
            counts.push_back(c);
    }
    // Stable: equal counts stay in catalogue order.
    std::stable_sort(counts.begin(), counts.end(), [](const Count& a, const Count& b) { return a.count > b.count; });

    TallyRows rows;
    rows.reserve(qsizetype(counts.size()));
    for (const Count& c : counts) {
        TallyRow row;
        row.product = catalogue.product(c.product);
        (link == TallyLink::Primary ? row.TmpCount : row.TmpCountS) = c.count;
        rows.push_back(std::move(row));
    }
    return rows;
}

static TallyRows bothPasses(const SurveyAnswers& survey, const Catalogue& catalogue, const QString& primaryGroup,
                            const QString& secondaryGroup, TallyLink link) {
    TallyRows rows = TallyPass(survey, catalogue, primaryGroup, link);
    rows += TallyPass(survey, catalogue, secondaryGroup, link);
    return rows;
}

TallyRows TotalSurvey(const SurveyAnswers& survey, const Catalogue& catalogue, const QString& primaryGroup,
                      const QString& secondaryGroup) {
    return bothPasses(survey, catalogue, primaryGroup, secondaryGroup, TallyLink::Primary);
}

TallyRows TotalSurveySecondary(const SurveyAnswers& survey, const Catalogue& catalogue, const QString& primaryGroup,
                               const QString& secondaryGroup) {
    return bothPasses(survey, catalogue, primaryGroup, secondaryGroup, TallyLink::Secondary);
}

void FindDupes(TallyRows& rows) {
    QHash<QString, bool> seen;
    seen.reserve(rows.size());
    TallyRows kept;
    kept.reserve(rows.size());
    for (TallyRow& row : rows) {
        const QString& name = row->Vit;
        // Rows without a name are never counted together.
        if (!name.isNull()) {
            bool& known = seen[name.toCaseFolded()];
            if (known)
                continue;
            known = true;
        }
        kept.push_back(std::move(row));
    }
    rows = std::move(kept);
}

TallyRows OpenTallyQuery(const TallyRows& rows, const QString& kind, int vegetarian, int productSelection) {
    const bool prime = kind == QLatin1String("Prime");
    if ((!prime && kind != QLatin1String("Sec")) || vegetarian < 0 || vegetarian > 1 || productSelection < 0 ||
        productSelection > 2)
        return {};
    TallyRows selected;
    for (const TallyRow& row : rows) {
        if ((prime ? row.TmpCount : row.TmpCountS) == 0)
            continue;
        if (vegetarian == 1 && row->Vegetarian != 1)
            continue;
        if (productSelection != 0 && row->SupType != productSelection - 1)
            continue;
        selected.push_back(row);
    }
    return selected;
}
