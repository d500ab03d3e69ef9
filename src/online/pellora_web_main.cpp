// pellora-web: the web window, started by Pellora with the program folder and the update folder
// name as its arguments. A program of its own so that Pellora never loads the web engine.
#include "controls/QtMessages.h"
#include "controls/ScreenKit.h"
#include "core/Clock.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "online/OnlineConfig.h"
#include "online/frmBrowser.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The web engine asks for shared OpenGL contexts before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pellora"));
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    const QStringList args = QApplication::arguments();
    Settings settings;
    QtMessages messages;
    Clock clock;
    Services s(settings, messages, clock);
    s.ProgramFolder = args.size() > 1 ? args[1] : QApplication::applicationDirPath();
    s.exitHook = [](int code) { QCoreApplication::exit(code); };
    ScreenKit::applyStyle(app, s.ProgramFolder);
    const OnlineConfig config = OnlineConfig::load(s.ProgramFolder, args.size() > 2 ? args[2] : QString());
    // Deletes itself when closed; the program ends with it.
    auto* browser = new frmBrowser(s, config);
    messages.setParentWindow(browser);
    browser->show();
    return app.exec();
}
