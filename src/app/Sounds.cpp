#include "app/Sounds.h"

#include "app/Session.h"
#include "app/Startup.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#ifdef PELLORA_HAVE_MULTIMEDIA
#include <QSoundEffect>
#endif

namespace Sounds {

namespace {

#ifdef PELLORA_HAVE_MULTIMEDIA
QSoundEffect* start(const QString& path) {
    if (path.isEmpty())
        return nullptr;
    auto* effect = new QSoundEffect;
    effect->setSource(QUrl::fromLocalFile(path));
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    effect->play();
    return effect;
}
#endif

// Our greeting component: the greeting and goodbye sounds of the media folder.
QString mediaSound(const QString& mediaFolder, const QString& name) {
    return Files::findNoCase(mediaFolder, name);
}

void guarded(Session& s, const char* routine, const std::function<void()>& body) {
    ErrorTrap::guard(s, QString(), QString::fromLatin1(routine), body);
}

} // namespace

bool playFile(const QString& path) {
#ifdef PELLORA_HAVE_MULTIMEDIA
    return start(path) != nullptr;
#else
    Q_UNUSED(path);
    return false;
#endif
}

void playFileAndWait(const QString& path, int maxMs) {
#ifdef PELLORA_HAVE_MULTIMEDIA
    QSoundEffect* effect = start(path);
    if (!effect)
        return;
    QEventLoop loop;
    QObject::connect(effect, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(maxMs, &loop, &QEventLoop::quit);
    loop.exec();
#else
    Q_UNUSED(path);
    Q_UNUSED(maxMs);
#endif
}

void PlayGreetSound(Session& s) {
    guarded(s, "Public Function PlayGreetSound", [&] {
        if (s.PrefGreetSounds == 1)
            playFile(mediaSound(s.MediaFolder, QStringLiteral("Greeting.wav")));
    });
}

void PlayIntroSound(Session& s) {
    guarded(s, "Public Function PlayIntroSound", [&] {
        if (s.PrefIntroMusic == 1)
            playFile(mediaSound(s.MediaFolder, QStringLiteral("Intro.WAV")));
    });
}

void PlayGoodbyeSound(Session& s) {
    guarded(s, "Public Function PlayGoodbyeSound", [&] {
        if (s.PrefGreetSounds == 1)
            playFileAndWait(mediaSound(s.MediaFolder, QStringLiteral("Goodbye.wav")));
    });
}

} // namespace Sounds
