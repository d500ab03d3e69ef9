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
// Returns when the sounds still playing have ended (or after maxMs): the goodbye sound plays
// to its end after the windows have gone, so leaving the program is not held up by it.
void finishPlaying(int maxMs = 4000);
} // namespace Sounds
