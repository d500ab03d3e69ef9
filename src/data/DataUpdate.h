#pragma once

#include <QString>
#include <functional>

struct Services;
struct sqlite3;
class Database;

// The first start of a new version against a database: the clinic's data carried into a newly
// delivered layout (_qn.mdb), a delivered catalogue (_update.mdb) imported, the version recorded.
namespace DataUpdate {

// The progress window, reached through the caller; any part may be left empty.
struct Progress {
    std::function<void(int flag)> show; // 1 shows the window, 0 closes it
    std::function<void(const QString&)> message;
    std::function<void(int)> bar; // 0 to 100
};

inline const QString WaitMessage = QStringLiteral("Another workstation is updating the database, please wait.");

// One workstation updates at a time: an exclusive SQLite lock on a small file beside qn.mdb.
// A lock on qn.mdb itself would not do, because the migration replaces that file. The system
// releases the lock when its holder ends, however it ends.
class UpdateLock {
public:
    explicit UpdateLock(const QString& dataFolder);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

    // True when this lock now holds the file; false while another holds it. AppError 75 when
    // the lock file cannot be made.
    bool tryAcquire();
    void release();

private:
    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

// The moments of a migration, for tests that interrupt it.
enum class MigrationStep { Copying, Checked, KeptOld, Replaced };
using MigrationHook = std::function<void(MigrationStep)>;

// At every start-up, before the database is opened for work: when the version recorded in
// qn.mdb differs from programVersion, migrates into a delivered _qn.mdb, imports a delivered
// _update.mdb and records the version, holding the update lock throughout; otherwise deletes
// the delivered files. A missing or foreign qn.mdb is left for the open that follows to report.
void StartDataUpdate(Services& s, const QString& programVersion, const Progress& progress,
                     const MigrationHook& hook = {});

// The same at every start on a clinic's server: when the version recorded there differs from
// programVersion, imports the program folder's _update.mdb into the server (the two overwrite
// questions, one transaction) and records the version. One workstation at a time; the others
// wait and find the work done. A layout change is Schema::upgrade's, not this.
void StartServerUpdate(Services& s, Database& server, const QString& programVersion, const Progress& progress);

// Copies the clinic's tables into a private copy of the delivered _qn.mdb beside qn.mdb, checks
// it, keeps the old file as qn.old and renames the copy into place. On failure qn.mdb is as it
// was, the user is told, and false is returned.
bool MigrateDatabase(Services& s, const Progress& progress, const MigrationHook& hook = {});

// Imports DataFolder/_update.mdb after checking it and asking the two overwrite questions, in one
// transaction. False when the import failed (reported to the error trap); a refused file is
// deleted, the user is told, and the result is true.
bool ImportCatalogue(Services& s, const Progress& progress);

// Why a catalogue update file cannot be imported, naming the product or protocol at fault;
// empty when it can.
QString checkCatalogueFile(const QString& updateFile);

// Replace the catalogue from the staging tables _tmpVits and _tmpProts, which they drop.
// They run inside the caller's transaction.
void PrgUpdateVits(Database& db, bool overwrite, const Progress& progress);
void PrgUpdateProt(Database& db, bool overwrite, const Progress& progress);

} // namespace DataUpdate
