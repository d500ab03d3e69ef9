/*
 * Reads, checks and writes the clinic record kept as the first row of the CoData table. Validate
 * checks the required fields in a fixed order and reports only the first one missing. Load maps
 * the lowest-ID row into a ClinicData, and Save updates that same row or inserts one inside a
 * single transaction.
 */
#include "clinic/Clinic.h"

#include "data/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A NULL column gives an empty string, so callers only need isEmpty checks.
QString textOf(const QSqlRecord& row, const char* field) {
    const QVariant v = row.value(QLatin1String(field));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

namespace Clinic {

// Checks run in Field order and return at the first failure: a record missing both name and fax
// reports only Field::Name. Only the first practitioner is required.
std::optional<Problem> Validate(const ClinicData& c) {
    if (c.CoName.isEmpty())
        return Problem{Field::Name, QStringLiteral("Clinic name must be entered.")};
    if (c.CoAddress.isEmpty())
        return Problem{Field::Address, QStringLiteral("Clinic address must be entered.")};
    if (c.CoCity.isEmpty())
        return Problem{Field::City, QStringLiteral("Clinic city must be entered.")};
    if (c.CoState.isEmpty())
        return Problem{Field::State, QStringLiteral("Clinic state must be entered.")};
    if (c.CoZip.isEmpty())
        return Problem{Field::Zip, QStringLiteral("Clinic zip code must be entered.")};
    if (!HasDigits(c.CoPhone))
        return Problem{Field::Phone, QStringLiteral("Clinic phone must be entered.")};
    if (!HasDigits(c.CoFax))
        return Problem{Field::Fax, QStringLiteral("Clinic fax must be entered.")};
    if (c.CoPrac[0].isEmpty())
        return Problem{Field::Prac1, QStringLiteral("At least one clinican must be entered.")};
    return std::nullopt;
}

std::optional<ClinicData> Load(Database& db) {
    // ORDER BY ID LIMIT 1 picks the same row that Save's min(ID) update targets, so reading and
    // writing agree even if extra rows exist.
    const auto row = db.firstRow(QStringLiteral("SELECT * FROM CoData ORDER BY ID LIMIT 1"));
    if (!row)
        return std::nullopt;
    ClinicData c;
    c.CoName = textOf(*row, "CoName");
    c.CoAddress = textOf(*row, "CoAddress");
    c.CoCity = textOf(*row, "CoCity");
    c.CoState = textOf(*row, "CoState");
    c.CoZip = textOf(*row, "CoZip");
    c.CoPhone = textOf(*row, "CoPhone");
    c.CoFax = textOf(*row, "CoFax");
    const char* prac[] = {"CoPrac1", "CoPrac2", "CoPrac3", "CoPrac4", "CoPrac5"};
    for (int i = 0; i < 5; ++i)
        c.CoPrac[i] = textOf(*row, prac[i]);
    return c;
}

void Save(Database& db, const ClinicData& c) {
    // Values follow the column order of both statements below (phone and fax before city), not the
    // struct's order; keep all three lists aligned when adding a field.
    const QVariantList values{c.CoName, c.CoAddress, c.CoPhone,   c.CoFax,     c.CoCity,    c.CoState,
                              c.CoZip,  c.CoPrac[0], c.CoPrac[1], c.CoPrac[2], c.CoPrac[3], c.CoPrac[4]};
    // Writing first takes the write lock at once, so two workstations saving together
    // queue up instead of both finding the table empty and adding a row each.
    db.transaction([&] {
        const QSqlQuery update = db.exec(
            QStringLiteral("UPDATE CoData SET CoName = ?, CoAddress = ?, CoPhone = ?, CoFax = ?, CoCity = ?, "
                           "CoState = ?, CoZip = ?, CoPrac1 = ?, CoPrac2 = ?, CoPrac3 = ?, CoPrac4 = ?, CoPrac5 = ? "
                           "WHERE ID = (SELECT min(ID) FROM CoData)"),
            values);
        // An update that touched a row means the record existed; only an empty table reaches the
        // insert.
        if (update.numRowsAffected() > 0)
            return;
        db.exec(
            QStringLiteral("INSERT INTO CoData (CoName, CoAddress, CoPhone, CoFax, CoCity, CoState, CoZip, "
                           "CoPrac1, CoPrac2, CoPrac3, CoPrac4, CoPrac5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
    });
}

} // namespace Clinic
