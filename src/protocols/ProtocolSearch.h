#pragma once

#include <QList>
#include <QString>

class Database;

// One protocol as the finder lists it.
struct ProtocolRow {
    int ID = 0;
    QString ProtocolName;
    QString ProtocolVits;
    QString ProtocolHits;
    QString Add_Comments;
    int Alert = 0;
    QString AlertText;
};

namespace Protocols {

// Protocols whose name or search words contain text, by name. The text is bound, never
// spliced into the statement: quotes, % and _ are matched as themselves.
QList<ProtocolRow> Search(Database& db, const QString& text);

} // namespace Protocols
