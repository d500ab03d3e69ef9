/*
 * Helpers that screens reach through the session: a tip box, a blocking run of a child program,
 * and the two shared status windows held in the session's guarded pointers. Both windows delete
 * themselves on close, so their pointers drop to null and the next show builds a fresh window,
 * while the setters do nothing in between.
 */
#include "app/SharedModule.h"

#include "app/Session.h"
#include "app/StartupWindows.h"
#include "core/Messages.h"

#include <QProcess>

namespace SharedModule {

void ShowTip(Session& s, const QString& text) {
    s.messages.show(text, QStringLiteral("Tip"), MsgIcon::Information);
}

int RunAndWait(const QString& program, const QStringList& arguments) {
    QProcess process;
    // The child's output goes straight to this program's own standard output and error.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void ShowPrintWait(Session& s, QWidget* owner, const QString& text) {
    // The owner counts only when the window is made; a later call with another owner keeps the
    // first one.
    if (!s.PrintWaitWindow)
        s.PrintWaitWindow = new frmPrintWait(owner);
    s.PrintWaitWindow->setMessage(text);
    s.PrintWaitWindow->show();
    // Painted at once, so the text shows even while the caller keeps the event loop busy with
    // printing.
    s.PrintWaitWindow->repaint();
}

void ClosePrintWait(Session& s) {
    if (s.PrintWaitWindow)
        s.PrintWaitWindow->close();
}

void ShowUpdateProgress(Session& s, int flag) {
    if (flag == 1) {
        if (!s.UpdateProgressWindow) {
            s.UpdateProgressWindow = new frmDataUpdate();
            s.UpdateProgressWindow->setAttribute(Qt::WA_DeleteOnClose);
        }
        s.UpdateProgressWindow->show();
    } else if (flag == 0 && s.UpdateProgressWindow) {
        s.UpdateProgressWindow->close();
    }
}

void SetUpdateMessage(Session& s, const QString& text) {
    if (s.UpdateProgressWindow)
        s.UpdateProgressWindow->setMessage(text);
}

void SetUpdateProgress(Session& s, int value) {
    if (s.UpdateProgressWindow)
        s.UpdateProgressWindow->setProgress(value);
}

} // namespace SharedModule
