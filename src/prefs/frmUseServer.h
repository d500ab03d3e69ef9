#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class ServerAddressForm;
struct Services;

// "Use the clinic's server": sets up another workstation on the clinic's database server,
// with the address in boxes of its own and a test of the connection, instead of the settings
// file edited by hand. Pellora starts again on the server once it is chosen.
class frmUseServer : public QDialog {
    Q_OBJECT
public:
    explicit frmUseServer(Services& s, QWidget* parent = nullptr);

    ServerAddressForm* form() const { return m_form; }
    void cmdUse_Click();

private:
    Services& m_s;
    ServerAddressForm* m_form;
    QPushButton* m_use;
};
