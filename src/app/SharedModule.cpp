#include "app/SharedModule.h"

#include "app/Messages.h"
#include "app/Session.h"
#include "app/StartupWindows.h"

#include <QPointer>
#include <QProcess>

namespace SharedModule {

namespace {
QPointer<frmPrintWait> g_printWait;
QPointer<frmDataUpdate> g_dataUpdate;
} // namespace

std::optional<QColor> ChangeColor(int state) {
    if (state == 1)
        return QColor(255, 255, 128);
    if (state == 2)
        return QColor(Qt::white);
    return std::nullopt;
}

void ShowTip(Session& s, const QString& text) {
    s.messages.show(text, QStringLiteral("Tip"), MsgIcon::Information);
}

int RunAndWait(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void ShowPrintWait(QWidget* owner, const QString& text) {
    if (!g_printWait)
        g_printWait = new frmPrintWait(owner);
    g_printWait->setMessage(text);
    g_printWait->show();
    g_printWait->repaint();
}

void ClosePrintWait() {
    if (g_printWait)
        g_printWait->close();
}

void ShowUpdateProgress(int flag) {
    if (flag == 1) {
        if (!g_dataUpdate)
            g_dataUpdate = new frmDataUpdate();
        g_dataUpdate->show();
    } else if (flag == 0 && g_dataUpdate) {
        g_dataUpdate->close();
    }
}

void SetUpdateMessage(const QString& text) {
    if (g_dataUpdate)
        g_dataUpdate->setMessage(text);
}

void SetUpdateProgress(int value) {
    if (g_dataUpdate)
        g_dataUpdate->setProgress(value);
}

} // namespace SharedModule
