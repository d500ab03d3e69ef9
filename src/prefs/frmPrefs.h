#pragma once

#include "prefs/Password.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class Database;
struct PrefState;
class QSpinBox;
struct Services;

// "System Preferences": the optional behaviour, the overdue threshold, the product
// lines, the start-up password and the data folder.
class frmPrefs : public QDialog {
    Q_OBJECT
public:
    frmPrefs(Services& s, Database& db, PrefState& prefs, QWidget* parent = nullptr);

    void chkPrefPassword_Click();
    void chkPrefOSC_Click();
    // "Save": stays open when a value is refused.
    void cmdOK_Click();
    // "Set Data Path": ends the program once a folder holding qn.mdb is chosen.
    void cmdSetPath_Click();

    // Tests hash at the lowest cost.
    void setPasswordCost(Password::Cost cost) { m_cost = cost; }

private:
    void load();
    // False (with the message shown) when the password boxes stop the save; otherwise
    // sets what to store: nothing to keep the stored password.
    bool readPassword(std::optional<QString>& password);
    void refuse(const QString& text, QWidget* focus);

    Services& m_session;
    Database& m_db;
    PrefState& m_prefs;
    Password::Cost m_cost = Password::Cost::interactive();
    // Set once protection was cleared on this screen: the password is then removed.
    bool m_passwordCleared = false;
    bool m_protectedAtLoad = false;

    QCheckBox* m_chkPrefGreetSounds;
    QCheckBox* m_chkPrefIntro;
    QCheckBox* m_chkPrefUpdate;
    QCheckBox* m_chkMsgCheck;
    QCheckBox* m_chkVoxima;
    QCheckBox* m_chkPrefPassword;
    QLineEdit* m_txtpassword;
    QLineEdit* m_txtconfpassword;
    QCheckBox* m_chkPrefOSC;
    QComboBox* m_cboOverDueDays;
    QComboBox* m_cboSupType;
    QSpinBox* m_spnSafetyMonths;
    QPushButton* m_cmdSetPath;
    QPushButton* m_cmdServer;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
};
