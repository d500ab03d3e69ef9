#pragma once

#include <QString>

// Where this program reads and writes. The program folder (templates, media, the delivered
// qn.mdb) is read-only once installed; everything the program writes goes to the user's own
// data, cache and config folders, named here and nowhere else.
namespace Folders {

// The program folder for a program file in executableFolder: the installed data folder
// (../share/pellora beside bin) when there is one, otherwise the executable's own folder, which
// is how the build tree is laid out.
QString programFolder(const QString& executableFolder);
// The same for the running program.
QString programFolder();

// One of this system's programs ("pellora", "nudgely"): beside the running program, in the build
// tree as in the system's bin folder.
QString program(const QString& name);

// The data folder used when Path/DataPath was never set (~/.local/share/Pellora).
QString defaultData();
// Surveys being typed: this user's own, never the shared data folder.
QString drafts();
// Preview copies, the office profile, downloads: anything that may be made again.
QString cache();
// The user's configuration folder (~/.config); the settings file lives below it.
QString config();
// Lock files of this login; the temporary folder when the session has none.
QString runtime();

} // namespace Folders
