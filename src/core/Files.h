#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// File work shared by the program and the build tools. A file that replaces another is
// always written beside it and renamed into place, so a reader finds either the old file
// or the whole new one, never half of it.
namespace Files {

// The folder's entry of that name, whatever its letter case; empty when there is none.
QString findNoCase(const QString& folder, const QString& name);

// Whether a name can only mean a file inside the folder it is looked up in: no folder part, no "..".
bool isPlainName(const QString& name);

// Text files read whole (tips, the about text, update and message files) are never larger.
constexpr qint64 MaxWholeFileBytes = 1 << 20;
// The whole file; nothing when it cannot be read or is larger than MaxWholeFileBytes, and then
// error (when given) says so in a sentence fit to show.
std::optional<QByteArray> readWhole(const QString& path, QString* error = nullptr);

// Writes data to target through a file beside it (QSaveFile). On failure target is
// untouched, false is returned and error (when given) says why.
bool writeAtomically(const QString& target, const QByteArray& data, QString* error = nullptr);

// A new, empty, hidden file beside target ("." + name + random suffix), removed again
// unless keep() is called. Throws AppError 75 when the folder cannot be written. While the
// object lives the file is locked, so that removeStaleSideFiles knows its maker is alive.
class SideFile {
public:
    explicit SideFile(const QString& target);
    ~SideFile();
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;
    const QString& path() const { return m_path; }
    // The file stays; its path is returned.
    QString keep();

private:
    QString m_path;
    bool m_kept = false;
    int m_lock = -1;
};

// Removes the side files (and their SQLite journals) that a process killed half-way left in
// folder: those whose name matches namePattern's "." + name + suffix form and whose maker
// holds no lock on them any more. namePattern is a regular expression for the target's name.
// Returns how many files went.
int removeStaleSideFiles(const QString& folder, const QString& namePattern = QStringLiteral(".+"));

// Renames from over target in one step and syncs the folder. Throws AppError 75 on failure.
void replace(const QString& from, const QString& target);

// Flushes a file (or a folder's entries) to the disk; errors are ignored.
void sync(const QString& path);

// Patient data is for the user who runs the program alone: files 0600, folders 0700, unless
// the path is already shared with a group that may write to it (a clinic's shared folder,
// 2775 with files 0664): then only the world's access goes. Whether the path's mode is now so;
// a path of another owner is left as it is.
bool makePrivate(const QString& path);
// Creates the folder (and its parents) when missing and makes the folder itself private.
bool makePrivateFolder(const QString& folder);
// Creates an empty file 0600 when there is none (its folder made as above), else makes it
// private. A file rewritten through QSaveFile keeps the mode it had.
bool createPrivateFile(const QString& path);
// From now on this process creates files 0600 and folders 0700 whatever the umask it was
// started with; journals and copies made by SQLite and Qt follow.
void createPrivateFiles();

} // namespace Files
