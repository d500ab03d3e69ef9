/*
 * Checks a supplement schedule against the adult upper limits in NutrientLimit. ScheduleProducts
 * merges the rows being saved with the patient's other running SupSch rows. Each becomes a product
 * with its units a day and its per-unit nutrients from VitNutrient. CombinedDoses totals each
 * limited nutrient, the text helpers put the result into words, and ConfirmSchedule asks before a
 * save. An empty NutrientLimit table turns every check off.
 */
#include "supplements/DoseCheck.h"

#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "data/Database.h"
#include "data/DateText.h"

#include <QSet>
#include <algorithm>

namespace {

// Amounts print as the catalogue gives them: 30, 12.5, 0.25.
QString amountText(double value) {
    // Two decimals, then trailing zeros and a bare point are dropped: 12.5 gives "12.50", then
    // "12.5", and 30 gives "30".
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString key(const QString& product) {
    // Trimmed and case-folded, so " Zinc " and "zinc" count as one product when rows are merged.
    return product.trimmed().toCaseFolded();
}

QList<NutrientLimitRow> loadLimits(Database& db) {
    QList<NutrientLimitRow> limits;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT Nutrient, Caption, Unit, UpperLimit FROM NutrientLimit ORDER BY rowid"));
    while (q.next())
        limits.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble()});
    return limits;
}

// What one unit of a product holds, by its catalogue name (first row of that name).
QHash<QString, double> nutrientsOf(Database& db, const QString& product) {
    QHash<QString, double> amounts;
    // An unknown name finds no VitID and gives an empty hash, so that product adds 0 to every
    // nutrient.
    QSqlQuery q = db.exec(QStringLiteral("SELECT Nutrient, Amount FROM VitNutrient WHERE VitID = "
                                         "(SELECT VitID FROM Vitamins WHERE Vit = ? ORDER BY VitID LIMIT 1)"),
                          {product.trimmed()});
    while (q.next())
        amounts.insert(q.value(0).toString(), q.value(1).toDouble());
    return amounts;
}

// The patient's rows still running (refill date ahead), other than those of surveyId, latest first.
QList<ScheduleRecord> runningRows(Database& db, int patientId, std::optional<int> surveyId, const QDateTime& now) {
    // SurID IS NULL is kept explicitly because NULL <> ? is never true in SQL; with no survey, -1
    // is bound. Rows come newest first, so ScheduleProducts keeps the newest row of each name.
    QSqlQuery q = db.exec(QStringLiteral("SELECT Supplement, Numperday, Timesperday, UA, BF, TenAM, Lunch, ThreePM, "
                                         "Supper, SevenPM, BS FROM SupSch WHERE PatID = ? AND expdate > ? "
                                         "AND (SurID IS NULL OR SurID <> ?) ORDER BY ID DESC"),
                          {patientId, DateText::toDb(now), surveyId ? QVariant(*surveyId) : QVariant(-1)});
    QList<ScheduleRecord> rows;
    while (q.next()) {
        ScheduleRecord r;
        r.Supplement = q.value(0).toString();
        r.Numperday = q.value(1).toInt();
        r.Timesperday = q.value(2).toInt();
        // Filled from columns 3 to 10, in the order of the SELECT.
        QString* times[] = {&r.UA, &r.BF, &r.TenAM, &r.Lunch, &r.ThreePM, &r.Supper, &r.SevenPM, &r.BS};
        for (int i = 0; i < 8; ++i)
            *times[i] = q.value(3 + i).toString();
        rows.append(r);
    }
    return rows;
}

} // namespace

namespace DoseCheck {

QList<DoseExcess> CombinedDoses(const QList<DoseProduct>& products, const QList<NutrientLimitRow>& limits) {
    QList<DoseExcess> out;
    for (const NutrientLimitRow& limit : limits) {
        DoseExcess e;
        e.limit = limit;
        for (const DoseProduct& p : products) {
            // A nutrient the product lacks reads as 0 and is skipped, so the shares list only
            // products that contribute.
            const double amount = p.perUnit.value(limit.Nutrient) * p.unitsPerDay;
            if (amount <= 0)
                continue;
            e.total += amount;
            e.shares.append({p.name, amount});
        }
        // A total that only rounding puts above the limit is not above it.
        const double ceiling = limit.UpperLimit * (1 + 1e-9);
        if (e.total <= ceiling)
            continue;
        double removed = 0;
        for (const DoseShare& share : e.shares) {
            // Picks the smallest share whose removal alone brings the total within the ceiling; on
            // a tie, the first wins. With limit 40 and shares 30 and 15 (total 45), either removal
            // fits, so the 15 is named.
            if (e.total - share.amount <= ceiling && (e.singleRemoval.isEmpty() || share.amount < removed)) {
                e.singleRemoval = share.product;
                removed = share.amount;
            }
        }
        out.append(e);
    }
    return out;
}

QString WarningLines(const QList<DoseExcess>& excesses) {
    QStringList lines;
    for (const DoseExcess& e : excesses) {
        const QString& unit = e.limit.Unit;
        lines << QStringLiteral("%1: %2 %3 a day (upper limit %4 %3)")
                     .arg(e.limit.Caption, amountText(e.total), unit, amountText(e.limit.UpperLimit));
        for (const DoseShare& share : e.shares)
            lines << QStringLiteral("    %1: %2 %3").arg(share.product, amountText(share.amount), unit);
        // Each excess gives a heading line, one indented line per product, and one line on single
        // removal.
        lines << (e.singleRemoval.isEmpty()
                      ? QStringLiteral("    No single product left out brings it within the limit.")
                      : QStringLiteral("    Leaving out %1 alone brings it within the limit.").arg(e.singleRemoval));
    }
    return lines.join(u'\n');
}

QString ZincWithoutCopperNote(const QList<DoseProduct>& products) {
    double zinc = 0;
    for (const DoseProduct& p : products) {
        // Any copper anywhere in the schedule suppresses the note, however much zinc there is.
        if (p.perUnit.value(QStringLiteral("copper_mg")) * p.unitsPerDay > 0)
            return {};
        zinc += p.perUnit.value(QStringLiteral("zinc_mg")) * p.unitsPerDay;
    }
    // The same small tolerance as the limits, so a total that only rounding puts below the
    // threshold still counts.
    if (zinc < ZincNeedingCopperMg * (1 - 1e-9))
        return {};
    return QStringLiteral("Zinc: %1 mg a day and no copper in the schedule. Taken for months, zinc from %2 mg a "
                          "day can lower copper; consider a product that carries copper.")
        .arg(amountText(zinc), amountText(ZincNeedingCopperMg));
}

QString ReportText(const QList<DoseExcess>& excesses, const QString& note) {
    QStringList parts;
    if (!excesses.isEmpty())
        parts << QStringLiteral("Combined daily doses above the adult upper limit:\n") + WarningLines(excesses);
    if (!note.isEmpty())
        parts << note;
    // Empty when there is neither an excess nor a note.
    return parts.join(u'\n');
}

double UnitsPerDay(const ScheduleRecord& row) {
    // Pills times doses when both are set. Otherwise the eight time-of-day boxes are summed, with
    // blank, unreadable or negative ones counted as 0; for example, Numperday 0 with boxes "2" and
    // "1" gives 3.
    if (row.Numperday > 0 && row.Timesperday > 0)
        return double(row.Numperday) * row.Timesperday;
    double sum = 0;
    for (const QString* t :
         {&row.UA, &row.BF, &row.TenAM, &row.Lunch, &row.ThreePM, &row.Supper, &row.SevenPM, &row.BS})
        sum += std::max(0, t->trimmed().toInt());
    return sum;
}

QList<DoseProduct> ScheduleProducts(Database& db, int patientId, const QList<ScheduleRecord>& schedule,
                                    std::optional<int> surveyId, const QDateTime& now) {
    // Every row being saved is kept, even with repeated names; a running row joins only when its
    // name is not yet present.
    QList<ScheduleRecord> rows = schedule;
    QSet<QString> named;
    for (const ScheduleRecord& r : schedule)
        named.insert(key(r.Supplement));
    for (const ScheduleRecord& r : runningRows(db, patientId, surveyId, now)) {
        if (named.contains(key(r.Supplement)))
            continue;
        named.insert(key(r.Supplement));
        rows.append(r);
    }
    QList<DoseProduct> products;
    // Nutrients are read by name, with one query per row.
    for (const ScheduleRecord& r : rows)
        products.append({r.Supplement, UnitsPerDay(r), nutrientsOf(db, r.Supplement)});
    return products;
}

QList<DoseExcess> CheckSchedule(Database& db, int patientId, const QList<ScheduleRecord>& schedule,
                                std::optional<int> surveyId, const QDateTime& now) {
    const QList<NutrientLimitRow> limits = loadLimits(db);
    // Returns before any schedule is read when no limits are set up.
    if (limits.isEmpty())
        return {};
    return CombinedDoses(ScheduleProducts(db, patientId, schedule, surveyId, now), limits);
}

QString ScheduleReportText(Database& db, int patientId, const QList<ScheduleRecord>& schedule,
                           std::optional<int> surveyId, const QDateTime& now) {
    const QList<NutrientLimitRow> limits = loadLimits(db);
    if (limits.isEmpty())
        return {};
    const QList<DoseProduct> products = ScheduleProducts(db, patientId, schedule, surveyId, now);
    return ReportText(CombinedDoses(products, limits), ZincWithoutCopperNote(products));
}

bool ConfirmSchedule(Services& s, Database& db, int patientId, const QList<ScheduleRecord>& schedule,
                     std::optional<int> surveyId) {
    const QList<NutrientLimitRow> limits = loadLimits(db);
    if (limits.isEmpty())
        return true;
    // now comes from the service clock, so running rows are those whose refill date lies after it.
    const QList<DoseProduct> products = ScheduleProducts(db, patientId, schedule, surveyId, s.clock.now());
    const QList<DoseExcess> excesses = CombinedDoses(products, limits);
    const QString note = ZincWithoutCopperNote(products);
    // With nothing above a limit, the zinc note is only shown, not asked about, and the save goes
    // on.
    if (excesses.isEmpty()) {
        if (!note.isEmpty())
            s.messages.show(note, ErrorTrap::ProductTitle, MsgIcon::Information);
        return true;
    }
    QString text = QStringLiteral("Together with the patient's other current supplements, this schedule "
                                  "goes above the adult upper limit for a day:\n\n") +
                   WarningLines(excesses);
    if (!note.isEmpty())
        text += QStringLiteral("\n\n") + note;
    text += QStringLiteral("\n\nSave anyway? No goes back to change the schedule.");
    // A hasty Return goes back rather than past the warning.
    return s.messages.askYesNoDefaultNo(text, ErrorTrap::ProductTitle, MsgIcon::Exclamation);
}

} // namespace DoseCheck
