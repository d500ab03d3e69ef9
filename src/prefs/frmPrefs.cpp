/*
 * Builds the System Preferences window and fills it from the shared PrefState. On Save it checks
 * the password boxes and the overdue days, then hands everything to Preferences::SavePreferences,
 * which updates both the settings store and PrefState. Two flags, m_protectedAtLoad and
 * m_passwordCleared, decide whether the stored hash is kept, replaced or removed. Set Data Path,
 * Clinic's Server and Tablet Page act on their own settings at once, outside Save and Cancel.
 */
#include "prefs/frmPrefs.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "prefs/Preferences.h"
#include "prefs/frmTabletPrefs.h"
#include "prefs/frmUseServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmPrefs");

QCheckBox* checkBox(const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    return box;
}

QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Turns a check box into the 1/0 flag form that PrefState and the settings use.
int flag(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

} // namespace

frmPrefs::frmPrefs(Services& s, Database& db, PrefState& prefs, QWidget* parent)
    : QDialog(parent), m_session(s), m_db(db), m_prefs(prefs),
      m_chkPrefGreetSounds(checkBox("chkPrefGreetSounds", QStringLiteral("Play Greeting and Exit Sounds"))),
      m_chkPrefIntro(checkBox("chkPrefIntro", QStringLiteral("Play Introduction Music"))),
      m_chkPrefUpdate(checkBox("chkPrefUpdate", QStringLiteral("Automatically check for updates"))),
      m_chkMsgCheck(checkBox("chkMsgCheck", QStringLiteral("Automatically download messages"))),
      m_chkVoxima(checkBox("chkVoxima", QStringLiteral("Enable Voxima\u00AE"))),
      m_chkPrefPassword(checkBox("chkPrefPassword", QStringLiteral("Enable Password Protection"))),
      m_txtpassword(new QLineEdit), m_txtconfpassword(new QLineEdit),
      m_chkPrefOSC(checkBox("chkPrefOSC", QStringLiteral("Enable Overdue Survey Check"))),
      m_cboOverDueDays(new QComboBox), m_cboSupType(new QComboBox), m_spnSafetyMonths(new QSpinBox),
      m_cmdSetPath(ScreenKit::button(QStringLiteral("cmdSetPath"), QStringLiteral("Set Data Path"))),
      m_cmdServer(ScreenKit::button(QStringLiteral("cmdServer"), QStringLiteral("Clinic's Server..."),
                                    QStringLiteral("Use the clinic's database server, as the other workstations do"))),
      m_cmdOK(ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("Save"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("System Preferences"));
    setModal(true);

    m_txtpassword->setObjectName(QStringLiteral("txtpassword"));
    m_txtconfpassword->setObjectName(QStringLiteral("txtconfpassword"));
    // The 128-character cap also bounds the text that Save passes to the hash.
    for (QLineEdit* box : {m_txtpassword, m_txtconfpassword}) {
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(128);
    }
    m_cboOverDueDays->setObjectName(QStringLiteral("cboOverDueDays"));
    // Editable so any number of days can be typed, with NoInsert keeping typed values out of the
    // list; Save validates the text through overdueDaysFrom.
    m_cboOverDueDays->setEditable(true);
    m_cboOverDueDays->setInsertPolicy(QComboBox::NoInsert);
    m_cboOverDueDays->addItems(
        {QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("90"), QStringLiteral("120")});
    m_cboOverDueDays->setMinimumWidth(80);
    m_cboSupType->setObjectName(QStringLiteral("cboSupType"));
    // The order matches productSelectionFor (0, 1, 2), so load can select an item by using
    // ProductSelection as its index.
    m_cboSupType->addItems({QStringLiteral("CV/Phytora"), QStringLiteral("Corvane"), QStringLiteral("Phytora")});

    auto* passwords = new QFormLayout;
    passwords->setContentsMargins(24, 0, 0, 0);
    passwords->addRow(QStringLiteral("Password"), m_txtpassword);
    passwords->addRow(QStringLiteral("Confirm Password"), m_txtconfpassword);

    auto* overdue = new QHBoxLayout;
    overdue->setContentsMargins(24, 0, 0, 0);
    overdue->addWidget(m_cboOverDueDays);
    overdue->addWidget(new QLabel(QStringLiteral("days overdue")));
    overdue->addStretch();

    m_spnSafetyMonths->setObjectName(QStringLiteral("spnSafetyMonths"));
    m_spnSafetyMonths->setAccessibleName(QStringLiteral("Months before a safety profile is confirmed again"));
    // Stored values outside 1 to 120 are clamped by the spin box when load sets them, and Save
    // then stores the clamped value.
    m_spnSafetyMonths->setRange(1, 120);
    auto* safety = new QHBoxLayout;
    safety->addWidget(new QLabel(QStringLiteral("Confirm a patient's safety profile after")));
    safety->addWidget(m_spnSafetyMonths);
    safety->addWidget(new QLabel(QStringLiteral("months")));
    safety->addStretch();

    auto* product = new QVBoxLayout;
    product->setSpacing(4);
    product->addWidget(new QLabel(QStringLiteral("Product Selection")));
    product->addWidget(m_cboSupType);

    // Where the data lives on a row of its own: it is not a preference Save keeps.
    auto* place = new QHBoxLayout;
    place->addWidget(m_cmdSetPath);
    place->addWidget(m_cmdServer);
    auto* tablet = ScreenKit::button(QStringLiteral("cmdTablet"), QStringLiteral("Tablet Page..."),
                                     QStringLiteral("Where patients answer the survey on a tablet"));
    // Tablet Page and Clinic's Server save in their own windows, so cancelling this screen
    // afterwards does not undo what they stored.
    connect(tablet, &QPushButton::clicked, this, [this] { frmTabletPrefs(m_session, this).exec(); });
    place->addWidget(tablet);
    place->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);

    QVBoxLayout* layout = ScreenKit::scrollingFrame(this, ScreenKit::title(windowTitle(), QStringLiteral("lblTitle")));
    for (QCheckBox* box : {m_chkPrefGreetSounds, m_chkPrefIntro, m_chkPrefUpdate, m_chkMsgCheck, m_chkVoxima})
        layout->addWidget(box);
    layout->addWidget(separator());
    layout->addWidget(m_chkPrefPassword);
    layout->addLayout(passwords);
    layout->addWidget(separator());
    layout->addWidget(m_chkPrefOSC);
    layout->addLayout(overdue);
    layout->addWidget(separator());
    layout->addLayout(safety);
    layout->addWidget(separator());
    layout->addLayout(product);
    layout->addWidget(separator());
    layout->addLayout(place);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    setFixedWidth(400);

    connect(m_chkPrefPassword, &QCheckBox::clicked, this, &frmPrefs::chkPrefPassword_Click);
    connect(m_chkPrefOSC, &QCheckBox::clicked, this, &frmPrefs::chkPrefOSC_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmPrefs::cmdOK_Click);
    connect(m_cmdSetPath, &QPushButton::clicked, this, &frmPrefs::cmdSetPath_Click);
    connect(m_cmdServer, &QPushButton::clicked, this, [this] { frmUseServer(m_session, this).exec(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, m_cmdOK, m_cmdCancel);

    // load runs under ErrorTrap::guard like the click handlers, so a failure while filling the
    // controls goes through the same reporting.
    ErrorTrap::guard(m_session, kModule, QStringLiteral("cmdOk_Click"), [&] { load(); });
}

void frmPrefs::load() {
    const PrefState& s = m_prefs;
    m_chkPrefGreetSounds->setChecked(s.PrefGreetSounds == 1);
    m_chkPrefPassword->setChecked(s.PrefPassProtect == 1);
    // Remembered so readPassword can tell protection that was already on, whose hash may be kept,
    // from protection switched on here, which needs a new password.
    m_protectedAtLoad = s.PrefPassProtect == 1;
    m_chkPrefIntro->setChecked(s.PrefIntroMusic == 1);
    m_chkPrefUpdate->setChecked(s.PrefAutoUpdate == 1);
    m_chkPrefOSC->setChecked(s.PrefOverdueCheck == 1);
    m_chkMsgCheck->setChecked(s.PrefDownloadMessages == 1);
    m_chkVoxima->setChecked(s.PrefVoiceEntry == 1);
    // The stored password is a one-way hash: there is nothing to show, so both boxes
    // start empty and, left so, keep it.
    m_txtpassword->clear();
    m_txtconfpassword->clear();
    m_cboOverDueDays->setEditText(QString::number(s.PrefOverdueDays));
    m_spnSafetyMonths->setValue(s.PrefSafetyMonths);
    // The boxes start in step with their check boxes, as the click handlers keep them afterwards.
    m_txtpassword->setEnabled(m_chkPrefPassword->isChecked());
    m_txtconfpassword->setEnabled(m_chkPrefPassword->isChecked());
    m_cboOverDueDays->setEnabled(m_chkPrefOSC->isChecked());
    // An out-of-range ProductSelection, for example 5 or -1, shows the first item instead of
    // leaving no selection.
    m_cboSupType->setCurrentIndex(s.ProductSelection >= 0 && s.ProductSelection <= 2 ? s.ProductSelection : 0);
}

void frmPrefs::chkPrefPassword_Click() {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("chkPrefPassword_Click"), [&] {
        const bool on = m_chkPrefPassword->isChecked();
        m_txtpassword->setEnabled(on);
        m_txtconfpassword->setEnabled(on);
        if (on) {
            m_txtpassword->setFocus();
        } else {
            m_txtpassword->clear();
            m_txtconfpassword->clear();
            // Once set it stays set, even if protection is checked again. Unchecking and then
            // rechecking therefore forces a new password to be typed before Save.
            m_passwordCleared = true;
        }
    });
}

void frmPrefs::chkPrefOSC_Click() {
    m_cboOverDueDays->setEnabled(m_chkPrefOSC->isChecked());
}

void frmPrefs::refuse(const QString& text, QWidget* focus) {
    m_session.messages.show(text, ErrorTrap::ProductTitle, MsgIcon::Information);
    focus->setFocus();
}

// Cases: protection off and never cleared here leaves the optional empty, so the hash is kept
// while the flag is saved as 0. Protection off after clearing gives an empty string, which hashes
// to an empty stored text. Protection on with both boxes empty keeps the hash only if protection
// was on at load, was not cleared and the hash is nonempty. Otherwise both boxes must be filled
// and equal.
bool frmPrefs::readPassword(std::optional<QString>& password) {
    const QString first = m_txtpassword->text();
    const QString confirmation = m_txtconfpassword->text();
    if (!m_chkPrefPassword->isChecked()) {
        // Boxes that were never enabled hold the stored password; clearing protection empties them.
        if (m_passwordCleared)
            password = QString();
        return true;
    }
    // Untouched boxes keep the password the user already starts with; a password left
    // over from before protection was switched off is not quietly brought back.
    if (first.isEmpty() && confirmation.isEmpty() && m_protectedAtLoad && !m_passwordCleared &&
        !m_prefs.ProgramPassword.isEmpty())
        return true;
    if (first.isEmpty()) {
        refuse(QStringLiteral("Password must be entered."), m_txtpassword);
        return false;
    }
    if (confirmation.isEmpty()) {
        refuse(QStringLiteral("Confirmation password must be entered."), m_txtconfpassword);
        return false;
    }
    // A mismatch empties both boxes so the pair is retyped instead of one box being edited.
    if (first != confirmation) {
        m_txtpassword->clear();
        m_txtconfpassword->clear();
        refuse(QStringLiteral("Passwords do not match."), m_txtpassword);
        return false;
    }
    password = confirmation;
    return true;
}

void frmPrefs::cmdOK_Click() {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("cmdOk_Click"), [&] {
        PreferenceValues values;
        // Password problems are reported before the days box. Each refusal returns with the window
        // still open and nothing saved.
        if (!readPassword(values.password))
            return;
        // The days text is validated even while the overdue check is off and its box disabled, so
        // invalid text there still blocks Save.
        const std::optional<int> days = Preferences::overdueDaysFrom(m_cboOverDueDays->currentText());
        if (!days) {
            m_session.messages.show(QStringLiteral("Days overdue must be a whole number from 1 to 32767."),
                                    ErrorTrap::ProductTitle, MsgIcon::Information);
            m_cboOverDueDays->setFocus();
            m_cboOverDueDays->lineEdit()->selectAll();
            return;
        }
        values.music = flag(m_chkPrefIntro);
        values.greet = flag(m_chkPrefGreetSounds);
        values.passProtect = flag(m_chkPrefPassword);
        values.overdueCheck = flag(m_chkPrefOSC);
        values.overdueDays = *days;
        values.productText = m_cboSupType->currentText();
        values.autoUpdate = flag(m_chkPrefUpdate);
        values.downloadMessages = flag(m_chkMsgCheck);
        values.voiceEntry = flag(m_chkVoxima);
        values.safetyMonths = m_spnSafetyMonths->value();
        // m_cost is the interactive cost unless a test lowered it through setPasswordCost. An
        // exception from the save skips accept, so the window stays open.
        Preferences::SavePreferences(m_session.settings, m_db, m_prefs, values, m_cost);
        accept();
    });
}

void frmPrefs::cmdSetPath_Click() {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("cmdSetPath_Click"), [&] {
        Messages& m = m_session.messages;
        const QString folder = ErrorTrap::pickDataFolder(m_session, QStringLiteral("Select the data folder"),
                                                         QStringLiteral("Data not found, please select new path."));
        // An empty folder means no folder was chosen, and the stored data path stays as it was.
        if (folder.isEmpty()) {
            m.show(QStringLiteral("Path will remain the same."), ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        // The new path is synced first because the program ends right after. Changes made
        // elsewhere on this screen are not saved on this path.
        m_session.settings.setText(QStringLiteral("Path"), QStringLiteral("DataPath"), folder);
        m_session.settings.sync();
        m.show(QStringLiteral("Please restart Pellora."), ErrorTrap::ProductTitle);
        m_session.endProgram(0);
    });
}
