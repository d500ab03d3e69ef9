#include "support/RecordingMessages.h"

#include <stdexcept>

namespace {
// The message carries the prompt text, so a failing test names the question nobody scripted.
template <typename T> T take(QQueue<T>& queue, const QString& what) {
    if (queue.isEmpty())
        throw std::logic_error(("unscripted " + what).toStdString());
    return queue.dequeue();
}
} // namespace

void RecordingMessages::show(const QString& text, const QString& title, MsgIcon icon) {
    entries.append({QStringLiteral("show"), text, title, icon});
}

bool RecordingMessages::showWithDontShowAgain(const QString& text, const QString& title, MsgIcon icon) {
    entries.append({QStringLiteral("once"), text, title, icon});
    // With nothing queued this returns false, which means the box counts as not ticked.
    return !dontShowAgain.isEmpty() && dontShowAgain.dequeue();
}

bool RecordingMessages::askYesNo(const QString& text, const QString& title, MsgIcon icon) {
    entries.append({QStringLiteral("ask"), text, title, icon});
    // Only Answer::Yes gives true, so a scripted No or Cancel both give false.
    return take(answers, QStringLiteral("question: ") + text) == Answer::Yes;
}

bool RecordingMessages::askYesNoDefaultNo(const QString& text, const QString& title, MsgIcon icon) {
    entries.append({QStringLiteral("askNo"), text, title, icon});
    // The default-No variant differs only in its recorded kind. It takes its answer the same way.
    return take(answers, QStringLiteral("question: ") + text) == Answer::Yes;
}

Messages::Answer RecordingMessages::askYesNoCancel(const QString& text, const QString& title, MsgIcon icon) {
    entries.append({QStringLiteral("askYNC"), text, title, icon});
    return take(answers, QStringLiteral("question: ") + text);
}

QString RecordingMessages::pickFolder(const QString& caption, const QString&) {
    entries.append({QStringLiteral("folder"), caption, {}, MsgIcon::None});
    // The scripted string is returned as it is, so an empty string reaches the caller as a
    // cancelled pick.
    return take(folderPicks, QStringLiteral("folder pick"));
}

QString RecordingMessages::openFileName(const QString& caption, const QString&, const QString&) {
    entries.append({QStringLiteral("open"), caption, {}, MsgIcon::None});
    return take(filePicks, QStringLiteral("file pick"));
}

QString RecordingMessages::saveFileName(const QString& caption, const QString&, const QString&) {
    entries.append({QStringLiteral("save"), caption, {}, MsgIcon::None});
    return take(filePicks, QStringLiteral("file pick"));
}

QString RecordingMessages::inputText(const QString& title, const QString& prompt, const QString&, bool* ok) {
    entries.append({QStringLiteral("input"), prompt, title, MsgIcon::None});
    const QString value = take(inputs, QStringLiteral("input: ") + prompt);
    // Cancel is told apart from empty input here. QString() sets ok to false, while an empty but
    // non-null string like "" sets it to true.
    if (ok)
        *ok = !value.isNull();
    return value;
}

bool RecordingMessages::waitFor(const QString& text, const QString& title, const std::function<bool()>& attempt) {
    entries.append({QStringLiteral("wait"), text, title, MsgIcon::Exclamation});
    // attempt runs at most waitAttempts times and stops at the first true. With waitAttempts at 0
    // it never runs and the wait reports false.
    for (int k = 0; k < waitAttempts; ++k)
        if (attempt())
            return true;
    return false;
}

void RecordingMessages::beep() {
    entries.append({QStringLiteral("beep"), {}, {}, MsgIcon::None});
}

// Beep entries are skipped because they carry no text. Folder and file entries contribute their
// caption.
QStringList RecordingMessages::texts() const {
    QStringList out;
    for (const Entry& e : entries)
        if (e.kind != QLatin1String("beep"))
            out << e.text;
    return out;
}
