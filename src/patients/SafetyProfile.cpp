/*
 * Holds a patient's safety profile as a list of coded items with a date, together with the fixed
 * catalogue of safety classes. An item whose code is a known class shows as that class's caption;
 * Other items and unknown codes are free text. Load and Save keep the profile in PtSafety, one row
 * per item. An empty profile is saved as a single NothingCode row, which Load drops as an item
 * while keeping its date. The summary and report texts and the confirmation test go by recorded()
 * and asOf.
 */
#include "patients/SafetyProfile.h"

#include "data/Database.h"
#include "data/DateText.h"

#include <QLocale>

namespace {

QString shortDate(const QDate& day) {
    return QLocale().toString(day, QLocale::ShortFormat);
}

} // namespace

// A linear scan; any item with the code counts, whatever its detail.
bool SafetyProfile::has(const QString& code) const {
    for (const SafetyItem& item : items)
        if (item.code == code)
            return true;
    return false;
}

// Skips the Nothing marker and every known class code, leaving Other items and unknown codes by
// their caption, with blank ones dropped.
QStringList SafetyProfile::freeText() const {
    QStringList out;
    for (const SafetyItem& item : items) {
        if (item.code == SafetyProfiles::NothingCode || SafetyProfiles::classFor(item.code))
            continue;
        const QString text = SafetyProfiles::captionOf(item).trimmed();
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// Yields known codes in catalogue order rather than stored order, each once even if stored twice.
QStringList SafetyProfile::codes() const {
    QStringList out;
    for (const SafetyClass& c : SafetyProfiles::classes())
        if (has(c.code))
            out << c.code;
    return out;
}

namespace SafetyProfiles {

// This order is the order of the panel's boxes and of captions in summaries. The panel adds a
// heading at each change of kind, so classes of one kind must stay together.
const QList<SafetyClass>& classes() {
    using K = SafetyKind;
    static const QList<SafetyClass> all{
        {QStringLiteral("pregnant"), QStringLiteral("Pregnant"), K::Status},
        {QStringLiteral("breastfeeding"), QStringLiteral("Breastfeeding"), K::Status},
        {QStringLiteral("anticoagulants"), QStringLiteral("Anticoagulants/antiplatelets"), K::Medicine},
        {QStringLiteral("ssri_snri"), QStringLiteral("SSRIs/SNRIs"), K::Medicine},
        {QStringLiteral("maoi"), QStringLiteral("MAO inhibitors"), K::Medicine},
        {QStringLiteral("lithium"), QStringLiteral("Lithium"), K::Medicine},
        {QStringLiteral("levothyroxine"), QStringLiteral("Levothyroxine"), K::Medicine},
        {QStringLiteral("diabetes_medicines"), QStringLiteral("Diabetes medicines"), K::Medicine},
        {QStringLiteral("blood_pressure_medicines"), QStringLiteral("Blood-pressure medicines"), K::Medicine},
        {QStringLiteral("diuretics"), QStringLiteral("Diuretics"), K::Medicine},
        {QStringLiteral("statins"), QStringLiteral("Statins"), K::Medicine},
        {QStringLiteral("digoxin"), QStringLiteral("Digoxin"), K::Medicine},
        {QStringLiteral("immunosuppressants"), QStringLiteral("Immunosuppressants"), K::Medicine},
        {QStringLiteral("oral_contraceptives"), QStringLiteral("Oral contraceptives"), K::Medicine},
        {QStringLiteral("kidney_disease"), QStringLiteral("Kidney disease"), K::Condition},
        {QStringLiteral("liver_disease"), QStringLiteral("Liver disease"), K::Condition},
        {QStringLiteral("gallstones"), QStringLiteral("Gallstones"), K::Condition},
        {QStringLiteral("high_blood_pressure"), QStringLiteral("High blood pressure"), K::Condition},
        {QStringLiteral("autoimmune_thyroid"), QStringLiteral("Autoimmune thyroid disease"), K::Condition},
        {QStringLiteral("bleeding_disorder"), QStringLiteral("Bleeding disorder"), K::Condition},
        {QStringLiteral("surgery_planned"), QStringLiteral("Surgery planned in the next two weeks"), K::Condition},
    };
    return all;
}

// Returns a pointer into the static list, which lives for the whole program; unknown codes give
// null.
const SafetyClass* classFor(const QString& code) {
    for (const SafetyClass& c : classes())
        if (c.code == code)
            return &c;
    return nullptr;
}

QString captionOf(const SafetyItem& item) {
    if (const SafetyClass* c = classFor(item.code))
        return c->caption;
    // An Other item shows only its detail, with no code in front.
    if (item.code == OtherCode)
        return item.detail;
    // Unknown to this version: the clinician still sees what was stored.
    return item.detail.isEmpty() ? item.code : item.code + QStringLiteral(": ") + item.detail;
}

SafetyProfile Load(Database& db, int patientId) {
    SafetyProfile p;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT Item, Detail, AsOf FROM PtSafety WHERE PatID = ? ORDER BY ID"), {patientId});
    while (q.next()) {
        // Codes are trimmed. The Nothing row adds no item, but its date still counts toward asOf.
        const QString code = q.value(0).toString().trimmed();
        if (code != NothingCode)
            p.items << SafetyItem{code, q.value(1).toString()};
        // Rows saved together share their date; a row confirmed apart counts from the oldest.
        const QDate day = DateText::fromDb(q.value(2).toString()).date();
        // For example, rows dated day 10 and day 3 give an asOf of day 3.
        if (day.isValid() && (!p.asOf.isValid() || day < p.asOf))
            p.asOf = day;
    }
    return p;
}

void Save(Database& db, int patientId, const SafetyProfile& profile) {
    // asOf is taken from the profile as given, so the caller must date a changed profile before
    // saving.
    const QString asOf = DateText::toDb(profile.asOf);
    // The old rows are removed and the new ones written inside one db.transaction call.
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM PtSafety WHERE PatID = ?"), {patientId});
        QList<SafetyItem> rows;
        // Stored Nothing markers and blank Other items are dropped. If nothing is left, one
        // Nothing row is written so the profile's date is still stored.
        for (const SafetyItem& item : profile.items)
            if (item.code != NothingCode && !(item.code == OtherCode && item.detail.trimmed().isEmpty()))
                rows << item;
        if (rows.isEmpty())
            rows << SafetyItem{NothingCode, {}};
        for (const SafetyItem& item : rows)
            db.exec(QStringLiteral("INSERT INTO PtSafety (PatID, Item, Detail, AsOf) VALUES (?, ?, ?, ?)"),
                    {patientId, item.code, item.detail.isEmpty() ? QVariant() : QVariant(item.detail), asOf});
    });
}

void Confirm(Database& db, int patientId, const QDate& day) {
    // Re-dates every row of the patient without touching the items; a patient with no rows is left
    // unchanged.
    db.exec(QStringLiteral("UPDATE PtSafety SET AsOf = ? WHERE PatID = ?"), {DateText::toDb(day), patientId});
}

bool NeedsConfirming(const SafetyProfile& profile, const QDate& today, int months) {
    // True only when the profile is recorded and its date plus months falls strictly before today.
    // For example, an asOf on the 10th with months = 6 needs confirming from the 11th, six months
    // later.
    return profile.recorded() && profile.asOf.addMonths(months) < today;
}

QString SummaryText(const SafetyProfile& profile) {
    if (!profile.recorded())
        return QStringLiteral("Safety: not recorded");
    QStringList parts;
    for (const QString& code : profile.codes())
        parts << classFor(code)->caption;
    parts << profile.freeText();
    // A recorded profile with nothing listed gets the "nothing to declare" form.
    if (parts.isEmpty())
        return QStringLiteral("Safety: nothing to declare (as of %1)").arg(shortDate(profile.asOf));
    return QStringLiteral("Safety (as of %1): %2").arg(shortDate(profile.asOf), parts.join(QStringLiteral("; ")));
}

QString ReportText(const SafetyProfile& profile) {
    if (!profile.recorded())
        return QStringLiteral("Not recorded.");
    QStringList lines{QStringLiteral("As of %1:").arg(shortDate(profile.asOf))};
    for (const QString& code : profile.codes())
        lines << classFor(code)->caption;
    lines << profile.freeText();
    // If only the date line is present, nothing was listed.
    if (lines.size() == 1)
        lines << QStringLiteral("Nothing to declare.");
    return lines.join(u'\n');
}

} // namespace SafetyProfiles
