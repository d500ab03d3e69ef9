/*
 * Start-up work done before any window: the command-line switch, the folder named in Update.dat,
 * placing the delivered database in the data folder, loading preferences, choosing the screen mode
 * and walking folders for a data file. The pieces stand alone; LoadPreferences needs the session's
 * database open, since it queries ProgInfo.
 */
#include "app/Startup.h"

#include "app/Session.h"
#include "core/Files.h"
#include "core/Settings.h"
#include "data/Database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace Startup {

Switch classify(const QString& commandLine) {
    // Trimmed and upper-cased, so " /fi " gives FirstInstall, while "/FI extra" matches nothing
    // and gives None.
    const QString upper = commandLine.trimmed().toUpper();
    if (upper == QLatin1String("/FI"))
        return Switch::FirstInstall;
    if (upper == QLatin1String("/BU"))
        return Switch::BackupReminder;
    if (upper == QLatin1String("/DOBU"))
        return Switch::DoBackup;
    if (upper == QLatin1String("/T"))
        return Switch::Tour;
    if (upper == QLatin1String("/TOSERVER"))
        return Switch::ToServer;
    return Switch::None;
}

QString joinArguments(const QStringList& argumentsWithoutProgram) {
    // Joined by single spaces: {"/dobu"} gives "/dobu", and spaces inside an argument can no
    // longer be told from the separators.
    return argumentsWithoutProgram.join(u' ');
}

QString readUpdateDirectory(const QString& programFolder) {
    const QString path = Files::findNoCase(programFolder, QStringLiteral("Update.dat"));
    if (path.isEmpty())
        return {};
    const std::optional<QByteArray> bytes = Files::readWhole(path);
    if (!bytes)
        return {};
    // Only the first line counts; carriage returns are dropped from it.
    const qsizetype end = bytes->indexOf('\n');
    const QString line = QString::fromUtf8(end < 0 ? *bytes : bytes->left(end)).remove(u'\r');
    QString item;
    // A quoted item runs to the next quote, so "Up, new",x gives Up, new; an unclosed quote keeps
    // the rest of the line; unquoted, "abc , def" gives abc after trimming.
    if (line.startsWith(u'"')) {
        const int close = line.indexOf(u'"', 1);
        item = close < 0 ? line.mid(1) : line.mid(1, close - 1);
    } else {
        item = line.section(u',', 0, 0);
    }
    return item.trimmed();
}

bool provideDeliveredDatabase(const QString& programFolder, const QString& dataFolder) {
    const QDir data(dataFolder);
    // A database already in the data folder is never replaced, so every later start returns true
    // here at once.
    if (data.exists(QStringLiteral("qn.mdb")))
        return true;
    const QString delivered = Files::findNoCase(programFolder, QStringLiteral("qn.mdb"));
    // False without touching the data folder when no delivered copy exists, and also when the
    // folder cannot be made.
    if (delivered.isEmpty() || !Files::makePrivateFolder(dataFolder))
        return false;
    // Copied beside the target and renamed, so an interrupted first start leaves no half file.
    try {
        const QString target = data.filePath(QStringLiteral("qn.mdb"));
        Files::SideFile side(target);
        QFile::remove(side.path()); // QFile::copy does not overwrite
        if (!QFile::copy(delivered, side.path()))
            return false;
        Files::makePrivate(side.path()); // the delivered file may carry any mode
        Files::replace(side.path(), target);
        side.keep();
        return true;
    } catch (const AppError&) {
        return false;
    }
}

void LoadPreferences(Session& s) {
    Settings& st = s.settings;
    const QString prefs = QStringLiteral("Prefs");
    s.PrefIntroMusic = st.number(prefs, QStringLiteral("Music"));
    s.PrefGreetSounds = st.number(prefs, QStringLiteral("Greet"));
    s.PrefPassProtect = st.number(prefs, QStringLiteral("PassProtect"));
    s.PrefOverdueCheck = st.number(prefs, QStringLiteral("OSC"));
    s.PrefOverdueDays = st.number(prefs, QStringLiteral("ODD"));
    s.PrefAutoUpdate = st.number(prefs, QStringLiteral("DoUpdates"));
    s.TimeSinceUpdateCheck = st.number(prefs, QStringLiteral("TimeSinceUCheck"));
    s.PrefDownloadMessages = st.number(prefs, QStringLiteral("DownloadMsg"));
    s.PrefVoiceEntry = st.number(prefs, QStringLiteral("Voxima"));
    s.PrefSafetyMonths = st.number(prefs, QStringLiteral("SafetyMonths"));
    // The stored password is a one-way hash handled by the password window, never clear text.
    s.ProgramPassword = st.text(prefs, QStringLiteral("Password"));
    s.RunsSinceBackup = st.number(QStringLiteral("Options"), QStringLiteral("Backup"));
    const QVariant select = s.db.scalar(QStringLiteral("SELECT ProdSelect FROM ProgInfo LIMIT 1"));
    bool ok = false;
    const int value = select.toString().trimmed().toInt(&ok);
    // Only 0, 1 or 2 is kept: " 2 " gives 2, while 3 or text that is not a number gives 0.
    s.ProductSelection = ok && value >= 0 && value <= 2 ? value : 0;
}

const char* const ScreenSizeWarning =
    "Pellora works best in 1024 x 768 mode. To change this, open your desktop's display settings "
    "and choose that resolution.";

QString screenModeFor(int width, int height) {
    // Only an exact 1024 x 768 keeps that mode; every other size, larger ones too, gives 800 x
    // 600, so 1280 x 1024 gives 800 x 600.
    return QStringLiteral("%1 x %2").arg(width).arg(height) == QLatin1String("1024 x 768")
               ? QStringLiteral("1024 x 768")
               : QStringLiteral("800 x 600");
}

void FindFiles(const QString& folder, const QString& fileName, int& folderCount, int& fileCount,
               const FindFilesProgress& progress) {
    QDir dir(folder);
    // The found callback receives this folder with a trailing native separator, once per matching
    // file.
    const QString withSlash = QDir::toNativeSeparators(dir.absolutePath()) + QDir::separator();
    const QStringList files = dir.entryList(QStringList{fileName}, QDir::Files | QDir::Hidden | QDir::System);
    for (int i = 0; i < files.size(); ++i) {
        ++fileCount;
        if (progress.found)
            progress.found(withSlash);
        if (progress.repaint)
            progress.repaint();
    }
    if (progress.searching)
        progress.searching(dir.absolutePath());
    // A folder counts once its files are listed, before its subfolders, so the root is included: a
    // root with two empty subfolders gives folderCount 3.
    ++folderCount;
    const QStringList subfolders = dir.entryList(
        QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& sub : subfolders) {
        if (progress.repaint)
            progress.repaint();
        FindFiles(dir.filePath(sub), fileName, folderCount, fileCount, progress);
    }
}

} // namespace Startup
