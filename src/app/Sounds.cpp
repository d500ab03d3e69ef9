/*
 * Plays the greeting, intro and goodbye sounds from the media folder, each only when its
 * preference equals 1. Each body runs inside ErrorTrap::guard under a routine label, so the caller
 * never handles a sound failure itself.
 */
#include "app/Sounds.h"

#include "app/Session.h"
#include "app/Startup.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"

#include "survey/MediaModule.h"

namespace Sounds {

namespace {

// Our greeting component: the greeting and goodbye sounds of the media folder.
QString mediaSound(const QString& mediaFolder, const QString& name) {
    // Empty when the folder holds no file of that name in any letter case.
    return Files::findNoCase(mediaFolder, name);
}

void guarded(Session& s, const char* routine, const std::function<void()>& body) {
    ErrorTrap::guard(s, QString(), QString::fromLatin1(routine), body);
}

} // namespace

bool playFile(const QString& path) {
    return MediaModule::play(path);
}

void finishPlaying(int maxMs) {
    MediaModule::waitForSounds(maxMs);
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
        // The goodbye sound follows the same greeting preference as the greeting; it has no switch
        // of its own.
        if (s.PrefGreetSounds == 1)
            playFile(mediaSound(s.MediaFolder, QStringLiteral("Goodbye.wav")));
    });
}

} // namespace Sounds
