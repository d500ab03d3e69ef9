#include "protocols/ProtocolSearch.h"

#include "core/AppError.h"
#include "data/Database.h"
#include "data/SearchText.h"

#include <QRegularExpression>

namespace {

const QString kColumns =
    QStringLiteral("ID, ProtocolName, ProtocolVits, ProtocolHits, Add_Comments, Alert, AlertText FROM Protocols");

// One column holding the bound text anywhere.
QString holds(const char* column) {
    return QStringLiteral("%1 LIKE '%' || ? || '%' ESCAPE '\\'").arg(QLatin1String(column));
}

QList<ProtocolRow> rowsOf(QSqlQuery& q) {
    QList<ProtocolRow> rows;
    while (q.next()) {
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toInt(), q.value(6).toString()});
    }
    return rows;
}

QVariantList written(const ProtocolRow& p) {
    return {p.ProtocolName, p.ProtocolVits, p.ProtocolHits, p.Add_Comments, p.Alert == 1 ? 1 : 0, p.AlertText};
}

} // namespace

namespace Protocols {

namespace {
QList<ProtocolRow> searchFor(Database& db, const QString& text, ProtocolSearchScope scope);
}

QList<ProtocolRow> Search(Database& db, const QString& typed, ProtocolSearchScope scope) {
    const QString text = SearchText::clean(typed);
    if (text.isEmpty())
        return All(db);
    try {
        return searchFor(db, text, scope);
    } catch (const AppError& e) {
        if (SearchText::tooComplex(e))
            return {}; // matches nothing
        throw;
    }
}

QStringList SearchWords(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

namespace {

// The name is searched through its folded copy, with the text folded alike.
QList<ProtocolRow> searchFor(Database& db, const QString& text, ProtocolSearchScope scope) {
    // The search words and comments compare in lower case on both engines: a server's LIKE
    // minds letter case.
    QStringList whole{holds("coalesce(ProtocolNamefold, casefold(ProtocolName))"), holds("lower(ProtocolHits)")};
    if (scope == ProtocolSearchScope::AlsoComments)
        whole << holds("lower(Add_Comments)");
    // A number on both engines: a server's OR is boolean and mixes with no integer.
    const QString wholeMatch =
        QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(whole.join(QStringLiteral(" OR ")));
    QVariantList wholeValues(whole.size(), Database::likeEscape(text.toLower()));
    wholeValues[0] = Database::likeEscape(SearchText::folded(text));
    QVariantList values = wholeValues;

    QString where = wholeMatch + QStringLiteral(" = 1");
    const QStringList words = SearchWords(text);
    // A text that is one word already is the whole-text match.
    if (!words.isEmpty() && words != QStringList{text}) {
        QStringList each;
        for (const QString& word : words) {
            each << QStringLiteral("(%1 OR %2)")
                        .arg(holds("coalesce(ProtocolNamefold, casefold(ProtocolName))"), holds("lower(ProtocolHits)"));
            values << Database::likeEscape(SearchText::folded(word)) << Database::likeEscape(word.toLower());
        }
        where += QStringLiteral(" OR (%1)").arg(each.join(QStringLiteral(" AND ")));
    }
    values << wholeValues; // again for the order
    // SQLite's LIKE folds ASCII letters only; the search words of the catalogue are English.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT %1 WHERE %2 ORDER BY %3 DESC, ProtocolName, ID").arg(kColumns, where, wholeMatch),
        values);
    return rowsOf(q);
}

} // namespace

QList<ProtocolRow> All(Database& db) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 ORDER BY ProtocolName, ID").arg(kColumns));
    return rowsOf(q);
}

std::optional<ProtocolRow> Read(Database& db, int id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 WHERE ID = ?").arg(kColumns), {id});
    const QList<ProtocolRow> rows = rowsOf(q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

int Add(Database& db, const ProtocolRow& protocol) {
    const QSqlQuery q = db.exec(QStringLiteral("INSERT INTO Protocols (ProtocolName, ProtocolVits, ProtocolHits, "
                                               "Add_Comments, Alert, AlertText, HasChanged, ProtocolNamefold) "
                                               "VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
                                written(protocol) << SearchText::folded(protocol.ProtocolName));
    return static_cast<int>(db.lastInsertId(q));
}

void Update(Database& db, const ProtocolRow& protocol) {
    const QSqlQuery q = db.exec(QStringLiteral("UPDATE Protocols SET ProtocolName = ?, ProtocolVits = ?, "
                                               "ProtocolHits = ?, Add_Comments = ?, Alert = ?, AlertText = ?, "
                                               "HasChanged = 1, ProtocolNamefold = ? WHERE ID = ?"),
                                written(protocol) << SearchText::folded(protocol.ProtocolName) << protocol.ID);
    if (q.numRowsAffected() < 1)
        throw noCurrentRecord();
}

void Delete(Database& db, int id) {
    db.exec(QStringLiteral("DELETE FROM Protocols WHERE ID = ?"), {id});
}

} // namespace Protocols
