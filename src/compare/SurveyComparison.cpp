/*
 * Turns a patient's stored surveys into comparison rows and derives from those rows what the chart
 * and table screens show. SurveysInRange reads the answers, CompareRow scores one survey into its
 * primary and secondary concern, and CompareSurveys scores a list in order while reporting
 * progress. ChartGroups, ConcernTotalsOverTime and CompTotalsCsv then read only those rows. Chart
 * slots are numbered 1 to ChartSlotCount and map to SymptomGroups at slot - 1.
 */
#include "compare/SurveyComparison.h"

#include "data/Database.h"
#include "data/DateText.h"
#include "survey/SurveyAnswers.h"

#include <algorithm>

namespace {

// A survey with a null ForReview was stored before the column existed: it counts as completed.
const QString kSurveysInRange =
    QStringLiteral("SELECT Surv_Dat, Surv_Ans FROM Survey WHERE PT_ID = ? AND COALESCE(ForReview, 0) <> 1 "
                   "AND Surv_Dat BETWEEN ? AND ? ORDER BY Surv_Dat, Sur_ID");

// One label per chart slot, read at slot - 1 by GetGroupLabel; its entries must stay in the same
// range-table order that GetGroup uses.
const char* const kBarLabels[ChartSlotCount] = {
    "Group 1",  "Group 2",  "Group 3",  "Group 4",  "Group 5", "Group 6",     "Group 7a",  "Group 7b",
    "Group 7c", "Group 7d", "Group fe", "Group 7f", "Group 8", "Female Only", "Male Only",
};

// Quotes a field only when it holds a comma, a double quote, CR or LF, and doubles each inner
// quote, so a,"b becomes "a,""b"; any other text is returned unchanged.
QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QList<ComparedSurvey> SurveysInRange(Database& db, int patientId, const QDateTime& from, const QDateTime& to) {
    // Surveys on the same date come back in Sur_ID order. A start later than the end matches no
    // row, because BETWEEN needs the low end first.
    QSqlQuery q = db.exec(kSurveysInRange, {patientId, DateText::toDb(from), DateText::toDb(to)});
    QList<ComparedSurvey> surveys;
    while (q.next())
        surveys.append({DateText::fromDb(q.value(0).toString()), q.value(1).toString()});
    return surveys;
}

CompTotalsRow CompareRow(const ComparedSurvey& survey) {
    const HighGroups high = FindHighGroups(SurveyAnswers::fromAnswerString(survey.answers));
    CompTotalsRow row;
    row.Surv_date = survey.date;
    row.PrimaryGroup = high.primary;
    row.SecondaryGroup = high.secondary;
    // A code without a title ("None") has no score to show either.
    row.GroupOne = GroupTransformer(high.primary);
    row.GroupOneScore = row.GroupOne.isEmpty() ? 0 : high.primaryTotal;
    row.GroupTwo = GroupTransformer(high.secondary);
    row.GroupTwoScore = row.GroupTwo.isEmpty() ? 0 : high.secondaryTotal;
    row.GroupTotals = high.totals;
    return row;
}

int ProgressStep(int count) {
    if (count <= 0)
        return 0;
    // Rounds 100 / count to the nearest whole number, with a half going to the even one. For count
    // 6 the quotient is 16 with rest 4; twice the rest, 8, exceeds 6, so the result is 17. For
    // count 8 the quotient is 12 with rest 4; twice the rest equals 8 and 12 is even, so the
    // result stays 12. For count 3 the result is 33.
    const int whole = 100 / count;
    const int twiceRest = 2 * (100 % count);
    if (twiceRest > count || (twiceRest == count && whole % 2 == 1))
        return whole + 1;
    return whole;
}

CompTotals CompareSurveys(const QList<ComparedSurvey>& surveys, const std::function<void(int)>& progress) {
    const int step = ProgressStep(int(surveys.size()));
    CompTotals rows;
    rows.reserve(surveys.size());
    int done = 0;
    for (const ComparedSurvey& survey : surveys) {
        // Progress is reported before each survey is scored, so the first call is 0 and the last
        // is (count - 1) * step. With 3 surveys the values are 0, 33 and 66, and 100 is never
        // reached here.
        if (progress)
            progress(std::min(100, done * step));
        rows.append(CompareRow(survey));
        ++done;
    }
    return rows;
}

QString GetGroup(int slot) {
    if (slot < 1 || slot > ChartSlotCount)
        return {};
    return GroupTransformer(QString::fromLatin1(SymptomGroups[slot - 1].code));
}

QString GetGroupLabel(int slot) {
    if (slot < 1 || slot > ChartSlotCount)
        return {};
    return QString::fromLatin1(kBarLabels[slot - 1]);
}

std::array<int, ChartSlotCount> ChartGroups(const CompTotals& rows, Concern which) {
    std::array<int, ChartSlotCount> sums{};
    // Rows are matched by display title, not by code. A row whose concern has no title already
    // carries score 0 from CompareRow, so it adds nothing to any slot.
    for (int slot = 1; slot <= ChartSlotCount; ++slot) {
        const QString title = GetGroup(slot);
        for (const CompTotalsRow& row : rows) {
            if (which == Concern::Primary && row.GroupOne == title)
                sums[slot - 1] += row.GroupOneScore;
            else if (which == Concern::Secondary && row.GroupTwo == title)
                sums[slot - 1] += row.GroupTwoScore;
        }
    }
    return sums;
}

QList<GroupLine> ConcernTotalsOverTime(const CompTotals& rows) {
    QList<GroupLine> lines;
    for (int g = 0; g < GroupCount; ++g) {
        const QString code = QString::fromLatin1(SymptomGroups[g].code);
        const bool concern = std::any_of(rows.begin(), rows.end(), [&](const CompTotalsRow& row) {
            return row.PrimaryGroup == code || row.SecondaryGroup == code;
        });
        if (!concern)
            continue;
        // The line holds every row's total for the group, including surveys where the group was
        // not a concern, so it has exactly one point per row.
        GroupLine line{code, {}};
        for (const CompTotalsRow& row : rows)
            line.points.append({row.Surv_date, row.GroupTotals[g]});
        lines.append(line);
    }
    return lines;
}

QByteArray CompTotalsCsv(const CompTotals& rows) {
    QString text = QStringLiteral("Survey Date,Group One,G1 Score,Group Two,G2 Score\r\n");
    for (const CompTotalsRow& row : rows) {
        text +=
            QStringList{csvField(DateText::toDb(row.Surv_date)), csvField(row.GroupOne),
                        QString::number(row.GroupOneScore), csvField(row.GroupTwo), QString::number(row.GroupTwoScore)}
                .join(u',') +
            QStringLiteral("\r\n");
    }
    return text.toUtf8();
}
