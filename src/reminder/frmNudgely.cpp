/*
 * Shows the refills falling due within the configured notice days in a frameless grid window, and
 * lets the user snooze it, change its settings or end it. Form_Load must run first: it loads the
 * settings and rows, plays the sound and returns false when nothing is due. Snoozing hides the
 * window and starts a one-minute timer whose ticks SnoozeTick counts against the saved Snooze
 * interval. Meanwhile a blinking tray icon, or a small SnoozedWindow where there is no tray,
 * offers openNow and exitNudgely. bringBack, showEvent and activation all lead to hideTray, so the
 * tray and the snoozed window go away however the window returns.
 */
#include "reminder/frmNudgely.h"

#include "controls/ScreenKit.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "reminder/frmReminderPrefs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmNudgely");
// Snooze timer period: each timeout adds one to the minute counter that SnoozeTick compares with
// the Snooze setting.
constexpr int kMinuteMs = 60000;

// What stands for Nudgely while it snoozes on a desktop without a tray.
class SnoozedWindow : public QWidget {
public:
    explicit SnoozedWindow(frmNudgely* nudgely) : QWidget(nullptr, Qt::Window), m_nudgely(nudgely) {
        setObjectName(QStringLiteral("frmNudgelySnoozed"));
        setWindowTitle(QStringLiteral("Nudgely is Suspended"));
        auto* open = ScreenKit::button(QStringLiteral("cmdOpenNow"), QStringLiteral("&Open Nudgely Now"));
        auto* exit = ScreenKit::button(QStringLiteral("cmdExit"), QStringLiteral("E&xit Nudgely"));
        open->setDefault(true);
        connect(open, &QPushButton::clicked, nudgely, &frmNudgely::openNow);
        connect(exit, &QPushButton::clicked, nudgely, &frmNudgely::exitNudgely);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Nudgely is snoozing and will come back by itself.")));
        layout->addLayout(ScreenKit::buttonRow({open, exit}));
    }

protected:
    // Closing it must not lose Nudgely: it opens Nudgely again instead.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        // The window stays open and openNow is queued for the next pass of the event loop, so the
        // main window comes back after this close event has finished rather than inside it.
        QTimer::singleShot(0, m_nudgely, &frmNudgely::openNow);
    }

private:
    // Not owned here; the window itself is deleted through the destroyed connection made in
    // showSnoozedWindow.
    frmNudgely* m_nudgely;
};

} // namespace

// Tray availability is checked once here; setTrayAvailable can override it before a snooze chooses
// between the tray and the snoozed window.
frmNudgely::frmNudgely(NudgelyContext context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_context(context),
      m_trayAvailable(QSystemTrayIcon::isSystemTrayAvailable()), m_dgrid1(new QTableView),
      m_model(new RowModel(
          {QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Supplement"), QStringLiteral("Refill")},
          this)),
      m_snoozeTimer(new QTimer(this)), m_trayTimer(new QTimer(this)), m_tray(new QSystemTrayIcon(this)),
      m_menu(new QMenu(this)) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Nudgely"));
    ScreenKit::setupGrid(m_dgrid1, QStringLiteral("dgrid1"));
    m_dgrid1->setAccessibleName(QStringLiteral("Refills due"));
    m_dgrid1->setModel(m_model);
    m_dgrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto* pref = ScreenKit::button(QStringLiteral("cmdpref"), QStringLiteral("?"), QStringLiteral("Snooze"));
    pref->setMinimumWidth(0);
    pref->setFixedWidth(32);
    auto* snooze = ScreenKit::button(QStringLiteral("cmdSnooze"), QStringLiteral("&ZZZ"), QStringLiteral("Snooze"));
    auto* ok = ScreenKit::button(QStringLiteral("cmdOk"), QStringLiteral("&Ok"));
    ok->setDefault(true);
    auto* top = new QHBoxLayout;
    top->addWidget(pref);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->addLayout(top);
    layout->addWidget(ScreenKit::gridCaption(QStringLiteral("Patients Due"), QStringLiteral("lblDue")));
    layout->addWidget(m_dgrid1, 1);
    layout->addLayout(ScreenKit::buttonRow({snooze, ok}));
    resize(600, 400);

    auto* open = m_menu->addAction(QStringLiteral("Open Nudgely Now"), this, &frmNudgely::openNow);
    m_menu->setDefaultAction(open);
    m_menu->addAction(QStringLiteral("Exit Nudgely"), this, &frmNudgely::exitNudgely);
    m_tray->setContextMenu(m_menu);
    m_tray->setToolTip(QStringLiteral("Nudgely is Suspended"));
    const QString media = m_context.services.MediaFolder;
    m_trayPictures[0] = QPixmap(QDir(media).filePath(QStringLiteral("NudgelyTray1.png")));
    m_trayPictures[1] = QPixmap(QDir(media).filePath(QStringLiteral("NudgelyTray2.png")));
    m_tray->setIcon(QIcon(m_trayPictures[0]));
    // Only a plain click (Trigger) pops the menu here; a context-menu request already shows it
    // through setContextMenu.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menu->popup(QCursor::pos());
    });
    m_trayTimer->setInterval(1000);
    connect(m_trayTimer, &QTimer::timeout, this, [this] {
        // Flips between 0 and 1 on each one-second tick, so the icon alternates between the two
        // tray pictures: 0, 1, 0, 1 and so on.
        m_trayFrame = 1 - m_trayFrame;
        m_tray->setIcon(QIcon(m_trayPictures[m_trayFrame]));
    });
    m_snoozeTimer->setInterval(kMinuteMs);
    connect(m_snoozeTimer, &QTimer::timeout, this, &frmNudgely::SnoozeTick);

    connect(pref, &QPushButton::clicked, this, &frmNudgely::cmdpref_Click);
    connect(snooze, &QPushButton::clicked, this, &frmNudgely::cmdSnooze_Click);
    connect(ok, &QPushButton::clicked, this, &frmNudgely::cmOK_Click);
    if (m_context.inTour)
        for (QWidget* w : {static_cast<QWidget*>(pref), static_cast<QWidget*>(snooze), static_cast<QWidget*>(ok)})
            w->setEnabled(false);
    ScreenKit::mnemonics(this, {ok});
}

frmNudgely::~frmNudgely() {
    m_tray->hide();
}

bool frmNudgely::Form_Load() {
    bool due = false;
    // An exception inside is reported by the guard and leaves due false, so the caller treats a
    // failed load like nothing due.
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("Form_Load"), [&] {
        m_settings = Reminder::LoadReminderSettings(m_context.services.settings);
        m_rows = Reminder::DueRefills(m_context.db, m_context.services.clock.today(), m_settings.DayNotify);
        if (m_rows.isEmpty())
            return;
        QList<RowModel::Row> shown;
        const QLocale locale;
        // Each due refill becomes a row of name, phone, supplement and the expiry date in the
        // user's locale short date format.
        for (const DueRefill& r : m_rows)
            shown.append(
                {0, {r.ptname, r.ptphone, r.Supplement, locale.toString(r.expdate.date(), QLocale::ShortFormat)}});
        m_model->setRows(shown);
        // A missing or unreadable picture leaves the plain background.
        m_background = QPixmap(m_settings.BackPath);
        // Aligns the window's centre with that of the free screen area. For a 1920x1040 area at
        // the origin, its centre (959,519) less the 600x400 window's (299,199) puts the top-left
        // at (660,320).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        due = true;
        playReminderSound();
    });
    return due;
}

void frmNudgely::playReminderSound() {
    // The file check and the empty-function check both come before the call, so a missing sound or
    // a missing player falls back to the beep instead of calling an empty std::function.
    const bool played = QFileInfo(m_settings.ReminderSoundPath).isFile() && m_context.playSound &&
                        m_context.playSound(m_settings.ReminderSoundPath);
    if (!played)
        m_context.services.messages.beep();
}

bool frmNudgely::snoozing() const {
    return m_snoozeTimer->isActive();
}

void frmNudgely::cmdSnooze_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdSnooze_Click"), [&] {
        m_snoozeTimer->start();
        if (m_trayAvailable) {
            hide();
            m_tray->show();
            m_trayTimer->start();
        } else {
            // No tray to come back from: a small window of its own, in the taskbar where there
            // is one, keeps Nudgely within reach.
            hide();
            showSnoozedWindow();
        }
    });
}

void frmNudgely::SnoozeTick() {
    ++m_minutes;
    const std::optional<QString> name = Reminder::IntervalName(m_minutes);
    // Ticks whose count has no interval name, or a name other than the saved Snooze, only advance
    // the count.
    if (!name || *name != m_settings.Snooze)
        return;
    // On a match the window returns and the sound plays again; then the counter resets and the
    // timer stops, which ends the snooze.
    bringBack();
    playReminderSound();
    m_minutes = 0;
    m_snoozeTimer->stop();
}

void frmNudgely::bringBack() {
    // showNormal restores a hidden or minimised window, and raise and activateWindow bring it to
    // the front before the tray is cleared.
    showNormal();
    raise();
    activateWindow();
    hideTray();
}

void frmNudgely::hideTray() {
    m_trayTimer->stop();
    m_tray->hide();
    if (m_snoozed)
        m_snoozed->hide();
}

void frmNudgely::showSnoozedWindow() {
    if (!m_snoozed) {
        // A window of its own, not a child: it must show while this one is hidden.
        m_snoozed = new SnoozedWindow(this);
        // The window has no parent, so on its own it would outlive this one; deleteLater on
        // destruction ties its lifetime to this window.
        connect(this, &QObject::destroyed, m_snoozed, &QObject::deleteLater);
    }
    m_snoozed->show();
}

void frmNudgely::openNow() {
    bringBack();
}

void frmNudgely::exitNudgely() {
    if (m_context.services.messages.askYesNo(QStringLiteral("Are you sure you want to exit Nudgely?"),
                                             QStringLiteral("Nudgely"), MsgIcon::Question))
        emit endRequested();
}

void frmNudgely::cmOK_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmOK_Click"), [&] {
        // The timer stops before the end is signalled, so no later tick can bring the window back.
        m_snoozeTimer->stop();
        hideTray();
        emit endRequested();
    });
}

void frmNudgely::cmdpref_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdpref_Click"), [&] {
        // The dialog is modal and lives on the stack. Settings are reloaded only on Save, so a new
        // Snooze or sound takes effect from the next tick and the next reminder.
        frmReminderPrefs prefs(m_context.services, m_context.playSound, this);
        if (prefs.exec() == QDialog::Accepted)
            m_settings = Reminder::LoadReminderSettings(m_context.services.settings);
    });
}

void frmNudgely::paintEvent(QPaintEvent* event) {
    // When no background picture loaded, the default painting is used; otherwise the picture is
    // stretched over the whole window.
    if (m_background.isNull()) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.drawPixmap(rect(), m_background);
}

void frmNudgely::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Becoming the active window by any route, such as the taskbar, also clears the tray and the
    // snoozed window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        hideTray();
}

void frmNudgely::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    hideTray();
}
