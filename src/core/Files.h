#pragma once

#include <QByteArray>
#include <QString>

// File work shared by the program and the build tools. A file that replaces another is
// always written beside it and renamed into place, so a reader finds either the old file
// or the whole new one, never half of it.
namespace Files {

// The folder's entry of that name, whatever its letter case; empty when there is none.
QString findNoCase(const QString& folder, const QString& name);

// Whether a name can only mean a file inside the folder it is looked up in: no folder part, no "..".
bool isPlainName(const QString& name);

// Writes data to target through a file beside it (QSaveFile). On failure target is
// untouched, false is returned and error (when given) says why.
bool writeAtomically(const QString& target, const QByteArray& data, QString* error = nullptr);

// A new, empty, hidden file beside target ("." + name + random suffix), removed again
// unless keep() is called. Throws AppError 75 when the folder cannot be written.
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
};

// Renames from over target in one step and syncs the folder. Throws AppError 75 on failure.
void replace(const QString& from, const QString& target);

// Flushes a file (or a folder's entries) to the disk; errors are ignored.
void sync(const QString& path);

} // namespace Files
