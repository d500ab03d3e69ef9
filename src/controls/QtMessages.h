#pragma once

#include "core/Messages.h"

#include <QPointer>

class QWidget;

// The real message boxes and file dialogs.
class QtMessages : public Messages {
public:
    // The window that owns messages asked for while no window of the program is active.
    void setParentWindow(QWidget* parent) { m_parent = parent; }

    void show(const QString& text, const QString& title, MsgIcon icon) override;
    bool showWithDontShowAgain(const QString& text, const QString& title, MsgIcon icon) override;
    bool askYesNo(const QString& text, const QString& title, MsgIcon icon) override;
    bool askYesNoDefaultNo(const QString& text, const QString& title, MsgIcon icon) override;
    Answer askYesNoCancel(const QString& text, const QString& title, MsgIcon icon) override;
    QString pickFolder(const QString& caption, const QString& startFolder) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    bool waitFor(const QString& text, const QString& title, const std::function<bool()>& attempt) override;
    QString inputText(const QString& title, const QString& prompt, const QString& defaultText, bool* ok) override;
    void beep() override;

    // The screen a message belongs to: the one the user is working in.
    QWidget* owner() const;

private:
    QPointer<QWidget> m_parent;
};
