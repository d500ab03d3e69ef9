#pragma once

#include "support/TestEnv.h"

#include <QSqlQuery>
#include <QStringList>

// Protocol rows for the tests, written straight into the test database.
namespace ProtocolFixture {

inline int addProtocol(TestEnv& env, const QString& name, const QString& vits, const QString& hits = {},
                       const QString& comments = {}, int alert = 0, const QString& alertText = {}) {
    const QSqlQuery q = env.db.exec(QStringLiteral("INSERT INTO Protocols (ProtocolName, ProtocolVits, ProtocolHits, "
                                                   "Add_Comments, Alert, AlertText, HasChanged) "
                                                   "VALUES (?, ?, ?, ?, ?, ?, 0)"),
                                    {name, vits, hits, comments, alert, alertText});
    return static_cast<int>(env.db.lastInsertId(q));
}

// Every protocol row exactly as stored (values with their types), by ID.
inline QStringList storedRows(TestEnv& env) {
    QSqlQuery q = env.db.exec(QStringLiteral(
        "SELECT quote(ID) || '|' || quote(ProtocolName) || '|' || quote(ProtocolVits) || '|' || quote(ProtocolHits) "
        "|| '|' || quote(Add_Comments) || '|' || quote(Alert) || '|' || quote(AlertText) || '|' || quote(HasChanged) "
        "FROM Protocols ORDER BY ID"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

} // namespace ProtocolFixture
