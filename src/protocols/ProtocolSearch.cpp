#include "protocols/ProtocolSearch.h"

#include "data/Database.h"

namespace Protocols {

QList<ProtocolRow> Search(Database& db, const QString& text) {
    const QString pattern = Database::likeEscape(text);
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, ProtocolName, ProtocolVits, ProtocolHits, Add_Comments, Alert, "
                                         "AlertText FROM Protocols "
                                         "WHERE ProtocolName LIKE '%' || ? || '%' ESCAPE '\\' "
                                         "OR ProtocolHits LIKE '%' || ? || '%' ESCAPE '\\' "
                                         "ORDER BY ProtocolName, ID"),
                          {pattern, pattern});
    QList<ProtocolRow> rows;
    while (q.next()) {
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toInt(), q.value(6).toString()});
    }
    return rows;
}

} // namespace Protocols
