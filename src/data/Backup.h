#pragma once

#include <QDate>
#include <QString>
#include <functional>

struct Services;

// Backup and restore of the one database file, and the reminder to back up.
namespace Backup {

// Where backups are written and looked for: the user's documents folder, or the home
// folder when there is none.
QString backupFolder();

// "532026qn.dbk" on 5 March 2026: day, month and year without leading zeros or separators.
QString defaultBackupName(const QDate& today);
// The chosen name with ".dbk" appended unless it already ends in "dbk".
QString withBackupExtension(const QString& chosen);

// What a file offered for a restore turned out to be.
enum class FileCheck { Ok, Missing, NotADatabase, Damaged, NotPellora };
// Reads the file without changing it: an SQLite database that passes the integrity
// check and holds this program's tables is Ok.
FileCheck checkDatabaseFile(const QString& path);
// The same, and the file is shaped as this program makes its databases: every permanent
// table with the columns and types the schema declares (an older version's file may lack
// the columns later versions add), no triggers or views of anyone else. Leaves no files
// beside the one checked.
FileCheck checkBackupFile(const QString& path);

// Copies a database that other connections may be writing into a consistent file at
// target: written beside it, checked, then renamed over it. Error 53 when the source is
// missing; error 75 when the copy cannot be written or fails its check.
void copyLiveDatabase(const QString& source, const QString& target);

// The moments of a restore, for tests that interrupt it.
enum class RestoreStep { Copying, Copied, Replaced };
using StepHook = std::function<void(RestoreStep)>;

// Copies a checked backup file beside databaseFile and checks the copy; returns its
// path. databaseFile itself is not touched.
QString stageRestore(const QString& backupFile, const QString& databaseFile, const StepHook& hook = {});
// Renames a staged copy over databaseFile; the database must be closed by this program.
void commitRestore(const QString& staged, const QString& databaseFile, const StepHook& hook = {});

// Removes the hidden copies a backup, restore, migration or import killed half-way left in
// the data folder, the backup folder and the folder the last backup was written to.
void removeStaleCopies(const QString& dataFolder, const QString& lastBackupFolder = {});

// "Backup": confirms, starts the backup run and ends this program.
void BackupData(Services& s);
// "Restore": confirms, asks for the file, refuses anything but a sound Pellora database,
// then calls shutDown, puts the file in place, and restarts the program.
void RestoreData(Services& s, const std::function<void()>& shutDown);

// The runs started with /DOBU and /BU; both end the program.
void BackupRun(Services& s);
void ReminderRun(Services& s);

// On every exit through the main window: counts exits, and from the sixth on starts
// the reminder run.
void BackupReminder(Services& s);

} // namespace Backup
