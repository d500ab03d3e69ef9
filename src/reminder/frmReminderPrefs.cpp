/*
 * Edits the reminder's four saved settings and installs a timer that starts the reminder at chosen
 * times. The constructor loads ReminderSettings into a spin box, an editable combo and two
 * read-only path boxes. Browse fills the path boxes through a file picker, Play tries the sound in
 * the box, and Save writes all four back and accepts. Schedule asks for a program path, then for
 * the times through frmNudgelyTimes, and passes them with the public runner, unitFolder and
 * systemctl members to NudgelySchedule::Install. Each handler runs inside ErrorTrap::guard under
 * its own routine name.
 */
#include "reminder/frmReminderPrefs.h"

#include "controls/ScreenKit.h"
#include "controls/frmFileListing.h"
#include "core/ErrorTrap.h"
#include "core/Folders.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "reminder/ReminderSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmReminderPrefs");

QLineEdit* pathBox(const QString& objectName) {
    // Read-only, so a path changes only through its Browse button; the box has no parent until a
    // layout places it.
    auto* box = new QLineEdit;
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setMinimumWidth(300);
    return box;
}

QString nudgelyProgram() {
    // The reminder program's path as Folders resolves it; cmdSch_click uses it both as the
    // suggested text and as the program actually installed.
    return Folders::program(QStringLiteral("nudgely"));
}

} // namespace

frmReminderPrefs::frmReminderPrefs(Services& s, std::function<bool(const QString&)> playSound, QWidget* parent)
    : QDialog(parent), m_services(s), m_playSound(std::move(playSound)), m_txtdaynotice(new QSpinBox),
      m_cboSnooze(new QComboBox), m_txtRemSound(pathBox(QStringLiteral("txtRemSound"))),
      m_txtBGPath(pathBox(QStringLiteral("txtBGPath"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Nudgely Preferences"));
    // Looked up on PATH once per dialog; QStandardPaths returns an empty string when nothing is
    // found. The member is public, so it can be replaced before Schedule runs.
    systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    setModal(true);
    // Yellow labels on purple, the reminder's own colours: for this screen's own labels only,
    // not for the boxes and dialogs it opens, which keep their light backgrounds.
    setStyleSheet(QStringLiteral("#frmReminderPrefs { background: #4a2a6a; } #frmReminderPrefs > QLabel { color: "
                                 "#ffe14d; } #frmReminderPrefs > QCheckBox { color: #ffe14d; }"));
    m_txtdaynotice->setObjectName(QStringLiteral("txtdaynotice"));
    const Settings::Range days = Reminder::DayNotifyRange(s.settings);
    // The spin box clamps to this range, so a stored notice outside it is shown, and saved on
    // Save, as the nearest bound.
    m_txtdaynotice->setRange(days.min, days.max);
    m_txtdaynotice->setMaximumWidth(90);
    m_cboSnooze->setObjectName(QStringLiteral("cboSnooze"));
    // Editable, so a stored Snooze missing from SnoozeNames still shows, and Save keeps whatever
    // text is typed.
    m_cboSnooze->setEditable(true);
    // Their captions stand beside a row of buttons, not beside the box alone.
    m_txtRemSound->setAccessibleName(QStringLiteral("Reminder Sound"));
    m_txtBGPath->setAccessibleName(QStringLiteral("Background"));

    const ReminderSettings r = Reminder::LoadReminderSettings(s.settings);
    m_txtdaynotice->setValue(r.DayNotify);
    m_txtBGPath->setText(r.BackPath);
    m_txtRemSound->setText(r.ReminderSoundPath);
    m_cboSnooze->addItems(Reminder::SnoozeNames());
    // This must follow addItems, because adding items to an empty editable combo selects the first
    // one and replaces its text.
    m_cboSnooze->setCurrentText(r.Snooze);

    auto* soundBrowse = ScreenKit::button(QStringLiteral("cmdTSBrowse"), QStringLiteral("&Browse"));
    auto* play = ScreenKit::button(QStringLiteral("cmdPlay"), QStringLiteral("&Play"));
    auto* bgBrowse = ScreenKit::button(QStringLiteral("cmdBGBrowse"), QStringLiteral("B&rowse"));
    auto* schedule = ScreenKit::button(QStringLiteral("cmdSch"), QStringLiteral("Schedule &Nudgely"));
    auto* save = ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("&Save"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    save->setDefault(true);

    auto* soundRow = new QHBoxLayout;
    soundRow->addWidget(m_txtRemSound, 1);
    soundRow->addWidget(soundBrowse);
    soundRow->addWidget(play);
    auto* bgRow = new QHBoxLayout;
    bgRow->addWidget(m_txtBGPath, 1);
    bgRow->addWidget(bgBrowse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Days Notice"), m_txtdaynotice);
    form->addRow(QStringLiteral("Snooze &Time"), m_cboSnooze);
    form->addRow(QStringLiteral("Reminder Sound"), soundRow);
    form->addRow(QStringLiteral("Background"), bgRow);

    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Nudgely Preferences")));
    layout->addLayout(form);
    layout->addStretch();
    auto* buttons = ScreenKit::buttonRow({save, cancel});
    // Schedule sits at the left, ahead of Save and Cancel.
    buttons->insertWidget(0, schedule);
    layout->addLayout(buttons);

    connect(soundBrowse, &QPushButton::clicked, this, &frmReminderPrefs::CmdTSBrowse_click);
    connect(bgBrowse, &QPushButton::clicked, this, &frmReminderPrefs::CmdBGBrowse_click);
    connect(play, &QPushButton::clicked, this, &frmReminderPrefs::CmdPlay_click);
    connect(schedule, &QPushButton::clicked, this, &frmReminderPrefs::cmdSch_click);
    connect(save, &QPushButton::clicked, this, &frmReminderPrefs::cmdOK_Click);
    // Cancel rejects without saving, and the reminder window then keeps its loaded settings, since
    // it reloads only on Accepted.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, save, cancel);
}

QString frmReminderPrefs::browse(const QString& heading, const QString& pattern) {
    // The picker starts in the media folder. Cancelling yields an empty path, which the callers
    // ignore, so the box keeps its text.
    frmFileListing picker(m_services, heading, pattern, m_services.MediaFolder, false, this);
    return picker.exec() == QDialog::Accepted ? picker.chosenPath() : QString();
}

void frmReminderPrefs::CmdTSBrowse_click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("CmdTSBrowse_click"), [&] {
        const QString chosen = browse(QStringLiteral("Reminder Sound File"), QStringLiteral("*.wav"));
        if (!chosen.isEmpty())
            m_txtRemSound->setText(chosen);
    });
}

void frmReminderPrefs::CmdBGBrowse_click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("CmdBGBrowse_click"), [&] {
        const QString chosen = browse(QStringLiteral("Background File"), QStringLiteral("*.jpg"));
        if (!chosen.isEmpty())
            m_txtBGPath->setText(chosen);
    });
}

void frmReminderPrefs::CmdPlay_click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("CmdPlay_click"), [&] {
        // Plays the path currently in the box, whether saved or not; no player or a failed start
        // gives a beep instead.
        if (!m_playSound || !m_playSound(m_txtRemSound->text()))
            m_services.messages.beep();
    });
}

void frmReminderPrefs::cmdOK_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdOK_Click"), [&] {
        // A fresh settings value takes all four fields from the controls, so the saved record
        // matches exactly what the dialog shows.
        ReminderSettings r;
        r.DayNotify = m_txtdaynotice->value();
        r.Snooze = m_cboSnooze->currentText();
        r.BackPath = m_txtBGPath->text();
        r.ReminderSoundPath = m_txtRemSound->text();
        Reminder::SaveReminderSettings(m_services.settings, r);
        // Accept comes last, so a save that throws leaves the dialog open.
        accept();
    });
}

void frmReminderPrefs::cmdSch_click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSch_click"), [&] {
        // The prompt's lines are joined with carriage returns.
        const QString cr = QStringLiteral("\r");
        const QString prompt =
            QStringLiteral("Nudgely can start by itself at the times you choose, also when Pellora is not running.") +
            cr + QStringLiteral("1.  The box below names the Nudgely that will be started.") + cr +
            QStringLiteral("2.  Hit Ok and choose the times, and whether on weekdays only.") + cr +
            QStringLiteral("3.  Pellora then sets up a timer of your login (a systemd user timer, %1.timer in "
                           "~/.config/systemd/user) and turns it on.  Nothing else needs to be done.")
                .arg(NudgelySchedule::UnitName) +
            cr + QStringLiteral("To change the times later, choose Schedule Nudgely again.");
        bool ok = false;
        const QString program =
            m_services.messages.inputText(QStringLiteral("Task Scheduler"), prompt, nudgelyProgram(), &ok);
        // Cancelling, or leaving the box blank or all spaces, stops here with nothing installed.
        if (!ok || program.trimmed().isEmpty()) {
            m_services.messages.show(QStringLiteral("Schedule not saved."), ErrorTrap::ProductTitle,
                                     MsgIcon::Information);
            return;
        }
        frmNudgelyTimes times(this);
        // Cancelling the times dialog also ends without installing anything.
        if (times.exec() != QDialog::Accepted) {
            m_services.messages.show(QStringLiteral("Schedule not saved."), ErrorTrap::ProductTitle,
                                     MsgIcon::Information);
            return;
        }
        // The program started is always this installation's reminder, whatever the box held.
        const NudgelySchedule::Outcome done =
            NudgelySchedule::Install(nudgelyProgram(), times.plan(), unitFolder, systemctl, runner);
        // Install's outcome message is shown as information whatever it says.
        m_services.messages.show(done.message, ErrorTrap::ProductTitle, MsgIcon::Information);
    });
}

// The defaults are 09:00 and 14:00 with both boxes ticked, so accepting at once plans two weekday
// starts.
frmNudgelyTimes::frmNudgelyTimes(QWidget* parent)
    : QDialog(parent), m_first(new QTimeEdit(QTime(9, 0))), m_second(new QTimeEdit(QTime(14, 0))),
      m_useSecond(new QCheckBox(QStringLiteral("and &again at"))),
      m_weekdays(new QCheckBox(QStringLiteral("&Weekdays only (Monday to Friday)"))) {
    setObjectName(QStringLiteral("frmNudgelyTimes"));
    setWindowTitle(QStringLiteral("Schedule Nudgely"));
    m_first->setObjectName(QStringLiteral("txtFirstTime"));
    m_second->setObjectName(QStringLiteral("txtSecondTime"));
    m_second->setAccessibleName(QStringLiteral("Second start time"));
    m_useSecond->setChecked(true);
    m_weekdays->setChecked(true);
    auto* ok = ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("OK"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    ok->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Start Nudgely &at"), m_first);
    form->addRow(m_useSecond, m_second);
    form->addRow(m_weekdays);
    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Schedule Nudgely")));
    layout->addWidget(new QLabel(QStringLiteral("Nudgely will start by itself at these times, also when Pellora "
                                                "is not running.")));
    layout->addLayout(form);
    layout->addLayout(ScreenKit::buttonRow({ok, cancel}));
    // Unticking disables the second time editor; it starts enabled, which matches the ticked
    // default.
    connect(m_useSecond, &QCheckBox::toggled, m_second, &QWidget::setEnabled);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, ok, cancel);
}

NudgelySchedule::Plan frmNudgelyTimes::plan() const {
    NudgelySchedule::Plan p;
    p.times << m_first->time();
    // The second time is added only when ticked and different: 09:00 and 09:00 give a single
    // start, while 09:00 and 14:00 give two.
    if (m_useSecond->isChecked() && m_second->time() != m_first->time())
        p.times << m_second->time();
    p.weekdaysOnly = m_weekdays->isChecked();
    return p;
}
