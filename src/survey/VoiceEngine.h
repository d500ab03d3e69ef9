#pragma once

// The voice command engine of the survey screen. Voice entry arrives later; the screen only
// needs to give its command list back when it really closes.
class VoiceEngine {
public:
    virtual ~VoiceEngine() = default;
    virtual void release() = 0;
};
