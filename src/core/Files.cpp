#include "core/Files.h"

#include "core/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <fcntl.h>
#include <filesystem>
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
    return !trimmed.isEmpty() && !trimmed.contains(QLatin1Char('/')) && !trimmed.contains(QLatin1Char('\\')) &&
           !trimmed.contains(QLatin1String("..")) && !trimmed.contains(QChar(0)) && trimmed != QLatin1String(".");
}

bool writeAtomically(const QString& target, const QByteArray& data, QString* error) {
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

SideFile::SideFile(const QString& target) {
    const QFileInfo info(target);
    QTemporaryFile file(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())
        throw fileError(
            QStringLiteral("Cannot write in the folder %1: %2").arg(native(info.absolutePath()), file.errorString()));
    m_path = file.fileName();
}

SideFile::~SideFile() {
    if (!m_kept)
        QFile::remove(m_path);
}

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

void replace(const QString& from, const QString& target) {
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error)
        throw fileError(QStringLiteral("Cannot replace %1: %2")
                            .arg(native(target), QString::fromLocal8Bit(error.message().c_str())));
    sync(QFileInfo(target).absolutePath());
}

} // namespace Files
