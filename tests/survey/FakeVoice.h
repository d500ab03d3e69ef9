/*
 * A voice engine for screen tests that records calls, collects the commands added, and tracks the
 * menu being listened to. createMenu always returns 7. say emits phraseRecognized, so a test
 * drives recognition itself.
 */
#pragma once

#include "core/AppError.h"
#include "survey/VoiceEngine.h"

#include <QStringList>

// A voice engine that records what the screen asks of it; a test says the phrases.
struct FakeVoice : VoiceEngine {
    struct Command {
        int menu;
        QString phrase;
        QString description;
    };

    long failWith = 0; // setting up fails with this error number
    QStringList calls;
    QList<Command> commands;
    int released = 0;
    int listeningMenu = 0;

    void setInitialized(bool on) override {
        calls << QStringLiteral("setInitialized %1").arg(on);
        // The call is recorded before the throw, so calls shows the failed attempt.
        if (failWith)
            throw AppError(failWith, QStringLiteral("not there"));
    }
    int createMenu(const QString&, const QString& menuName, int flags) override {
        calls << QStringLiteral("createMenu %1 %2").arg(menuName).arg(flags);
        return 7;
    }
    void setEnabled(bool on) override { calls << QStringLiteral("setEnabled %1").arg(on); }
    void addCommand(int menu, int, const QString& phrase, const QString& description, const QString&, int,
                    const QString&) override {
        commands.append({menu, phrase, description});
    }
    void startListening(int menu) override { listeningMenu = menu; }
    // The menu argument is ignored, so any stop resets listeningMenu to 0.
    void stopListening(int) override { listeningMenu = 0; }
    // released counts menu releases, letting a test check that each created menu is freed.
    void releaseMenu(int) override { ++released; }
    void say(const QString& phrase) { emit phraseRecognized(phrase); }
};
