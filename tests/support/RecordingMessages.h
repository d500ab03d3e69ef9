#pragma once

#include "core/Messages.h"

#include <QList>
#include <QQueue>
#include <QString>

// Records every message and question exactly as the user would see it and answers
// from a script. A question with nothing scripted fails the test loudly.
class RecordingMessages : public Messages {
public:
    struct Entry {
        QString kind; // "show", "ask", "askNo" (No is the default), "askYNC", "once", "folder", "open", "save",
                      // "input", "beep", "wait"
        QString text;
        QString title;
        MsgIcon icon = MsgIcon::None;
    };

    QList<Entry> entries;
    QQueue<Answer> answers;      // for askYesNo / askYesNoCancel
    QQueue<QString> folderPicks; // empty string = cancel
    QQueue<QString> filePicks;   // for open/save; empty string = cancel
    QQueue<QString> inputs;      // for inputText; a null QString = cancel
    QQueue<bool> dontShowAgain;  // for showWithDontShowAgain; nothing scripted = not ticked

    void show(const QString& text, const QString& title, MsgIcon icon) override;
    bool askYesNo(const QString& text, const QString& title, MsgIcon icon) override;
    bool askYesNoDefaultNo(const QString& text, const QString& title, MsgIcon icon) override;
    Answer askYesNoCancel(const QString& text, const QString& title, MsgIcon icon) override;
    QString pickFolder(const QString& caption, const QString& startFolder) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString inputText(const QString& title, const QString& prompt, const QString& defaultText, bool* ok) override;
    bool showWithDontShowAgain(const QString& text, const QString& title, MsgIcon icon) override;
    void beep() override;
    // Recorded as "wait"; attempt is tried waitAttempts times at most (cancelled after).
    bool waitFor(const QString& text, const QString& title, const std::function<bool()>& attempt) override;
    int waitAttempts = 1;

    // The texts of every entry, in order.
    QStringList texts() const;
    QString lastText() const { return entries.isEmpty() ? QString() : entries.last().text; }
    void clear() { entries.clear(); }
};
