#pragma once

#include <QString>

#include <functional>

enum class MsgIcon { None, Information, Exclamation, Critical, Question };

// Every message box, question and file/folder chooser goes through this interface,
// so tests can record exactly what the user would have seen and answer for them.
class Messages {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Messages() = default;
    virtual void show(const QString& text, const QString& title, MsgIcon icon = MsgIcon::None) = 0;
    virtual bool askYesNo(const QString& text, const QString& title, MsgIcon icon = MsgIcon::Question) = 0;
    // A question whose hasty Yes loses data (a deletion): Return answers No.
    virtual bool askYesNoDefaultNo(const QString& text, const QString& title, MsgIcon icon = MsgIcon::Question) {
        return askYesNo(text, title, icon);
    }
    virtual Answer askYesNoCancel(const QString& text, const QString& title, MsgIcon icon = MsgIcon::Question) = 0;
    // Empty result: the user cancelled.
    virtual QString pickFolder(const QString& caption, const QString& startFolder) = 0;
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    // ok is false when the user cancelled.
    virtual QString inputText(const QString& title, const QString& prompt, const QString& defaultText, bool* ok) = 0;
    // A notice the user may turn off: true when "Don't show again" was ticked.
    virtual bool showWithDontShowAgain(const QString& text, const QString& title, MsgIcon icon = MsgIcon::Information) {
        show(text, title, icon);
        return false;
    }
    virtual void beep() {}
    // A wait the user can see and end: text is shown while attempt is tried now and every
    // couple of seconds after. True once an attempt succeeds; false when the user cancelled.
    virtual bool waitFor(const QString& text, const QString& title, const std::function<bool()>& attempt) {
        show(text, title, MsgIcon::Exclamation);
        return attempt();
    }
};
