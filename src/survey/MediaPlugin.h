#pragma once

#include <QString>
#include <functional>
#include <memory>

class QIODevice;

// What passes between the program and its media module (sounds, the microphone and the speech
// recogniser), which is loaded on first use so that a start of the program never loads audio
// or speech libraries. Plain classes and functions only: no QObject crosses, so neither side
// depends on the other's copy of a meta-object.

// Where the samples come from: the default microphone, or in tests a recording. Created and used
// on the recognition thread.
class AudioInput {
public:
    virtual ~AudioInput() = default;
    // The device to read 16 kHz mono 16-bit samples from, or null with *error set.
    virtual QIODevice* open(QString* error) = 0;
    virtual void close() = 0;
};
using AudioInputFactory = std::function<std::unique_ptr<AudioInput>()>;

// Called on the recognition thread: the words of a command that ended, or why listening ended.
struct VoiceCallbacks {
    std::function<void(const QString& words)> heard;
    std::function<void(const QString& reason)> failed;
};

// A recogniser over one grammar on a thread of its own. Deleting it stops and joins that thread.
class VoiceListening {
public:
    virtual ~VoiceListening() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The module's entry points, looked up by these names.
namespace MediaPlugin {
inline constexpr const char* ListenSymbol = "pellora_media_listen";
inline constexpr const char* PlaySymbol = "pellora_media_play";
inline constexpr const char* WaitSymbol = "pellora_media_wait";
// An empty input factory means the default microphone.
using Listen = VoiceListening* (*)(const QString& modelFolder, const QString& jsgf, const AudioInputFactory& input,
                                   const VoiceCallbacks& callbacks);
using Play = bool (*)(const QString& path);
// Returns when every sound started has ended, or after maxMs.
using Wait = void (*)(int maxMs);
} // namespace MediaPlugin
