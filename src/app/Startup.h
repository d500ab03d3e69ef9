#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct Session;

// Start-up logic that needs no window: switches, program-folder files, preferences.
namespace Startup {

enum class Switch { None, FirstInstall, BackupReminder, DoBackup, Tour, ToServer };

// The whole command line (without the program name), matched without regard to case;
// any further text means a normal start.
Switch classify(const QString& commandLine);
QString joinArguments(const QStringList& argumentsWithoutProgram);

// First item of Update.dat (up to the first comma or line end, surrounding quotes removed);
// empty when the file is missing.
QString readUpdateDirectory(const QString& programFolder);

// Puts the delivered qn.mdb into an empty default data folder; returns false when it
// could not (the open that follows then reports the missing database).
bool provideDeliveredDatabase(const QString& programFolder, const QString& dataFolder);

// Reads the Prefs settings and ProgInfo.ProdSelect into the session.
void LoadPreferences(Session& session);

// "Pellora works best...", shown when the display is smaller than 1024 x 768.
QString screenModeFor(int width, int height);
extern const char* const ScreenSizeWarning;

struct FindFilesProgress {
    std::function<void(const QString& folderWithSlash)> found;
    std::function<void(const QString& folder)> searching;
    std::function<void()> repaint;
};
// Walks the tree depth first, counting folders and files of that name (hidden ones too).
void FindFiles(const QString& folder, const QString& fileName, int& folderCount, int& fileCount,
               const FindFilesProgress& progress);

} // namespace Startup
