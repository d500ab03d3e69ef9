#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class ServerAddressForm;
struct Services;

// "Move Data to Server": where the clinic's server is, a test of it, then the move of this
// workstation's file onto it. A failure is told in the screen, with the address kept to put
// right; a move that is done starts Pellora again on the server.
class frmMoveToServer : public QDialog {
    Q_OBJECT
public:
    // shutDown: the program's shutdown, run once the data is on the server and before the file
    // is put aside.
    frmMoveToServer(Services& s, std::function<void()> shutDown, QWidget* parent = nullptr);

    ServerAddressForm* form() const { return m_form; }
    void cmdMove_Click();

private:
    Services& m_s;
    std::function<void()> m_shutDown;
    ServerAddressForm* m_form;
    QLabel* m_outcome;
    QPushButton* m_move;
};
