#pragma once

#include "app/Startup.h"

#include <QSize>
#include <QString>

struct Session;
class QApplication;

// The program's start-up and shutdown.
namespace Program {

// The entry point: runs start-up in order and then the event loop.
int Main(QApplication& app);

// Start-up up to the splash: folders, switches, the database, preferences, password, screen
// size. False when anything went wrong (the user was told); the program then ends.
bool Start(Session& s, const QString& defaultDataFolder);

// Acts on /FI, /BU and /DOBU and ends the program after them; returns for anything else.
void HandleCommandLine(Session& s);
// The first-install run (/FI); always ends the program.
[[noreturn]] void FirstInstall(Session& s);
// Sets ScreenMode for the given display size, warning when it is not 1024 x 768.
void CheckScreenSize(Session& s, QSize screen);
// Empties the work tables, closes every window and releases the database.
void ShutDown(Session& s);

} // namespace Program
