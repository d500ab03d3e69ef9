#pragma once

#include "data/ServerAddress.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;
class Settings;
struct Services;

// A clinic with several workstations keeps its data on one database server instead of
// the file qn.mdb: the setting, the first use of a new server database, and the move of
// a clinic's file onto it.
namespace ServerSetup {

// The setting Path/Server; not valid (isValid() false) when it is empty. A setting that
// holds a password is refused (error -2147467259), never used.
ServerAddress configured(const Settings& settings);

// Brings an open server database into use. An empty one gets the layout and the delivered
// catalogue (Vitamins, Protocols and the ProgInfo row of deliveredFile, the qn.mdb of the
// program folder); an older one is upgraded; one that holds other tables is refused.
void prepare(Database& server, const QString& deliveredFile);

// A name column's copy kept folded for searches, set from the name as rows are copied.
struct FoldedCopy {
    QString name;
    QString folded;
};
// Copies a table's rows from a database file onto the server, in the file's order, inside the
// caller's transaction. Columns the file lacks are left out; an empty text in a column the
// server keeps numbers in becomes NULL. With fold, its folded column is filled as well.
void copyRows(Database& file, Database& server, const QString& table, const QStringList& columns,
              const std::optional<FoldedCopy>& fold = std::nullopt);
// Sets a table's id sequence so that the next id is at least atLeast, past every id now in the
// table, and never back to one given out before.
void idsPast(Database& server, const QString& table, const QString& idColumn, qint64 atLeast = 0);

enum class MoveResult { Moved, ServerHoldsPatients };
// Copies every table of the database file onto the server, ids and all, in one
// transaction, and sets the id sequences past the highest id the file ever gave out. A
// server that already holds patients is left as it was.
MoveResult moveFileToServer(const QString& file, Database& server);

// The menu item: asks for the server's address, confirms, moves this workstation's qn.mdb
// onto it and keeps the address as the setting; the program then ends for a restart.
void MoveDataToServer(Services& s);
// The switch /TOSERVER: the same move onto the server the setting names, without questions;
// ends the program.
void MoveRun(Services& s);

} // namespace ServerSetup
