/*
 * Writes one Errorfile row per reported error through the shared Database, storing the time as
 * DateText's fixed-width text and empty texts as Null.
 */
#include "data/ErrorLogTable.h"

#include "data/Database.h"
#include "data/DateText.h"

namespace {

// An empty or null string gives a null QVariant, so the column stores Null rather than an empty
// text.
QVariant nullIfEmpty(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

void ErrorLogTable::write(const QDateTime& when, long number, const QString& description, const QString& module,
                          const QString& routine) {
    // An invalid time is stored as DateText's ZeroDate, not as Null.
    m_db.exec(
        QStringLiteral("INSERT INTO Errorfile (ErrTimeStamp, ErrNum, ErrDesc, ErrFormName, ErrCallfrm) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {DateText::toDb(when), qlonglong(number), nullIfEmpty(description), nullIfEmpty(module), nullIfEmpty(routine)});
}
