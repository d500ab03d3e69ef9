#pragma once

#include <QDialog>

class QLineEdit;
struct Services;

// "Password Entry": asks for the start-up password.
class frmPassword : public QDialog {
    Q_OBJECT
public:
    // storedHash: the Prefs/Password text the typed password is checked against.
    frmPassword(Services& s, QString storedHash, QWidget* parent = nullptr);

    // Shows the window modally; ends the program unless the password was accepted,
    // however the window was closed.
    static void Login(Services& s, const QString& storedHash);

    bool LoginSucceeded = false;

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    Services& m_session;
    QString m_storedHash;
    QLineEdit* m_txtPassword;
};
