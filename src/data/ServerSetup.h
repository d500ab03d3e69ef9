#pragma once

#include "data/ServerAddress.h"

#include <QDate>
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

// Which database this workstation works on, for the user: the clinic's server or its own file.
QString dataInUse(const Database& db);

// When a backup last replaced the server's data (the stored date-time text); empty on a file or
// a server never restored.
QString restoredAt(Database& db);
// What a workstation on a server runs before each action: once the data was restored from a
// backup since stamp, it says so and starts Pellora again on the new data. Looks at most once
// an interval; a server out of reach is left to the action itself.
std::function<void()> restoreWatch(Services& s, Database& db, QString stamp, int intervalMs = 2000);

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
// Copies a table's rows from one database to another (a file onto the server, or back), a
// file's in its order, inside the caller's transaction. Columns the source lacks are left out;
// an empty text in a column a server keeps numbers in becomes NULL. With fold, its folded
// column is filled as well.
void copyRows(Database& from, Database& to, const QString& table, const QStringList& columns,
              const std::optional<FoldedCopy>& fold = std::nullopt);
// Sets a table's id sequence so that the next id is at least atLeast, past every id now in the
// table, and never back to one given out before.
void idsPast(Database& server, const QString& table, const QString& idColumn, qint64 atLeast = 0);

// What a connection to a server would meet, said in sentences that tell what to put right.
struct ConnectionTest {
    bool ok = false;
    bool holdsPatients = false;
    QString text;
};
ConnectionTest testConnection(const ServerAddress& address);

// Why the server database cannot get the case-insensitive text type the tables need; empty
// when it has it or this user may add it.
QString citextProblem(Database& server);

enum class MoveResult { Moved, ServerHoldsPatients, FileHoldsPatients };
// Copies every table of the database file onto the server, ids and all, in one
// transaction, and sets the id sequences past the highest id the file ever gave out. A
// server that already holds patients is left as it was.
MoveResult moveFileToServer(const QString& file, Database& server);

// The name the clinic's file is kept under once its data is on the server, dated that day, one
// that is not taken yet.
QString movedFileName(const QString& file, const QDate& day);

struct MoveOutcome {
    bool moved = false;
    QString text; // what to tell the user
};
// Moves this workstation's qn.mdb onto the server, keeps the address as the setting and
// renames the file to its moved name. release, when given, runs once the data is on the server
// and before the rename: the program's shutdown, so that nothing writes to the file after it.
// Tells the user nothing itself.
MoveOutcome moveToServer(Services& s, const ServerAddress& address, const std::function<void()>& release = {});
// After a change of where the data is: says so, starts Pellora again and ends this one.
[[noreturn]] void startAgain(Services& s, const QString& text);
// The switch /TOSERVER: the move onto the server the setting names, without questions; ends the
// program.
void MoveRun(Services& s);

// Copies the server's data into a new file (made beside it and renamed into place); a file
// that already holds patients is left as it was. The server keeps its data.
MoveResult moveServerToFile(Database& server, const QString& file);
// The menu item "Move Data to This Workstation": asks, copies, drops the server setting and
// starts Pellora again on the file.
void MoveDataToWorkstation(Services& s);

} // namespace ServerSetup
