/*
 * Resolves the program's folders from the executable's location and from QStandardPaths. The cache
 * and runtime folders fall back to the temporary folder when the platform reports none.
 */
#include "core/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Folders {

QString programFolder(const QString& executableFolder) {
    // PELLORA_DATA_FROM_BIN is a path relative to the executable's folder, fixed at build time; it
    // is used only when it names an existing folder.
    const QString installed = QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(PELLORA_DATA_FROM_BIN)));
    return QFileInfo(installed).isDir() ? installed : QDir::cleanPath(executableFolder);
}

QString programFolder() {
    return programFolder(QCoreApplication::applicationDirPath());
}

// Unlike programFolder, this always looks beside the executable, never in the installed data
// folder.
QString program(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QString defaultData() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Pellora"));
}

QString drafts() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("drafts"));
}

QString cache() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("pellora-cache")) : folder;
}

QString config() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString runtime() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

} // namespace Folders
