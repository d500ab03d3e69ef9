#include "app/Main.h"

#include "app/Session.h"
#include "app/SharedModule.h"
#include "app/Sounds.h"
#include "app/StartupWindows.h"
#include "app/frmmain.h"
#include "controls/QtMessages.h"
#include "controls/ScreenKit.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Folders.h"
#include "core/Settings.h"
#include "data/Backup.h"
#include "data/DataUpdate.h"
#include "data/Database.h"
#include "data/ErrorLogTable.h"
#include "data/Schema.h"
#include "data/ServerSetup.h"
#include "prefs/frmPassword.h"
#include "survey/SurveyStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace Program {

namespace {

const QString kTitle = QStringLiteral("Pellora");
const QString kSubMain = QStringLiteral("Sub Main");

void probe(const char* what) {
    // Start-up benchmark marks (bench/startup.sh); silent in normal runs.
    if (qEnvironmentVariableIsSet("PELLORA_STARTUP_PROBE"))
        std::fprintf(stderr, "probe %s %lld\n", what, QDateTime::currentMSecsSinceEpoch());
}

// Whether the desktop has a program for web pages: xdg-open starts even when there is none and
// then shows nothing, so the desktop's choice for HTML is asked first.
bool htmlHasAViewer() {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

void CheckScreenSize(Session& s, QSize screen) {
    s.ScreenMode = Startup::screenModeFor(screen.width(), screen.height());
    // Said only where the main window does not fit, and no more once the user has had enough.
    const QString hide = QStringLiteral("HideScreenSizeWarning");
    if ((screen.width() < 1024 || screen.height() < 768) && s.settings.number(QStringLiteral("Options"), hide) == 0 &&
        s.messages.showWithDontShowAgain(QString::fromLatin1(Startup::ScreenSizeWarning), kTitle))
        s.settings.setNumber(QStringLiteral("Options"), hide, 1);
}

void FirstInstall(Session& s) {
    Messages& m = s.messages;
    auto complete = [&] {
        m.show(QStringLiteral("Pellora Install complete."), kTitle, MsgIcon::Information);
        s.endProgram(0);
    };
    if (!m.askYesNo(QStringLiteral("Do you intend to use this software on multiple computers?\n"
                                   "NOTE: COMPUTERS MUST BE NETWORKED IN ORDER FOR THIS TO WORK!"),
                    kTitle)) {
        m.show(QStringLiteral("Although you have opted not to install this on multiple computers\n"
                              "at this time, you may do so later simply by installing this software\n"
                              "on a networked computer elseware in your office.\n"
                              "               Thank you\n"
                              "               The Pellora Team"),
               kTitle, MsgIcon::Information);
        complete();
    }
    if (m.askYesNo(QStringLiteral("Is this the first computer you have installed Pellora on?"), kTitle)) {
        m.show(QStringLiteral("Thank you, that is all of the questions I have."), kTitle);
        complete();
    }
    m.show(QStringLiteral("Please select the Network drive letter that Pellora was previously installed on."), kTitle);
    const QString folder = m.pickFolder(QStringLiteral("Select the drive or folder"), QDir::rootPath());
    if (folder.isEmpty()) {
        m.show(QStringLiteral("Without further informaton, I am unable to help.  You can change the data path from "
                              "the system preferances later."),
               kTitle, MsgIcon::Information);
        complete();
    }

    frmDataFinder finder;
    QObject::connect(&finder, &frmDataFinder::message, [&](const QString& text) { m.show(text, kTitle); });
    finder.show();
    int folders = 0;
    int files = 0;
    Startup::FindFiles(folder, QStringLiteral("qn.mdb"), folders, files,
                       {[&](const QString& found) { finder.list()->addItem(found); },
                        [&](const QString& searching) {
                            finder.label()->setText(QStringLiteral("Searching \n") + searching + QStringLiteral("..."));
                        },
                        [] { QCoreApplication::processEvents(); }});
    finder.searchEnded(files, folders);
    m.show(QStringLiteral(" %1 files found in %2 directories").arg(files).arg(folders), kTitle);
    if (files > 0) {
        finder.hide();
        finder.setPathButton()->setEnabled(true);
        if (finder.exec() == QDialog::Accepted && !finder.chosenPath().isEmpty()) {
            s.settings.setText(QStringLiteral("Path"), QStringLiteral("DataPath"),
                               QDir::cleanPath(finder.chosenPath()));
            s.settings.sync();
        }
        complete();
    }
    finder.hide();
    m.show(QStringLiteral("Data could not be found.  Please locate data and set path in system preferences."), kTitle);
    m.show(QStringLiteral("Pellora Install complete."), kTitle, MsgIcon::Information);
    if (m.askYesNo(QStringLiteral("Do you want to run the tutorial now?"), kTitle)) {
        if (s.startProgram)
            s.startProgram(Folders::program(QStringLiteral("pellora")), {QStringLiteral("/T")});
    } else {
        m.show(QStringLiteral("You may run the tutorial at any time by selecting 'Quick Tour' from the maintenance "
                              "menu."),
               kTitle);
    }
    s.endProgram(0);
}

void HandleCommandLine(Session& s) {
    switch (Startup::classify(s.CommandLine)) {
    case Startup::Switch::FirstInstall:
        FirstInstall(s);
    case Startup::Switch::BackupReminder:
        Backup::ReminderRun(s);
        s.endProgram(0);
    case Startup::Switch::DoBackup:
        Backup::BackupRun(s);
        s.endProgram(0);
    case Startup::Switch::ToServer:
        ServerSetup::MoveRun(s);
        s.endProgram(0);
    case Startup::Switch::Tour:
    case Startup::Switch::None:
        return;
    }
}

void ShutDown(Session& s) {
    s.ShuttingDown = true;
    s.clearTally();
    if (s.db.isOpen())
        Clean_Tables(s, s.db, true, true, true, false);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::closeAllWindows();
    s.db.close();
}

bool Start(Session& s, const QString& defaultDataFolder) {
    bool started = false;
    ErrorTrap::guard(s, QString(), kSubMain, [&] {
        Settings& settings = s.settings;
        s.MediaFolder = QDir(s.ProgramFolder).filePath(QStringLiteral("media"));
        settings.setMediaFolder(s.MediaFolder);
        settings.setDefaultDataFolder(defaultDataFolder);
        s.UpdateDirectory = Startup::readUpdateDirectory(s.ProgramFolder);
        s.DraftFolder = Folders::drafts();
        s.NotInTour = true;
        s.DataFolder = settings.text(QStringLiteral("Path"), QStringLiteral("DataPath"));
        Backup::removeStaleCopies(s.DataFolder,
                                  settings.text(QStringLiteral("Path"), QStringLiteral("LastBackupFolder")));
        // Several workstations share a server instead of the file; the file's update run is not theirs,
        // nor a file of their own that someone could take for the clinic's data.
        const ServerAddress server = ServerSetup::configured(settings);
        if (!server.isValid() && QDir(s.DataFolder) == QDir(defaultDataFolder))
            Startup::provideDeliveredDatabase(s.ProgramFolder, s.DataFolder);
        const DataUpdate::Progress updateProgress{
            [&s](int flag) { SharedModule::ShowUpdateProgress(s, flag); },
            [&s](const QString& text) { SharedModule::SetUpdateMessage(s, text); },
            [&s](int value) { SharedModule::SetUpdateProgress(s, value); }};
        if (!server.isValid())
            DataUpdate::StartDataUpdate(s, QStringLiteral(PELLORA_VERSION), updateProgress);
        HandleCommandLine(s);
        s.DataFolder = settings.text(QStringLiteral("Path"), QStringLiteral("DataPath"));
        if (server.isValid()) {
            try {
                s.db.openServer(server);
            } catch (const AppError& e) {
                // A server still starting, or a login being put right, is waited for in sight.
                const bool connected =
                    s.messages.waitFor(e.description() + QStringLiteral("\r\rWaiting for the database server..."),
                                       ErrorTrap::ProductTitle, [&] {
                                           try {
                                               s.db.openServer(server);
                                               return true;
                                           } catch (const AppError&) {
                                               return false;
                                           }
                                       });
                if (!connected)
                    throw;
            }
            s.reconnectDatabase = [&s] { return s.db.tryReconnect(); };
            ServerSetup::prepare(s.db, Files::findNoCase(s.ProgramFolder, QStringLiteral("qn.mdb")));
            s.beforeAction = ServerSetup::restoreWatch(s, s.db, ServerSetup::restoredAt(s.db));
            // A release's new catalogue, once per version, as a file gets it before it is opened.
            DataUpdate::StartServerUpdate(s, s.db, QStringLiteral(PELLORA_VERSION), updateProgress);
        } else {
            // The file name is matched without regard to case, as the data finder lists it.
            const QString found = Files::findNoCase(s.DataFolder, QStringLiteral("qn.mdb"));
            s.db.open(found.isEmpty() ? QDir(s.DataFolder).filePath(QStringLiteral("qn.mdb")) : found);
            // A file an older version or a copy left readable by others is closed to them now.
            Files::makePrivate(s.DataFolder);
            Files::makePrivate(s.db.filePath());
            Schema::upgrade(s.db);
        }
        try {
            Schema::refreshFoldedNames(s.db);
        } catch (const AppError&) {
            // A folder that cannot be written, or a lock held elsewhere: the first save says so.
        }
        Startup::LoadPreferences(s);
        if (s.PrefPassProtect == 1)
            frmPassword::Login(s, s.ProgramPassword);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            CheckScreenSize(s, screen->size());
        started = true;
    });
    // Whatever the trap reported and let pass (a database another workstation held locked,
    // say), the program must not go on half-started, without a database or a password.
    return started;
}

int Main(QApplication& app) {
    Files::createPrivateFiles();
    Settings settings;
    Database db;
    QtMessages messages;
    Clock clock;
    Session s(db, settings, messages, clock);
    ErrorLogTable errorLog(db);
    s.errorLog = &errorLog;
    // Leaves every event loop; ProgramEnded then unwinds the handler that asked (see
    // PelloraApplication::notify), or the start-up below.
    s.exitHook = [](int code) { QCoreApplication::exit(code); };
    s.showInBrowser = [](const QString& file) {
        // Asked once a run: the answer does not change while the program runs.
        static const bool viewer = htmlHasAViewer();
        return viewer && QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    s.startProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    s.CommandLine = Startup::joinArguments(app.arguments().mid(1));

    frmmain* mainWindow = nullptr;
    s.ProgramFolder = Folders::programFolder();
    ScreenKit::applyStyle(app, s.ProgramFolder);
    try {
        if (!Start(s, Folders::defaultData())) {
            ShutDown(s);
            return 1;
        }
    } catch (const ProgramEnded& ended) {
        ShutDown(s);
        return ended.code;
    }

    // The package's screenshots are the program's own: with PELLORA_SCREENSHOT set, the main
    // window is drawn into that PNG file as soon as it shows, and the program ends.
    const QString screenshot = qEnvironmentVariable("PELLORA_SCREENSHOT");
    const bool probing = qEnvironmentVariableIsSet("PELLORA_STARTUP_PROBE") || !screenshot.isEmpty();
    auto* splash = new frmSplash(s.MediaFolder);
    QObject::connect(splash, &frmSplash::firstPainted, [splash, probing] {
        probe("splash-painted");
        if (probing) // the benchmark takes the splash delay out: close as if a key was pressed
            QCoreApplication::postEvent(splash, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
    });
    QObject::connect(splash, &frmSplash::closed, [&] {
        ErrorTrap::guard(s, QStringLiteral("frmSplash"), QStringLiteral("Form_Unload"), [&] {
            mainWindow = new frmmain(s);
            mainWindow->setAttribute(Qt::WA_DeleteOnClose);
            messages.setParentWindow(mainWindow);
            // Without a window manager "maximised" means nothing: fill the screen ourselves.
            if (QScreen* screen = QGuiApplication::primaryScreen())
                mainWindow->setGeometry(screen->availableGeometry());
            mainWindow->showMaximized();
            probe("main-shown");
            if (probing) {
                // A screenshot waits for the dashboard's first fill (100 ms after it is made).
                QTimer::singleShot(screenshot.isEmpty() ? 0 : 250, &app, [mainWindow, screenshot] {
                    const bool saved = screenshot.isEmpty() || mainWindow->grab().save(screenshot, "PNG");
                    QCoreApplication::exit(saved ? 0 : 1);
                });
                return;
            }
            Sounds::PlayGreetSound(s);
            Sounds::PlayIntroSound(s);
        });
    });
    splash->show();
    splash->repaint();

    const int code = app.exec();
    ShutDown(s);
    Sounds::finishPlaying();
    return code;
}

} // namespace Program
