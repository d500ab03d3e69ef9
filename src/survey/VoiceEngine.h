#pragma once

#include <QObject>
#include <QString>

// The voice command engine of the survey screen: it is given a list of phrases and reports the
// one it heard. Setting up throws AppError ControlNotRegistered or VoiceNotRegistered when the
// recogniser is not installed; the screen then offers to install it.
class VoiceEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setInitialized(bool on) = 0;
    // Returns the handle every later call names the list by.
    virtual int createMenu(const QString& application, const QString& menuName, int flags) = 0;
    virtual void setEnabled(bool on) = 0;
    virtual void addCommand(int menu, int commandId, const QString& phrase, const QString& description,
                            const QString& category, int flags, const QString& action) = 0;
    virtual void startListening(int menu) = 0;
    virtual void stopListening(int menu) = 0;
    virtual void releaseMenu(int menu) = 0;

signals:
    // One of the registered phrases, spelled as it was registered.
    void phraseRecognized(const QString& phrase);
    // Listening ended on its own (no microphone, the recogniser would not load).
    void listeningFailed(const QString& reason);
};
