/*
 * Wraps file work in Qt and POSIX calls: case-blind lookup, bounded whole-file reads, atomic
 * writes and replacement by renaming a hidden side file over its target. A SideFile holds a flock
 * on a separate descriptor until it is destroyed. removeStaleSideFiles removes only side files
 * whose lock it can take, so a live maker keeps its file while a killed one's leftovers are swept.
 * makePrivate and its callers set owner-only modes but keep group access on paths already shared
 * with a writable group.
 */
#include "core/Files.h"

#include "core/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Files {

namespace {

AppError fileError(const QString& text) {
    return AppError(ErrorNumber::FileAccess, text);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

// An exact name is tried first; otherwise the first listed entry, hidden and system ones included,
// that equals name ignoring case is returned.
QString findNoCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

bool isPlainName(const QString& name) {
    const QString trimmed = name.trimmed();
    // ".." is refused anywhere in the name, so "a..b" fails too; surrounding spaces are trimmed
    // before the checks.
    return !trimmed.isEmpty() && !trimmed.contains(QLatin1Char('/')) && !trimmed.contains(QLatin1Char('\\')) &&
           !trimmed.contains(QLatin1String("..")) && !trimmed.contains(QChar(0)) && trimmed != QLatin1String(".");
}

std::optional<QByteArray> readWhole(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file %1 could not be read.").arg(native(path));
        return std::nullopt;
    }
    // Read one byte past the limit rather than trusting the size: the file may still grow.
    QByteArray bytes = file.read(MaxWholeFileBytes + 1);
    // With MaxWholeFileBytes at 1048576, the read asks for 1048577 bytes, and getting them all
    // means the file is too large. An empty file gives an empty array, not nothing.
    if (bytes.size() > MaxWholeFileBytes) {
        if (error)
            *error = QStringLiteral("The file %1 is larger than 1 MiB and was not read.").arg(native(path));
        return std::nullopt;
    }
    return bytes;
}

bool writeAtomically(const QString& target, const QByteArray& data, QString* error) {
    QSaveFile file(target);
    // On a short write or a failed commit target stays as it was; QSaveFile discards its
    // uncommitted temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

SideFile::SideFile(const QString& target) {
    const QFileInfo info(target);
    // QTemporaryFile replaces the six X's with random letters and digits; auto-removal is off so
    // the file outlives this local object.
    QTemporaryFile file(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())
        throw fileError(
            QStringLiteral("Cannot write in the folder %1: %2").arg(native(info.absolutePath()), file.errorString()));
    m_path = file.fileName();
    // flock, not fcntl: SQLite opening and closing the same file must not drop the lock.
    m_lock = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_EX | LOCK_NB);
}

SideFile::~SideFile() {
    if (!m_kept)
        QFile::remove(m_path);
    if (m_lock >= 0)
        ::close(m_lock);
}

// The lock stays held until destruction; keep only stops the destructor from removing the file.
QString SideFile::keep() {
    m_kept = true;
    return m_path;
}

void sync(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool makePrivate(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    mode_t wanted = S_ISDIR(st.st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR);
    // A folder or file a clinic shares on purpose with a group (group may write) keeps what it
    // grants the group; only the world is shut out. 0644, the default an older version left,
    // is no such sharing.
    if ((st.st_mode & S_IWGRP) != 0)
        wanted = st.st_mode & 07777 & ~mode_t(S_IRWXO);
    // A file at 0644 becomes 0600, a shared file at 0664 becomes 0660, and a folder at 2775
    // becomes 2770, since masking with 07777 keeps the set-group-ID bit. A mode that is already
    // right needs no chmod.
    if ((st.st_mode & 07777) == wanted)
        return true;
    return ::chmod(name.constData(), wanted) == 0;
}

bool makePrivateFolder(const QString& folder) {
    return !folder.isEmpty() && QDir().mkpath(folder) && makePrivate(folder);
}

bool createPrivateFile(const QString& path) {
    if (path.isEmpty())
        return false;
    if (!QFileInfo::exists(path)) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(folder) && !makePrivateFolder(folder))
            return false;
        // O_EXCL keeps a file made by someone else since the existence check from being truncated.
        // A failed open is not reported here; makePrivate's stat then fails.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    return makePrivate(path);
}

void createPrivateFiles() {
    ::umask(S_IRWXG | S_IRWXO);
}

// namePattern is inserted into both patterns as it is; with the default ".+" every hidden
// ".name.XXXXXX" file counts.
int removeStaleSideFiles(const QString& folder, const QString& namePattern) {
    // QTemporaryFile's six letters and digits; the journals SQLite keeps beside a copy.
    const QRegularExpression side(QStringLiteral(R"(^\.(%1)\.[A-Za-z0-9]{6}$)").arg(namePattern));
    const QRegularExpression journal(
        QStringLiteral(R"(^(\.(%1)\.[A-Za-z0-9]{6})-(journal|wal|shm)$)").arg(namePattern));
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString& entry : entries) {
        if (!side.match(entry).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        // O_NOFOLLOW leaves symbolic links alone; a non-blocking flock succeeds only when no live
        // SideFile holds the file.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Held under the lock, so a maker that is still alive never loses its file.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    // A journal goes only when its side file is absent on disk, checked after the first pass:
    // ".qn.mdb.a1B2c3-wal" is removed once ".qn.mdb.a1B2c3" is gone.
    for (const QString& entry : entries) {
        const QRegularExpressionMatch m = journal.match(entry);
        if (m.hasMatch() && !dir.exists(m.captured(1)) && QFile::remove(dir.filePath(entry)))
            ++removed;
    }
    return removed;
}

void replace(const QString& from, const QString& target) {
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error)
        throw fileError(QStringLiteral("Cannot replace %1: %2")
                            .arg(native(target), QString::fromLocal8Bit(error.message().c_str())));
    // Syncing the folder makes the renamed entry last through a crash.
    sync(QFileInfo(target).absolutePath());
}

} // namespace Files
