// nudgely: the refill reminder as a program of its own, so the operating system can start it
// at set times whether or not Pellora runs. One copy at a time per user.
#include "app/ProgramApplication.h"
#include "app/Sounds.h"
#include "controls/QtMessages.h"
#include "controls/ScreenKit.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Folders.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/ErrorLogTable.h"
#include "data/ServerSetup.h"
#include "reminder/ReminderSettings.h"
#include "reminder/frmNudgely.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>

int main(int argc, char** argv) {
    ProgramApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pellora"));
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Nudgely"));
    // Hidden in the tray is still running.
    QApplication::setQuitOnLastWindowClosed(false);

    QLockFile lock(Reminder::LockFilePath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 0; // another copy is already reminding

    Settings settings;
    Database db;
    QtMessages messages;
    Clock clock;
    Services s(settings, messages, clock);
    ErrorLogTable errorLog(db);
    s.errorLog = &errorLog;
    s.exitHook = [](int code) { QCoreApplication::exit(code); };
    s.ProgramFolder = Folders::programFolder();
    s.MediaFolder = QDir(s.ProgramFolder).filePath(QStringLiteral("media"));
    settings.setMediaFolder(s.MediaFolder);
    settings.setDefaultDataFolder(Folders::defaultData());
    ScreenKit::applyStyle(app, s.ProgramFolder);

    NudgelyContext context(s, db);
    context.playSound = [](const QString& path) { return Sounds::playFile(path); };
    frmNudgely window(context);
    messages.setParentWindow(&window);
    QObject::connect(&window, &frmNudgely::endRequested, &app, [] { QCoreApplication::exit(0); });
    try {
        s.DataFolder = settings.text(QStringLiteral("Path"), QStringLiteral("DataPath"));
        const QString found = Files::findNoCase(s.DataFolder, QStringLiteral("qn.mdb"));
        bool opened = false;
        ErrorTrap::guard(s, QStringLiteral("frmNudgely"), QStringLiteral("Form_Load"), [&] {
            // The same setting as the main program: a clinic's server, or the file.
            if (const ServerAddress server = ServerSetup::configured(settings); server.isValid())
                db.openServer(server);
            else
                db.open(found.isEmpty() ? QDir(s.DataFolder).filePath(QStringLiteral("qn.mdb")) : found);
            opened = true;
        });
        // Nothing due, or the database could not be read (the trap has said why): nothing to show.
        if (!opened || !window.Form_Load())
            return 0;
    } catch (const ProgramEnded& ended) {
        return ended.code;
    }
    window.show();
    const int code = app.exec();
    db.close();
    return code;
}
