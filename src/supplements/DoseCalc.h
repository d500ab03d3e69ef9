#pragma once

#include "core/TextRules.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The arithmetic and text rules behind the dosage schedule, kept apart from the screens so
// the dosage screen, the scheduler and the supplement wizard share one copy.
namespace DoseCalc {

// The pipe-list rules live with the other text rules, so the catalogue import checks by the same ones.
using ::BottleSizes;
using ::MaxBottleSize;
using ::MaxBottleSizes;
using ::PipeItems;

// The items as a drop-down shows them: last item first.
QStringList LoadPipeList(const QString& text);

// Pills a day at the eight times of day may not exceed pills per dose x doses per day.
struct TotalsCheck {
    bool fits = true;
    int limit = 0;
    int sum = 0;
};
// Empty or unreadable texts count as 0.
TotalsCheck CheckScheduleTotals(const QString& pills, const QString& doses, const QStringList& timesOfDay);
QString TotalsMessage(int limit);

// The refill date: today + bottles x size / (pills x doses) days. Whole days are added as
// calendar days and the fraction as clock time, so a course crossing a daylight-saving change
// ends at the same clock time; a clock time the change skips becomes the first moment after
// the skip. Nothing when pills or doses is 0 (no dose, no date) or the date would pass the
// year 9999.
std::optional<QDateTime> FigureDate(const QDate& today, int bottles, int bottleSize, int pills, int doses);
// How the refill date is shown: the locale's short date, with the time only when it has one.
QString DisplayDate(const QDateTime& when);

// Keeps "Take <n>" of the instructions in step with the pills spin box now at value.
QString ReplacePills(const QString& instructions, int value);
// Keeps "supplement(s) <n>" (or "scoop(s)", "dropperful(s)", "teaspoon(s) <n>") in step with the
// doses spin box now at value.
QString ReplaceDoses(const QString& instructions, int value);
// Keeps " sending <n> bottles" at the end of the instructions in step with the number of
// bottles after the user changed it from before to now; one bottle is never mentioned.
QString ReplaceBottles(const QString& instructions, int before, int now);
// "Take <n>" and "supplement(s) <n>" for a change straight from one number to another (the
// bottle wizard's choice), which the steps of one above do not reach.
QString ReplacePills(const QString& instructions, int from, int to);
QString ReplaceDoses(const QString& instructions, int from, int to);
// Makes the instructions say how many bottles are sent, whatever they said before: the
// phrase is changed where it stands, added at the end, or removed for one bottle.
QString SetBottles(const QString& instructions, int bottles);

// Pills a day at the eight times of day that fall short of pills x doses: the question
// whether to keep them so.
QString ShortTimesQuestion(int sum, int pills, int doses);

} // namespace DoseCalc
