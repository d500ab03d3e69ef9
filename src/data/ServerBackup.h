#pragma once

#include "data/Backup.h"
#include "data/ServerAddress.h"

#include <QString>

// Backup and restore of a clinic's server database with the server's own tools, in
// their custom archive format. The programs are looked for on the PATH and in the
// server package's folder.
namespace ServerBackup {

// The schema the program's tables live in on that server (public, unless the address
// chooses another search path).
QString schemaOf(const ServerAddress& server);

// Writes an archive of the server's tables beside target, checks that it lists them, then
// renames it over target. Error 75 when the archive cannot be made or fails its check.
void dump(const ServerAddress& server, const QString& target);

// Reads an archive without changing anything. Ok when it holds this program's tables as the
// server has them and nothing else: no object the program does not make there, no key
// missing, every column of the same type, NOT NULL and default, no CHECK of its own.
Backup::FileCheck check(const ServerAddress& server, const QString& archive);

// Replaces the rows of the server's tables with the archive's in one transaction: on any
// failure the server's data stays as it was. Only the archive's rows are taken, never its
// definitions: the tables, keys and triggers stay the server's own. Error 75 when the archive
// fails the check or the server refuses its rows.
void restore(const ServerAddress& server, const QString& archive);

} // namespace ServerBackup
