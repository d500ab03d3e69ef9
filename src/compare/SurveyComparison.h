#pragma once

#include "analysis/GroupScoring.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <functional>

class Database;

// One compared survey (a _CompTotals row): its date and its two concerns by display title,
// empty with 0 where the survey has no such concern.
struct CompTotalsRow {
    QDateTime Surv_date;
    QString GroupOne;
    int GroupOneScore = 0;
    QString GroupTwo;
    int GroupTwoScore = 0;
    // What the chart of totals over time needs besides: the concern codes and every total.
    QString PrimaryGroup;
    QString SecondaryGroup;
    GroupTotalList GroupTotals{};

    friend bool operator==(const CompTotalsRow&, const CompTotalsRow&) = default;
};
using CompTotals = QList<CompTotalsRow>;

// A stored survey as the comparison reads it.
struct ComparedSurvey {
    QDateTime date;
    QString answers; // Surv_Ans
};

// The patient's completed surveys dated from..to, both ends included, oldest first.
QList<ComparedSurvey> SurveysInRange(Database& db, int patientId, const QDateTime& from, const QDateTime& to);

// A survey's row, scored from its stored answers alone.
CompTotalsRow CompareRow(const ComparedSurvey& survey);

// How far the progress bar moves per survey: 100 / count to the nearest whole number, a
// half to the even one.
int ProgressStep(int count);

// The rows of the surveys, in their order. Before each survey progress gets the progress so
// far: the step times the surveys done, at most 100.
CompTotals CompareSurveys(const QList<ComparedSurvey>& surveys, const std::function<void(int)>& progress = {});

// The chart's fifteen bars, slot 1 to 15, in range-table order.
inline constexpr int ChartSlotCount = GroupCount;
// The display title a slot's rows are matched by; empty outside 1..15.
QString GetGroup(int slot);
// The slot's bar label.
QString GetGroupLabel(int slot);

// Which concern the chart sums.
enum class Concern { Primary, Secondary };
// Per slot, the sum of the concern's scores over the rows whose concern is the slot's group.
std::array<int, ChartSlotCount> ChartGroups(const CompTotals& rows, Concern which);

// One line of the chart of totals over time: a group's total in every compared survey.
struct GroupLine {
    QString code;
    QList<std::pair<QDateTime, int>> points;
};
// A line for each group that was a concern (primary or secondary) in any row, range-table order.
QList<GroupLine> ConcernTotalsOverTime(const CompTotals& rows);

// The rows as CSV text: a header line and one line per row, dates as stored, lines ended by CRLF.
QByteArray CompTotalsCsv(const CompTotals& rows);
