/*
 * Shows a borderless wait box and an update-offer dialog, and runs the update check for the main
 * window. UpdateChecker::run loads the online configuration and starts the check on a
 * BackgroundTask with a time limit. For a check the user asked for, it also opens a frmwait box.
 * The task's completion handler calls finish, which closes the box, reports a failed connection or
 * opens frmFTP with both versions, and emits checkFinished. Accepting frmFTP emits updateAccepted,
 * and startUpdater answers it by launching the separate updater program and then calling the
 * shut-down callback. m_wait and m_window are QPointers, so they read null once their
 * delete-on-close widgets are gone.
 */
#include "online/frmFTP.h"

#include "core/Folders.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "online/BackgroundTask.h"
#include "online/UpdateCheck.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmwait::frmwait(const QString& text, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_label(new QLabel(text)) {
    setObjectName(QStringLiteral("frmwait"));
    // The box deletes itself when closed, so anything holding it must use a guarded pointer, as
    // UpdateChecker does with m_wait.
    setAttribute(Qt::WA_DeleteOnClose);
    m_label->setObjectName(QStringLiteral("lblWait"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumSize(320, 70);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("frmwaitFrame"));
    frame->setFrameShape(QFrame::Box);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(m_label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // adjustSize settles the size first, because the centring below depends on rect().
    adjustSize();
    if (owner) {
        // Centres the box on the owner's top-level window by moving the box's own centre onto that
        // window's centre; with no owner the box stays where Qt places it.
        const QRect area = owner->window()->geometry();
        move(area.center() - rect().center());
    }
}

QString frmwait::text() const {
    return m_label->text();
}

frmFTP::frmFTP(const QString& yourVersion, const QString& newVersion, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_lblYourVersion(new QLabel(yourVersion)),
      m_lblNewVersion(new QLabel(newVersion)),
      m_cmdYes(ScreenKit::button(QStringLiteral("cmdYes"), QStringLiteral("&Yes"))),
      m_cmdNo(ScreenKit::button(QStringLiteral("cmdNo"), QStringLiteral("&No"))) {
    setObjectName(QStringLiteral("frmFTP"));
    setWindowTitle(QStringLiteral("Update Available"));
    auto* text = new QLabel(
        QStringLiteral("A program update has been found.  Would you like to download and install this update?"));
    text->setObjectName(QStringLiteral("lblText"));
    text->setWordWrap(true);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("picVersions"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    auto* yourHead = new QLabel(QStringLiteral("Your Version"));
    auto* newHead = new QLabel(QStringLiteral("New Version"));
    for (QLabel* head : {yourHead, newHead}) {
        head->setAlignment(Qt::AlignCenter);
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
    }
    m_lblYourVersion->setObjectName(QStringLiteral("lblYourVersion"));
    m_lblNewVersion->setObjectName(QStringLiteral("lblNewVersion"));
    m_lblYourVersion->setAlignment(Qt::AlignCenter);
    m_lblNewVersion->setAlignment(Qt::AlignCenter);
    grid->addWidget(yourHead, 0, 0);
    grid->addWidget(newHead, 0, 1);
    grid->addWidget(m_lblYourVersion, 1, 0);
    grid->addWidget(m_lblNewVersion, 1, 1);

    // Yes is the default button, so Enter accepts the update.
    m_cmdYes->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(panel);
    layout->addLayout(ScreenKit::buttonRow({m_cmdYes, m_cmdNo}));
    text->setMinimumWidth(380);
    // With SetFixedSize the dialog takes the layout's size hint as its fixed size, and the minimum
    // width on the text stops the word-wrapped sentence from squeezing the dialog narrow.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The signal is emitted before accept(), so a listener such as startUpdater runs while the
    // dialog still exists.
    connect(m_cmdYes, &QPushButton::clicked, this, [this] {
        emit updateAccepted();
        accept();
    });
    connect(m_cmdNo, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::mnemonics(this);
}

QString frmFTP::yourVersion() const {
    return m_lblYourVersion->text();
}

QString frmFTP::newVersion() const {
    return m_lblNewVersion->text();
}

// loadConfig, installedVersion, downloadFolder and timeLimit are public and can be replaced before
// run. The default loadConfig reads from the program folder and update directory held in the
// Services. m_task is parented to this checker.
UpdateChecker::UpdateChecker(Services& s, std::function<void()> shutDown, QWidget* owner)
    : QObject(owner), installedVersion(QStringLiteral(PELLORA_VERSION)), downloadFolder(Online::downloadFolder()),
      m_s(s), m_shutDown(std::move(shutDown)), m_owner(owner), m_task(new BackgroundTask(this)) {
    loadConfig = [this] { return OnlineConfig::load(m_s.ProgramFolder, m_s.UpdateDirectory); };
}

bool UpdateChecker::running() const {
    return m_task->running();
}

// A check that is already running is joined, not restarted. For example, if the start-up check is
// running and the user picks Check for Updates, no second task starts; only the wait box opens,
// and it closes when that first check's finish runs.
void UpdateChecker::run(bool automatic) {
    if (!m_task->running()) {
        const OnlineConfig config = loadConfig();
        // Without a configuration, a manual check tells the user and an automatic one returns
        // silently. In both cases the return comes before the wait-box code, so no task starts and
        // no box appears.
        if (!config.configured()) {
            if (!automatic)
                m_s.messages.show(QStringLiteral("The update server is not configured, so Pellora cannot check for "
                                                 "updates.  Ask your administrator to set it up."),
                                  ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        // Both lambdas capture the result through a shared pointer: the worker fills it and the
        // completion handler reads it. The configuration, version and folder are copied into the
        // worker's capture, so the worker uses copies and not the checker's members.
        auto result = std::make_shared<Online::UpdateCheckResult>();
        result->installedVersion = installedVersion;
        m_task->start(
            timeLimit,
            [result, config, installed = installedVersion, folder = downloadFolder](const Online::Budget& budget) {
                *result = Online::CheckForUpdate(config, installed, folder, budget);
            },
            [this, result] { finish(*result); });
    }
    // Checking !m_wait stops a second manual request from opening a second box over the same
    // check.
    if (!automatic && !m_wait) {
        m_wait = new frmwait(QStringLiteral("Checking for updates, please wait."), m_owner);
        m_wait->show();
        emit waitShown(m_wait);
    }
}

void UpdateChecker::finish(const Online::UpdateCheckResult& result) {
    // Closing the wait box deletes it, so m_wait reads null when the next check starts.
    if (m_wait)
        m_wait->close();
    using Outcome = Online::UpdateCheckResult::Outcome;
    if (result.outcome == Outcome::NoConnection) {
        m_s.messages.show(QStringLiteral("Pellora could not connect to the server.  Make sure you are connected to "
                                         "the internet and your firewall settings allow you access."),
                          ErrorTrap::ProductTitle, MsgIcon::Information);
    } else if (result.outcome == Outcome::UpdateAvailable) {
        // A window left from an earlier check is closed first, so this checker keeps at most one
        // update window open.
        if (m_window)
            m_window->close();
        m_window = new frmFTP(result.installedVersion, result.serverVersion, m_owner);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        // Only Yes leads to startUpdater; No just rejects the dialog.
        connect(m_window, &frmFTP::updateAccepted, this, &UpdateChecker::startUpdater);
        m_window->show();
    }
    // checkFinished fires for every outcome, including ones that show the user nothing.
    emit checkFinished(result);
}

// Runs inside ErrorTrap::guard under the given form and handler names. If startProgram is unset or
// reports failure, the user is told and the program keeps running. The shut-down callback is
// called only after the updater started successfully.
void UpdateChecker::startUpdater() {
    ErrorTrap::guard(m_s, QStringLiteral("frmFTP"), QStringLiteral("cmdYes_Click"), [&] {
        const QString updater = Folders::program(QStringLiteral("pellora-update"));
        // The updater gets the program folder as an argument of its own, never through a shell.
        if (!m_s.startProgram || !m_s.startProgram(updater, {QDir::toNativeSeparators(m_s.ProgramFolder)})) {
            m_s.messages.show(QStringLiteral("The updater could not be started."), ErrorTrap::ProductTitle,
                              MsgIcon::Information);
            return;
        }
        if (m_shutDown)
            m_shutDown();
    });
}
