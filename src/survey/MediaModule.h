#pragma once

#include "survey/MediaPlugin.h"

#include <QString>
#include <memory>

// The program's side of the media module: loaded the first time a sound plays or voice entry
// listens, so a start of the program never loads audio or speech libraries. Without the module
// sounds are silent and voice entry is not installed.
namespace MediaModule {

// The module file: beside the program in the build tree, in the library folder once installed.
QString location();
// For tests, whose programs live in a folder of their own.
void setLocation(const QString& file);
// Loads the module if it is not yet loaded; false when it cannot be.
bool load();

// Throws AppError ControlNotRegistered when the module cannot be loaded.
std::unique_ptr<VoiceListening> listen(const QString& modelFolder, const QString& jsgf, const AudioInputFactory& input,
                                       const VoiceCallbacks& callbacks);
// Plays a WAV file without waiting; false when it cannot be played.
bool play(const QString& path);
// Returns when every sound played has ended, or after maxMs.
void waitForSounds(int maxMs);

} // namespace MediaModule
