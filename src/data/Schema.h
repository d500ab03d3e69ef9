#pragma once

#include <QStringList>

class Database;

// The database layout. Version numbers go in PRAGMA user_version; each upgrade
// step is idempotent and runs inside one transaction.
namespace Schema {
constexpr int CurrentVersion = 9;

// The permanent tables every Pellora database holds, in lower case. The work tables
// may be missing from an older file and are added again when it is upgraded.
const QStringList& permanentTables();
// Whether a file whose tables are tableNames (any letter case) is a Pellora database.
bool holdsPermanentTables(const QStringList& tableNames);
// Whether an open database holds them.
bool holdsPermanentTables(Database& db);

// Whether a column of a permanent table (lower case) is one an upgrade step adds, so that an
// older version's file may lack it.
bool addedByUpgrade(const QString& table, const QString& column);

// Brings the case-folded copies of the searched names in step with the names, for rows some
// other writer (an older version, a tool, an import) left without them.
void refreshFoldedNames(Database& db);

// A table's columns as both engines hold them, the store-assigned id first when it has
// one; the tables come in an order in which rows can be copied (patients first).
struct TableColumns {
    QString table;
    QStringList columns;
    QString idColumn; // empty when the store assigns no id
};
QList<TableColumns> copyableTables();

// Whether a database holds no tables at all: a new server database before its first use.
bool isEmpty(Database& db);

// Creates every permanent and work table in an empty database (a file or a server).
void create(Database& db);
// Brings an older database up to CurrentVersion; does nothing when it is current. A file
// without the permanent tables is closed unchanged and refused with error -2147467259.
// Must not be called inside a transaction: a table rebuild needs foreign keys off.
void upgrade(Database& db);
} // namespace Schema
