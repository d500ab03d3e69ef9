#pragma once

#include "core/Services.h"

class Database;

// The error trap's log: one Errorfile row per reported error, empty texts kept as Null.
class ErrorLogTable : public ErrorLog {
public:
    explicit ErrorLogTable(Database& db) : m_db(db) {}
    void write(const QDateTime& when, long number, const QString& description, const QString& module,
               const QString& routine) override;

private:
    Database& m_db;
};
