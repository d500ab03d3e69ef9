#pragma once

#include <QDialog>

class QLineEdit;
struct Session;

// "Password Entry": asks for the start-up password.
class frmPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmPassword(Session& s, QWidget* parent = nullptr);

    // Shows the window modally; ends the program unless the password was accepted,
    // however the window was closed.
    static void Login(Session& s);

    bool LoginSucceeded = false;

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    Session& m_session;
    QLineEdit* m_txtPassword;
};
