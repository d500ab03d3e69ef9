#pragma once

#include "supplements/ScheduleStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class Database;
struct Services;

// An adult tolerable upper intake level per day (a NutrientLimit row).
struct NutrientLimitRow {
    QString Nutrient; // code, e.g. zinc_mg
    QString Caption;  // e.g. Zinc
    QString Unit;     // e.g. mg
    double UpperLimit = 0;
};

// One product of a schedule as the check sees it: how many units a day, and what one unit holds.
struct DoseProduct {
    QString name;
    double unitsPerDay = 0;
    QHash<QString, double> perUnit; // nutrient code -> amount in one unit
};

struct DoseShare {
    QString product;
    double amount = 0; // per day
    friend bool operator==(const DoseShare&, const DoseShare&) = default;
};

// A nutrient whose daily total goes above its limit, with the products that make it up.
struct DoseExcess {
    NutrientLimitRow limit;
    double total = 0;
    QList<DoseShare> shares;
    // The product whose leaving out alone brings the total within the limit (the smallest share
    // that does); empty when no single product does.
    QString singleRemoval;
};

namespace DoseCheck {

// The daily totals of the products, against the limits in the limits' order; only the
// nutrients above their limit are returned.
QList<DoseExcess> CombinedDoses(const QList<DoseProduct>& products, const QList<NutrientLimitRow>& limits);

// One block per nutrient: "Zinc: 90 mg a day (upper limit 40 mg)", an indented line per
// contributing product ("Zinc Picolinate 15: 15 mg") and the one removal that would bring it
// within the limit, or that none does. Empty text when nothing is above.
QString WarningLines(const QList<DoseExcess>& excesses);

// Zinc taken for long without copper lowers copper; from this much a day the schedule should
// carry some copper.
inline constexpr double ZincNeedingCopperMg = 25;
// "Zinc: 30 mg a day and no copper ..." when the products' zinc reaches ZincNeedingCopperMg and
// none of them holds copper; empty text otherwise.
QString ZincWithoutCopperNote(const QList<DoseProduct>& products);

// The clinician review report's paragraph: a heading and the lines, then the zinc note; empty
// when there is neither.
QString ReportText(const QList<DoseExcess>& excesses, const QString& note = {});

// The products of the patient's whole current schedule as CheckSchedule counts them.
QList<DoseProduct> ScheduleProducts(Database& db, int patientId, const QList<ScheduleRecord>& schedule,
                                    std::optional<int> surveyId, const QDateTime& now);

// Units a day of a scheduled row: pills per dose times doses per day, or the sum of the
// times of day when those are not set.
double UnitsPerDay(const ScheduleRecord& row);

// The patient's whole current schedule checked against the limits: the rows about to be
// stored (or stored for the survey) plus the patient's other rows whose refill date is still
// ahead. A product the schedule names again replaces its earlier row; of the same product in
// several earlier rows only the latest counts. Rows of surveyId itself are the schedule.
QList<DoseExcess> CheckSchedule(Database& db, int patientId, const QList<ScheduleRecord>& schedule,
                                std::optional<int> surveyId, const QDateTime& now);
// The clinician report's paragraph for that schedule: ReportText of its excesses and zinc note.
QString ScheduleReportText(Database& db, int patientId, const QList<ScheduleRecord>& schedule,
                           std::optional<int> surveyId, const QDateTime& now);

// The check before a schedule is stored: true when nothing is above its limit or the clinician
// answered "Save anyway?" with Yes; false to go back and change the schedule. A zinc note alone
// is shown and does not stop the save.
bool ConfirmSchedule(Services& s, Database& db, int patientId, const QList<ScheduleRecord>& schedule,
                     std::optional<int> surveyId);

} // namespace DoseCheck
