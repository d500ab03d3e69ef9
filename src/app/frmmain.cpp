/*
 * Runs the main window: a frameless banner with small buttons, a navigation bar whose items are
 * keys looked up in m_actions, and the overdue viewer beside the dashboard. An item starts
 * disabled and is enabled only when wire() gives it an action, and dispatch() runs that action for
 * both the bar and the dashboard. A single-shot timer runs the startup tasks once, then serves
 * later overdue-list refreshes through the m_refreshRequest flag. Every way of leaving goes
 * through a yes/no question and exitProgram(), which lets an open survey window refuse first.
 */
#include "app/frmmain.h"

#include "app/Dashboard.h"
#include "app/ListBar.h"
#include "app/Main.h"
#include "app/OverdueViewer.h"
#include "app/PatientScreens.h"
#include "app/PrintScreens.h"
#include "app/Session.h"
#include "app/SharedModule.h"
#include "app/Sounds.h"
#include "app/Startup.h"
#include "app/StartupWindows.h"
#include "app/SurveyScreens.h"
#include "app/frmNudgelyMenu.h"
#include "clinic/frmCompany.h"
#include "compare/frmCompSurv.h"
#include "controls/HelpWindow.h"
#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Folders.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/ServerSetup.h"
#include "maintenance/frmBackRestore.h"
#include "maintenance/frmMoveToServer.h"
#include "online/MessageCenter.h"
#include "online/frmFTP.h"
#include "prefs/frmPrefs.h"
#include "protocols/frmProtocolFinder.h"
#include "protocols/frmProtocolMaint.h"
#include "reminder/frmReminderPrefs.h"
#include "supplements/frmSchBrowse.h"
#include "supplements/frmSupWiz.h"
#include "supplements/frmSupplements.h"
#include "supplements/frmTabPrint.h"
#include "supplements/frmsupbrowse.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// caption is the text the bar shows; key is what wire(), dispatch() and the enabled state use, so
// it must match the key given to wire() exactly.
struct NavItem {
    const char* caption;
    const char* key;
};
struct NavGroup {
    const char* caption;
    std::initializer_list<NavItem> items;
};

// Group and item order here is the order the bar shows. An item whose key is never wired stays
// visible but disabled.
const NavGroup kGroups[] = {
    {"Survey and Protocols",
     {{" Add New Survey", "New Survey"},
      {" Review Survey", "Modify Survey"},
      {" Find Protocol", "Find Protocol"},
      {" Print Education", "Print Education"},
      {" Print/View TabSheets", "Print TabSheets"},
      {" Nudgely", "Nudgely"}}},
    {"Maintenance",
     {{" Company Setup", "Company Setup"},
      {" Maintain Supplements", "Maintain Supplements"},
      {" Maintain Protocols", "Maintain Protocols"},
      {" Maintain Documents", "MDocs"},
      {" System Preferences", "System Preferences"},
      {" Nudgely Settings", "Nudgely Settings"},
      {" Backup/Restore", "BR"},
      {" Move Data to Server", "MoveToServer"},
      {" Move Data to This Workstation", "MoveToWorkstation"},
      {" Check for Updates", "Updates"},
      {" About Pellora", "About"}}},
    {"Queries and Utilities",
     {{" On The Web", "Web"},
      {" Over Due Surveys", "ODS"},
      {" Patient Schedule", "Patient Schedule"},
      {" Survey Comparison", "Survey Comparison"},
      {" What Am I", "WhatamI"},
      {" Delete Patient", "Delete Patient"},
      {" Edit Patient", "Edit Patient"},
      {" Form Printing", "PrintSSF"}}},
    {"Exit", {{" Exit", "Exit"}}},
};

// The window's object name, and the module name ErrorTrap::guard reports.
const QString kModule = QStringLiteral("frmmain");

// Builds one of the banner's small buttons.
QPushButton* smallButton(const QString& name, const QString& text, const QString& tip = {}) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setToolTip(tip);
    // Tab reaches them; a click leaves the focus where the user was working.
    b->setFocusPolicy(Qt::TabFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The dashboard asks the navigation bar whether a key is enabled, so its actions follow the same
// wiring as the bar.
frmmain::frmmain(Session& s, QWidget* parent)
    : QMainWindow(parent), m_session(s), m_topPic(new QLabel), m_bar(new ListBar), m_viewer(new OverdueViewer(s)),
      m_dashboard(new Dashboard(s, [this](const QString& key) { return m_bar->isItemEnabled(key); })),
      m_patients(new PatientScreens(s, this)), m_surveys(new SurveyScreens(s, *m_patients, this)),
      m_prints(new PrintScreens(s, this)), m_tmrloadevent(new QTimer(this)) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Pellora"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // A source of fractions in [0, 1), handed to the tip window at startup; a member so it can be
    // replaced.
    random = [] { return QRandomGenerator::global()->generateDouble(); };

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("frmmainCentral"));
    setCentralWidget(central);

    // Banner across the top, always as wide as the window.
    m_topPic->setObjectName(QStringLiteral("TopPic"));
    // The picture is stretched to the window; its own width must not set the window's minimum.
    m_topPic->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // A null picture falls back to the text banner below.
    const QPixmap banner = mediaPicture(s.MediaFolder, QStringLiteral("Banner"));
    if (!banner.isNull()) {
        // Kept in proportion and cut at the right on narrow screens; on wide ones the
        // banner's own right-edge colours carry on to the window's edge.
        const QPixmap shown = banner.height() > 110 ? banner.scaledToHeight(110, Qt::SmoothTransformation) : banner;
        const QImage edge = shown.toImage();
        m_topPic->setPixmap(shown);
        m_topPic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_topPic->setFixedHeight(shown.height());
        // The label's background takes the colour of the picture's rightmost column at half
        // height, which fills the space to the right of the picture.
        m_topPic->setStyleSheet(QStringLiteral("#TopPic { background: %1; }")
                                    .arg(edge.pixelColor(edge.width() - 1, edge.height() / 2).name()));
    } else {
        m_topPic->setText(QStringLiteral("  Pellora"));
        m_topPic->setFixedHeight(80);
        // The style sheet's plain banner is scoped to the banner: the small buttons keep their look.
        m_topPic->setProperty("plainBanner", true);
    }

    auto* cmdMin = smallButton(QStringLiteral("cmdMin"), QStringLiteral("-"));
    auto* cmdClose = smallButton(QStringLiteral("cmdClose"), QStringLiteral("X"));
    auto* cmdHelp = smallButton(QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    auto* cmdMessages =
        smallButton(QStringLiteral("cmdCallMessageCntr"), QString(), QStringLiteral("Pellora Message Center"));
    // Often a picture only: a screen reader says its tip.
    cmdMessages->setAccessibleName(cmdMessages->toolTip());
    // The message center owns the button's pictures, its blinking and its click.
    m_messages = new MessageCenter(s, *s.WordProcessor, cmdMessages, this);
    // The update checker is given the program's shutdown to run itself.
    m_updates = new UpdateChecker(
        s, [this] { Program::ShutDown(m_session); }, this);
    // The update check and the message download are started by signals the startup timer emits;
    // the receivers are also the connections' context objects.
    connect(this, &frmmain::updateCheckDue, m_updates, [this] { m_updates->run(true); });
    connect(this, &frmmain::messageDownloadDue, m_messages,
            [this] { m_messages->CheckMessages(m_session.PrefDownloadMessages); });

    // The small buttons sit over the banner's right end.
    auto* buttons = new QWidget(m_topPic);
    buttons->setObjectName(QStringLiteral("topButtons"));
    auto* buttonGrid = new QGridLayout(buttons);
    buttonGrid->setContentsMargins(0, 0, 0, 0);
    buttonGrid->setSpacing(4);
    // The message button spans both rows of column 0; minimise and close share the top row, and
    // Help spans both columns beneath them.
    buttonGrid->addWidget(cmdMessages, 0, 0, 2, 1);
    buttonGrid->addWidget(cmdMin, 0, 1);
    buttonGrid->addWidget(cmdClose, 0, 2);
    buttonGrid->addWidget(cmdHelp, 1, 1, 1, 2);
    // The stretch pushes the button block to the banner's right end, 12 pixels in from the edge.
    auto* bannerRow = new QHBoxLayout(m_topPic);
    bannerRow->setContentsMargins(0, 8, 12, 0);
    bannerRow->addStretch();
    bannerRow->addWidget(buttons, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(24, 18, 24, 18);
    right->addWidget(m_viewer, 1);
    right->addWidget(m_dashboard, 1);
    m_dashboard->standInFor(m_viewer);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_bar);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topPic);
    layout->addLayout(body, 1);

    // Runs after the bar is in the layout and before the bar's signal is connected; the items it
    // adds start disabled until wired.
    buildNavigationBar();
    // The keyboard starts in the navigation bar, not on the banner's small buttons before it.
    m_bar->focusOpenGroup();

    connect(m_bar, &ListBar::itemClicked, this, &frmmain::dispatch);
    connect(cmdClose, &QPushButton::clicked, this, &frmmain::cmdClose_Click);
    connect(cmdMin, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(cmdHelp, &QPushButton::clicked, this, &frmmain::openHelp);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, &frmmain::openHelp);
    connect(m_dashboard, &Dashboard::actionChosen, this, &frmmain::dispatch);
    // Each request sets the flag and restarts the 300 ms timer, so several requests close together
    // end in one refresh.
    connect(m_viewer, &OverdueViewer::refreshRequested, this, [this] {
        m_refreshRequest = true;
        m_tmrloadevent->start(300);
    });

    // The overdue list is shown at start only when the preference is 1.
    if (s.PrefOverdueCheck == 1) {
        m_viewer->Layout(s.ScreenMode);
        m_viewer->Open(false);
    } else {
        m_viewer->Close();
    }

    m_tmrloadevent->setObjectName(QStringLiteral("tmrloadevent"));
    m_tmrloadevent->setSingleShot(true);
    connect(m_tmrloadevent, &QTimer::timeout, this, &frmmain::tmrloadevent_Timer);
    // Fires once, 500 ms after construction; tmrloadevent_Timer then runs the startup tasks.
    m_tmrloadevent->start(500);
    ScreenKit::mnemonics(this);
}

void frmmain::buildNavigationBar() {
    // Painting is held off while dozens of items are added and wired, then turned back on at the
    // end.
    m_bar->setUpdatesEnabled(false);
    const QString media = m_session.MediaFolder;
    m_bar->setPictures({mediaPictureFile(media, QStringLiteral("lbar")),
                        mediaPictureFile(media, QStringLiteral("topbar")),
                        mediaPictureFile(media, QStringLiteral("topbarhover"))});
    // A move goes one way from where this workstation's data is now: a file moves onto the
    // server, the server's data back into a file.
    const char* notHere = m_session.db.isServer() ? "MoveToServer" : "MoveToWorkstation";
    // Every item is added disabled (the last argument); only wire() turns it on.
    for (const NavGroup& g : kGroups) {
        const int index = m_bar->addGroup(QString::fromLatin1(g.caption));
        for (const NavItem& item : g.items)
            if (qstrcmp(item.key, notHere) != 0)
                m_bar->addItem(index, QString::fromLatin1(item.caption), QString::fromLatin1(item.key), false);
    }

    // Screens not built yet keep their items visible but disabled.
    wire(QStringLiteral("About"), [this] { frmAbout(m_session, this).exec(); });
    wire(QStringLiteral("ODS"), [this] {
        m_viewer->Layout(m_session.ScreenMode);
        m_viewer->Open(true);
    });
    wire(QStringLiteral("Exit"), [this] { exitProgram(); });
    wire(QStringLiteral("System Preferences"), [this] { frmPrefs(m_session, m_session.db, m_session, this).exec(); });
    // The restore and the move are handed the program's shutdown to run before their files are put
    // in place.
    wire(QStringLiteral("BR"), [this] {
        frmBackRestore(
            m_session, [this] { Program::ShutDown(m_session); }, this)
            .exec();
    });
    wire(QStringLiteral("MoveToServer"), [this] {
        frmMoveToServer(
            m_session, [this] { Program::ShutDown(m_session); }, this)
            .exec();
    });
    wire(QStringLiteral("MoveToWorkstation"), [this] { ServerSetup::MoveDataToWorkstation(m_session); });
    wire(QStringLiteral("Company Setup"), [this] { frmCompany::open(m_session, m_session.db, this); });
    wire(QStringLiteral("New Survey"), [this] { m_surveys->NewSurvey(); });
    wire(QStringLiteral("Modify Survey"), [this] { m_surveys->ModifySurvey(); });
    wire(QStringLiteral("WhatamI"), [this] {
        // CallerMode is set on the shared session before the browser opens, so the session shows
        // which screen called.
        m_session.CallerMode = CallerModes::WhatamI;
        frmsupbrowse(m_session, m_session.db, CallerModes::WhatamI, m_session.CurrentPatientVegetarian,
                     m_session.ProductSelection, this)
            .exec();
    });
    // The finder lives on this stack frame; the print connection captures it by reference, which
    // holds because the connection ends when the finder is destroyed after exec() returns.
    wire(QStringLiteral("Find Protocol"), [this] {
        Session& s = m_session;
        s.CallerMode = CallerModes::Protocol;
        frmProtocolFinder finder(ProtocolFinderContext(s, s.db, s, s, CallerModes::Protocol), this);
        // Over the finder, which waits beneath: hiding it would end it.
        connect(&finder, &frmProtocolFinder::printReportRequested, this,
                [this, &finder] { m_prints->ProtocolReport(&finder); });
        finder.exec();
    });
    wire(QStringLiteral("Maintain Supplements"),
         [this] { frmSupplements(m_session, m_session.db, *m_session.TabSheetPrinter, this).exec(); });
    wire(QStringLiteral("Maintain Protocols"), [this] { frmProtocolMaint(m_session, m_session.db, this).exec(); });
    wire(QStringLiteral("Edit Patient"), [this] { m_patients->EditPatient(); });
    wire(QStringLiteral("Nudgely"), [this] {
        frmNudgelyMenu menu(this);
        connect(&menu, &frmNudgelyMenu::scheduleSupplementsChosen, this, [this] { openSupplementWizard(); });
        connect(&menu, &frmNudgelyMenu::callNudgelyChosen, this, [this] {
            const QString program = Folders::program(QStringLiteral("nudgely"));
            // An unset startProgram and a failed start both end in the same message.
            if (!m_session.startProgram || !m_session.startProgram(program, {}))
                m_session.messages.show(QStringLiteral("Nudgely could not be started."), ErrorTrap::ProductTitle,
                                        MsgIcon::Information);
        });
        menu.exec();
    });
    // The reminder settings are given a player for sound files.
    wire(QStringLiteral("Nudgely Settings"), [this] {
        frmReminderPrefs(
            m_session, [](const QString& path) { return Sounds::playFile(path); }, this)
            .exec();
    });
    wire(QStringLiteral("Print TabSheets"),
         [this] { frmTabPrint(m_session, *m_session.TabSheetPrinter, this).exec(); });
    // The browser gets a chooser that returns the chosen patient's id and name, or nullopt when
    // nothing was chosen.
    wire(QStringLiteral("Patient Schedule"), [this] {
        frmSchBrowse browse(
            m_session, m_session.db,
            [this](QWidget* over) -> std::optional<frmSchBrowse::ChosenPatient> {
                if (const std::optional<PatientRecord> p = m_patients->ChoosePatient(CallerModes::SchBrowse, over))
                    return frmSchBrowse::ChosenPatient{p->ptsysid, p->ptname};
                return std::nullopt;
            },
            this);
        browse.exec();
    });
    wire(QStringLiteral("Survey Comparison"), [this] {
        Session& s = m_session;
        // The comparison's three progress callbacks forward to the shared progress window
        // functions, bound to this session.
        ComparisonProgress progress{[&s](int flag) { SharedModule::ShowUpdateProgress(s, flag); },
                                    [&s](const QString& text) { SharedModule::SetUpdateMessage(s, text); },
                                    [&s](int value) { SharedModule::SetUpdateProgress(s, value); }};
        frmCompSurv(s, s.db, std::move(progress), this).exec();
    });
    wire(QStringLiteral("Delete Patient"), [this] { m_patients->DeletePatient(); });
    wire(QStringLiteral("PrintSSF"), [this] { m_prints->FormPrinting(); });
    wire(QStringLiteral("Print Education"), [this] { m_prints->PrintEducation(); });
    wire(QStringLiteral("MDocs"), [this] { m_prints->MaintainDocuments(); });
    // Connected once: each report asks for the survey screens' current window when it runs, not
    // the window open at start.
    connect(m_surveys, &SurveyScreens::scheduleReportRequested, this,
            [this] { m_prints->ScheduleReport(m_surveys->schedulerWindow()); });
    connect(m_surveys, &SurveyScreens::reviewReportRequested, this,
            [this] { m_prints->ReviewReport(m_surveys->surveyWindow()); });
    wire(QStringLiteral("Updates"), [this] {
        // A check asked for by hand also resets the automatic counter, stored under
        // Prefs/TimeSinceUCheck, so the next automatic check is counted from now.
        m_updates->run(false);
        m_session.TimeSinceUpdateCheck = 0;
        m_session.settings.setNumber(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck"), 0);
        m_session.settings.sync();
    });
    wire(QStringLiteral("Web"), [this] { openWeb(); });
    // Put straight into the table, not through wire(): no bar item has this key, so it is reached
    // only through dispatch(), from the dashboard.
    m_actions.insert(QStringLiteral("Tour"), [this] { emit tourRequested(); });
    m_bar->setUpdatesEnabled(true);
}

// The wizard's patient chooser either enrols a new patient or picks an existing one, and gives
// back id and name, or nullopt when none was chosen.
void frmmain::openSupplementWizard() {
    Session& s = m_session;
    auto choose = [this](bool newPatient, QWidget* over) -> std::optional<frmSupWiz::ChosenPatient> {
        const std::optional<PatientRecord> p = newPatient ? m_patients->EnrolPatient(CallerModes::Supwiz, over)
                                                          : m_patients->ChoosePatient(CallerModes::Supwiz, over);
        if (p)
            return frmSupWiz::ChosenPatient{p->ptsysid, p->ptname};
        return std::nullopt;
    };
    frmSupWiz wizard(frmSupWiz::Context{s, s.db, s, s, *s.TabSheetPrinter, s.ProductSelection, choose}, this);
    connect(&wizard, &frmSupWiz::printReportRequested, this, &frmmain::printWizardReport);
    wizard.exec();
}

void frmmain::printWizardReport() {
    // The wizard's rows are in WizardReportRows until this returns; the wizard clears them after.
    m_prints->WizardReport();
}

// Asks first, then tries the separate web program with the program folder and update directory as
// arguments. If that cannot start, the default browser opens the configured start address, or the
// local help index when none is set.
void frmmain::openWeb() {
    if (!m_session.messages.askYesNo(
            QStringLiteral("Clicking this option will launch a web browser.  Do you want to do this?"),
            ErrorTrap::ProductTitle))
        return;
    // The web window runs as a program of its own: Pellora never loads the web engine.
    const QString window = Folders::program(QStringLiteral("pellora-web"));
    if (m_session.startProgram && m_session.startProgram(window, {m_session.ProgramFolder, m_session.UpdateDirectory}))
        return;
    const OnlineConfig config = OnlineConfig::load(m_session.ProgramFolder, m_session.UpdateDirectory);
    const QString help =
        Files::findNoCase(QDir(m_session.ProgramFolder).filePath(QStringLiteral("help")), QStringLiteral("index.html"));
    // fromUserInput accepts an address without a scheme, such as a bare host name.
    const QUrl start = !config.webStart.isEmpty() ? QUrl::fromUserInput(config.webStart) : QUrl::fromLocalFile(help);
    if (!QDesktopServices::openUrl(start))
        m_session.messages.show(QStringLiteral("The web browser could not be started."), ErrorTrap::ProductTitle,
                                MsgIcon::Information);
}

// Stores the action under its key and enables the bar item of that key.
void frmmain::wire(const QString& key, std::function<void()> action) {
    m_actions.insert(key, std::move(action));
    m_bar->setItemEnabled(key, true);
}

// An unknown key or an empty action does nothing; any error is handled by ErrorTrap::guard under
// this window's module name.
void frmmain::dispatch(const QString& key) {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("cmdNewServey_Click"), [&] {
        const auto it = m_actions.constFind(key);
        if (it != m_actions.constEnd() && *it)
            (*it)();
    });
}

// Order matters: the survey windows may refuse to close, and then nothing else runs; only after
// they close do the goodbye sound and the backup reminder come before shutdown.
void frmmain::exitProgram() {
    // A survey still being typed is settled first: the user may want to save it after all.
    if (!m_surveys->closeWindows())
        return;
    Sounds::PlayGoodbyeSound(m_session);
    Backup::BackupReminder(m_session);
    Program::ShutDown(m_session);
}

// The banner's X button, and through closeEvent the system's close, ask before leaving.
void frmmain::cmdClose_Click() {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("cmdclose_Click"), [&] {
        if (m_session.messages.askYesNo(QStringLiteral("Do you want to exit Pellora?"), QStringLiteral("Pellora")))
            exitProgram();
    });
}

// While the program is shutting down the close goes through; otherwise it is refused, and the same
// question as the X button is queued to run after this event returns.
void frmmain::closeEvent(QCloseEvent* event) {
    if (m_session.ShuttingDown) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    // Asked once this close is over: leaving closes every window, this one included.
    QTimer::singleShot(0, this, &frmmain::cmdClose_Click);
}

// The help index is searched in the help folder whatever its letter case; the session's browser is
// preferred, and the built-in help window is used when that is unset or fails.
void frmmain::openHelp() {
    const QString index =
        Files::findNoCase(QDir(m_session.ProgramFolder).filePath(QStringLiteral("help")), QStringLiteral("index.html"));
    if (index.isEmpty()) {
        m_session.messages.show(QStringLiteral("The help pages could not be opened."), QStringLiteral("Pellora"),
                                MsgIcon::Information);
        return;
    }
    if (!m_session.showInBrowser || !m_session.showInBrowser(index))
        HelpWindow::open(index, this);
}

// The same timer serves two uses: a pending refresh request only refreshes the overdue list and
// returns, and otherwise the startup tasks run.
void frmmain::tmrloadevent_Timer() {
    m_tmrloadevent->stop();
    if (m_refreshRequest) {
        m_refreshRequest = false;
        m_viewer->refresh();
        return;
    }
    // A failed task is skipped, not reported: an unreachable update server must neither
    // end the program nor keep the later tasks from running.
    auto step = [](const std::function<void()>& body) {
        try {
            body();
        } catch (const ProgramEnded&) {
            throw;
        } catch (const AppError&) {
        } catch (const std::exception&) {
        }
    };
    // Started for the tour, the tour replaces the tip and the update check; the message download
    // below still runs.
    if (Startup::classify(m_session.CommandLine) == Startup::Switch::Tour) {
        emit tourRequested();
    } else {
        step([&] {
            frmTip tip(m_session, random, this);
            if (tip.wantsToShow())
                tip.exec();
        });
        step([&] {
            // Automatic checks happen only when the preference is 1.
            if (m_session.PrefAutoUpdate != 1)
                return;
            Settings& st = m_session.settings;
            // 10 or more: a counter that ever went past 10 must not stop the checks for good.
            if (m_session.TimeSinceUpdateCheck >= 10) {
                repaint();
                emit updateCheckDue();
                m_session.TimeSinceUpdateCheck = 0;
            } else {
                m_session.TimeSinceUpdateCheck += 1;
            }
            // Saved on every startup so the count carries over to the next run.
            st.setNumber(QStringLiteral("Prefs"), QStringLiteral("TimeSinceUCheck"), m_session.TimeSinceUpdateCheck);
            st.sync();
        });
    }
    step([&] {
        if (m_session.PrefDownloadMessages == 1)
            emit messageDownloadDue();
    });
    // Sent only after the startup tasks, never after a refresh.
    emit startupTasksDone();
}
