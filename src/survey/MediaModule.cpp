/*
 * Finds, loads once and calls the media module's three entry points. One function-local Module
 * holds the file chosen, the library, whether a load was tried and the resolved pointers. After
 * the first try, load() only reports the result until setLocation() clears the flag. listen()
 * throws when loading fails, play() returns false, and waitForSounds() does nothing unless a load
 * was already tried.
 */
#include "survey/MediaModule.h"

#include "core/AppError.h"
#include "survey/VoiceModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace MediaModule {

namespace {

struct Module {
    QString file;
    QLibrary library;
    bool tried = false;
    MediaPlugin::Listen listen = nullptr;
    MediaPlugin::Play play = nullptr;
    MediaPlugin::Wait wait = nullptr;
};

// The one Module, built on first call and shared by every function here.
Module& module() {
    static Module m;
    return m;
}

} // namespace

QString location() {
    Module& m = module();
    if (!m.file.isEmpty())
        return m.file;
    // A file given to setLocation() wins. Otherwise the installed path is used when it exists, and
    // the program's own folder is the fallback.
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral(PELLORA_MEDIA_MODULE);
    const QString installed = QDir::cleanPath(bin.filePath(QStringLiteral(PELLORA_MODULES_FROM_BIN "/") + name));
    return QFileInfo::exists(installed) ? installed : bin.filePath(name);
}

void setLocation(const QString& file) {
    Module& m = module();
    m.file = file;
    m.tried = false;
}

bool load() {
    Module& m = module();
    // A failed load is not retried until setLocation() picks a file again.
    if (m.tried)
        return m.listen != nullptr;
    m.tried = true;
    m.library.setFileName(location());
    if (!m.library.load())
        return false;
    m.listen = reinterpret_cast<MediaPlugin::Listen>(m.library.resolve(MediaPlugin::ListenSymbol));
    m.play = reinterpret_cast<MediaPlugin::Play>(m.library.resolve(MediaPlugin::PlaySymbol));
    m.wait = reinterpret_cast<MediaPlugin::Wait>(m.library.resolve(MediaPlugin::WaitSymbol));
    // A module of another build that lacks an entry is no module.
    if (!m.listen || !m.play || !m.wait) {
        // Clearing all three keeps listen as the single test that the module can be used.
        m.listen = nullptr;
        m.play = nullptr;
        m.wait = nullptr;
        return false;
    }
    return true;
}

std::unique_ptr<VoiceListening> listen(const QString& modelFolder, const QString& jsgf, const AudioInputFactory& input,
                                       const VoiceCallbacks& callbacks) {
    if (!load())
        throw VoiceModel::notInstalled();
    return std::unique_ptr<VoiceListening>(module().listen(modelFolder, jsgf, input, callbacks));
}

bool play(const QString& path) {
    // Short-circuits, so an empty path never loads the module.
    return !path.isEmpty() && load() && module().play(path);
}

void waitForSounds(int maxMs) {
    // Nothing was played if the module was never loaded.
    if (module().tried && load())
        module().wait(maxMs);
}

} // namespace MediaModule
