#pragma once

#include <QString>

struct Session;

// The program's sounds. A missing file or sound back-end costs only the sound.
namespace Sounds {
void PlayGreetSound(Session& s);
void PlayIntroSound(Session& s);
void PlayGoodbyeSound(Session& s);
// Plays a WAV file without waiting; false when it cannot be played.
bool playFile(const QString& path);
// Plays a WAV file and returns when it has finished (or could not start).
void playFileAndWait(const QString& path, int maxMs = 4000);
} // namespace Sounds
