/*
 * Reads and writes the Vitamins table as CatalogueProduct values. All reads share one 24-column
 * SELECT and one reader that takes the columns by position, so kColumns and readProduct must
 * change together; the lists and the search only append WHERE and ORDER BY clauses. The writes
 * share one column list and a value list in the same order. Beside them goes Vitfold, the
 * case-folded name that the search matches on.
 */
#include "supplements/CatalogueRows.h"

#include "core/AppError.h"
#include "data/Database.h"
#include "data/SearchText.h"

#include <QSqlQuery>

namespace {

// Ends in a space so a clause can be appended directly; the column positions here are the indexes
// readProduct reads.
const QString kColumns = QStringLiteral(
    "SELECT VitID, Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, NumberperDay, VitSugestions, TabSheetName, "
    "Alert, AlertText, Vegetarian, SupType, SupBotQuans, DefBotQuan, CRGInfo, "
    "UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS FROM Vitamins ");

// A NULL integer becomes an empty optional rather than 0, and orNull writes it back as NULL.
std::optional<int> number(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

// A null column stays a null QString, so readers can tell "no value" from "empty".
QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

CatalogueProduct readProduct(const QSqlQuery& q) {
    CatalogueProduct p;
    p.VitID = q.value(0).toInt();
    p.Vit = text(q.value(1));
    p.VitDesc = text(q.value(2));
    p.AnswerLink = text(q.value(3));
    p.AnswerLinkS = text(q.value(4));
    p.VitsperDay = number(q.value(5));
    p.NumberperDay = number(q.value(6));
    p.VitSugestions = text(q.value(7));
    p.TabSheetName = text(q.value(8));
    p.Alert = number(q.value(9));
    p.AlertText = text(q.value(10));
    p.Vegetarian = number(q.value(11));
    p.SupType = number(q.value(12));
    p.SupBotQuans = text(q.value(13));
    p.DefBotQuan = text(q.value(14));
    p.CRGInfo = text(q.value(15));
    p.UA = text(q.value(16));
    p.BF = text(q.value(17));
    p.TenAM = text(q.value(18));
    p.Lunch = text(q.value(19));
    p.ThreePM = text(q.value(20));
    p.Supper = text(q.value(21));
    p.SevenPM = text(q.value(22));
    p.BS = text(q.value(23));
    return p;
}

// rest is appended to the shared SELECT, and values bind to its ? placeholders in order.
QList<CatalogueProduct> readAll(Database& db, const QString& rest, const QVariantList& values = {}) {
    QSqlQuery q = db.exec(kColumns + rest, values);
    QList<CatalogueProduct> products;
    while (q.next())
        products.append(readProduct(q));
    return products;
}

} // namespace

std::optional<CatalogueProduct> ReadCatalogueRow(Database& db, int vitId) {
    const QList<CatalogueProduct> rows = readAll(db, QStringLiteral("WHERE VitID = ?"), {vitId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<CatalogueProduct> ReadCatalogueList(Database& db, CatalogueList list) {
    // Equal names fall back to VitID, so a list never reorders between two reads.
    switch (list) {
    case CatalogueList::All:
        return readAll(db, QStringLiteral("ORDER BY Vit, VitID"));
    case CatalogueList::Vegetarian:
        return readAll(db, QStringLiteral("WHERE Vegetarian = 1 ORDER BY VitID"));
    case CatalogueList::VegetarianCorvane:
        return readAll(db, QStringLiteral("WHERE Vegetarian = 1 AND SupType = 0 ORDER BY VitID"));
    case CatalogueList::VegetarianPhytora:
        return readAll(db, QStringLiteral("WHERE Vegetarian = 1 AND SupType = 1 ORDER BY VitID"));
    case CatalogueList::CorvaneByName:
        return readAll(db, QStringLiteral("WHERE SupType = 0 ORDER BY Vit, VitID"));
    case CatalogueList::PhytoraByName:
        return readAll(db, QStringLiteral("WHERE SupType = 1 ORDER BY Vit, VitID"));
    case CatalogueList::Corvane:
        return readAll(db, QStringLiteral("WHERE SupType = 0 ORDER BY VitID"));
    case CatalogueList::Phytora:
        return readAll(db, QStringLiteral("WHERE SupType = 1 ORDER BY VitID"));
    }
    // Reached only for a value outside the enumerators, which gives an empty list.
    return {};
}

QList<CatalogueProduct> SearchCatalogue(Database& db, CatalogueSearchScope scope, const QString& text) {
    // Each scope ends in AND so it joins the name condition below; Any adds nothing, leaving WHERE
    // directly before that condition.
    QString where;
    switch (scope) {
    case CatalogueSearchScope::Any:
        break;
    case CatalogueSearchScope::Vegetarian:
        where = QStringLiteral("Vegetarian = 1 AND ");
        break;
    case CatalogueSearchScope::Corvane:
        where = QStringLiteral("SupType = 0 AND ");
        break;
    case CatalogueSearchScope::Phytora:
        where = QStringLiteral("SupType = 1 AND ");
        break;
    }
    try {
        // Matches the folded pattern anywhere in Vitfold, or in the case-folded name when Vitfold
        // is NULL. Backslash is the escape character, so a backslash-escaped pattern matches % and
        // _ literally.
        return readAll(
            db,
            QStringLiteral("WHERE ") + where +
                QStringLiteral("coalesce(Vitfold, casefold(Vit)) LIKE '%' || ? || '%' ESCAPE '\\' ORDER BY VitID"),
            {SearchText::foldedPattern(text)});
    } catch (const AppError& e) {
        // Only the too-complex error is turned into no match; every other database error reaches
        // the caller.
        if (SearchText::tooComplex(e))
            return {}; // matches nothing
        throw;
    }
}

namespace {

// 24 names in the order of writtenValues; HasChanged is last and always gets 1.
const QString kWritten = QStringLiteral(
    "Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, NumberperDay, VitSugestions, TabSheetName, Alert, "
    "AlertText, Vegetarian, SupType, SupBotQuans, DefBotQuan, CRGInfo, UA, BF, TenAM, Lunch, ThreePM, Supper, "
    "SevenPM, BS, HasChanged");

QVariant orNull(const std::optional<int>& value) {
    // A null of type Int, so an empty optional is written as SQL NULL.
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Int));
}

QVariantList writtenValues(const CatalogueProduct& p) {
    return {p.Vit,
            p.VitDesc,
            p.AnswerLink,
            p.AnswerLinkS,
            orNull(p.VitsperDay),
            orNull(p.NumberperDay),
            p.VitSugestions,
            p.TabSheetName,
            orNull(p.Alert),
            p.AlertText,
            orNull(p.Vegetarian),
            orNull(p.SupType),
            p.SupBotQuans,
            p.DefBotQuan,
            p.CRGInfo,
            p.UA,
            p.BF,
            p.TenAM,
            p.Lunch,
            p.ThreePM,
            p.Supper,
            p.SevenPM,
            p.BS,
            1};
}

} // namespace

int AddCatalogueRow(Database& db, const CatalogueProduct& product) {
    // 25 columns, the 24 of kWritten plus Vitfold, hence 24 "?, " and a final "?". VitID is
    // assigned by the database and read back through lastInsertId.
    const QSqlQuery q = db.exec(QStringLiteral("INSERT INTO Vitamins (%1, Vitfold) VALUES (%2)")
                                    .arg(kWritten, QStringLiteral("?, ").repeated(24) + QStringLiteral("?")),
                                writtenValues(product) << SearchText::folded(product.Vit));
    return static_cast<int>(db.lastInsertId(q));
}

void UpdateCatalogueRow(Database& db, const CatalogueProduct& product) {
    QString assignments = kWritten;
    // Turns "Vit, VitDesc, ..., BS, HasChanged" into "Vit = ?, VitDesc = ?, ..., BS = ?,
    // HasChanged", and the format string adds the last " = ?". The values are the 24 written ones,
    // then the folded name, then VitID for the WHERE: 26 in all.
    assignments.replace(QStringLiteral(", "), QStringLiteral(" = ?, "));
    QVariantList values = writtenValues(product);
    values << SearchText::folded(product.Vit) << product.VitID;
    const QSqlQuery q =
        db.exec(QStringLiteral("UPDATE Vitamins SET %1 = ?, Vitfold = ? WHERE VitID = ?").arg(assignments), values);
    // Any count but one, such as zero when the VitID is gone, raises the no-current-record error.
    if (q.numRowsAffected() != 1)
        throw noCurrentRecord();
}

void DeleteCatalogueRow(Database& db, int vitId) {
    const QSqlQuery q = db.exec(QStringLiteral("DELETE FROM Vitamins WHERE VitID = ?"), {vitId});
    // The same rule as the update, so deleting one VitID a second time raises the error.
    if (q.numRowsAffected() != 1)
        throw noCurrentRecord();
}
