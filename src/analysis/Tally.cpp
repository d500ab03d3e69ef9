/*
 * Turns survey answers into ranked product tallies and filters them for display. TallyPass adds
 * each answered question's value to the products the catalogue links to that question, then orders
 * those products. bothPasses joins the primary group's pass and the secondary group's pass.
 * FindDupes drops any row whose supplement name already appeared earlier. OpenTallyQuery picks the
 * rows a list shows. A product linked from both groups gets a row from each pass, and FindDupes
 * keeps only the earlier one.
 */
#include "analysis/Tally.h"

#include "analysis/Catalogue.h"
#include "survey/SurveyAnswers.h"
#include "survey/SurveyGroups.h"

#include <algorithm>
#include <utility>
#include <vector>

TallyRows TallyPass(const SurveyAnswers& survey, const Catalogue& catalogue, const QString& group, TallyLink link) {
    if (group == NoGroup)
        return {};
    const auto range = GroupQuestionRange(group);
    if (!range)
        return {};

    std::vector<int> count(size_t(catalogue.size()), 0);
    int highest = 0;
    // Every question of the group, the last one included (224 for GM).
    for (int index = range->first; index <= range->last; ++index) {
        if (survey.isBlank(index))
            continue;
        const int value = survey.value(index);
        // The link lists are looked up by index + 1, so index 0 is question 1.
        const int question = index + 1;
        const auto products =
            link == TallyLink::Primary ? catalogue.primaryLinks(question) : catalogue.secondaryLinks(question);
        for (int p : products)
            highest = std::max(highest, count[size_t(p)] += value);
    }
    // No product's running count ever rose above 0, so the pass yields no rows.
    if (highest == 0)
        return {};
    std::vector<int> scored; // in catalogue order
    for (int p = 0; p < catalogue.size(); ++p)
        if (count[size_t(p)] != 0)
            scored.push_back(p);

    // Highest count first, equal counts in catalogue order: a counting sort keeps both.
    std::vector<int> start(size_t(highest) + 2, 0);
    // Bucket highest - count puts the top count in bucket 0. Each size goes one slot later so that
    // the running sum below turns the sizes into start positions. With highest 5 and counts 3, 5,
    // 3 for products 0, 1, 2, the buckets are 2, 0, 2, the starts begin 0, 1, 1, 3, and the order
    // comes out 1, 0, 2.
    for (int p : scored)
        ++start[size_t(highest - count[size_t(p)]) + 1];
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<int> ordered(scored.size());
    // Products are placed in catalogue order, each taking the next free place of its bucket, which
    // keeps tied counts in catalogue order.
    for (int p : scored)
        ordered[size_t(start[size_t(highest - count[size_t(p)])]++)] = p;

    TallyRows rows;
    rows.reserve(qsizetype(ordered.size()));
    for (int p : ordered) {
        TallyRow row;
        row.product = catalogue.product(p);
        (link == TallyLink::Primary ? row.TmpCount : row.TmpCountS) = count[size_t(p)];
        // The catalogue's hash travels with the row, so FindDupes need not hash the name again.
        row.nameHash = catalogue.nameHash(p);
        rows.push_back(std::move(row));
    }
    return rows;
}

static TallyRows bothPasses(const SurveyAnswers& survey, const Catalogue& catalogue, const QString& primaryGroup,
                            const QString& secondaryGroup, TallyLink link) {
    // The primary group's rows come first and the secondary group's rows are appended after them,
    // each part ranked on its own.
    TallyRows rows = TallyPass(survey, catalogue, primaryGroup, link);
    const TallyRows second = TallyPass(survey, catalogue, secondaryGroup, link);
    rows.reserve(rows.size() + second.size());
    rows += second;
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
    // Open addressing over (hash, row position); each name keeps the first row that claims it.
    size_t capacity = 16;
    // A power of two that is at least 16 and at least twice the row count keeps the table at most
    // half full. A probe therefore always reaches an empty slot, and masking with capacity - 1
    // wraps it around.
    while (capacity < size_t(rows.size()) * 2)
        capacity *= 2;
    struct Slot {
        quint32 hash = 0;
        int row = -1;
    };
    std::vector<Slot> table(capacity);
    const auto sameName = [&rows](int a, int b) {
        return rows[a].product == rows[b].product || rows[a]->Vit.compare(rows[b]->Vit, Qt::CaseInsensitive) == 0;
    };

    qsizetype kept = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        TallyRow& row = rows[i];
        bool duplicate = false;
        // Rows without a name are never counted together.
        if (!row->Vit.isNull()) {
            const quint32 hash = row.nameHash ? row.nameHash : FoldedNameHash(row->Vit);
            for (size_t s = hash & (capacity - 1);; s = (s + 1) & (capacity - 1)) {
                if (table[s].row < 0) {
                    // The slot records kept, the place the row will have after compaction, so
                    // later comparisons read the kept row even after it has moved down.
                    table[s] = {hash, int(kept)};
                    break;
                }
                // The cheap hash test comes first; sameName then settles the match by a shared
                // product or by Vit equal without regard to case.
                if (table[s].hash == hash && sameName(table[s].row, int(i))) {
                    duplicate = true;
                    break;
                }
            }
        }
        if (!duplicate) {
            // Kept rows slide down over dropped ones in their original order, and the resize below
            // cuts off the leftover tail.
            if (kept != i)
                rows[kept] = std::move(row);
            ++kept;
        }
    }
    rows.resize(kept);
}

TallyRows OpenTallyQuery(const TallyRows& rows, const QString& kind, int vegetarian, int productSelection) {
    const bool prime = kind == QLatin1String("Prime");
    // Any argument out of range yields an empty list rather than an unfiltered one.
    if ((!prime && kind != QLatin1String("Sec")) || vegetarian < 0 || vegetarian > 1 || productSelection < 0 ||
        productSelection > 2)
        return {};
    TallyRows selected;
    selected.reserve(rows.size());
    for (const TallyRow& row : rows) {
        if ((prime ? row.TmpCount : row.TmpCountS) == 0)
            continue;
        if (vegetarian == 1 && row->Vegetarian != 1)
            continue;
        // Selection 1 matches SupType 0 and selection 2 matches SupType 1.
        if (productSelection != 0 && row->SupType != productSelection - 1)
            continue;
        selected.push_back(row);
    }
    return selected;
}
