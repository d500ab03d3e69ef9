#pragma once

#include "survey/TabletServer.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

// "Survey on a Tablet": the link as a QR code, the short address and the code to type, and how
// far the patient has got. The window is the session: "End Session" or closing it ends it.
class frmTabletSession : public QDialog {
    Q_OBJECT
public:
    frmTabletSession(TabletServer& server, TabletSession* session, QWidget* parent = nullptr);

    TabletSession* session() const { return m_session; }
    QString statusText() const;
    QString codeText() const;
    // A new link and code for a tablet that lost its page.
    void cmdNewCode_Click();
    void cmdEnd_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showCode();
    void showProgress();

    TabletServer& m_server;
    QPointer<TabletSession> m_session;
    QLabel* m_picture;
    QLabel* m_address;
    QLabel* m_code;
    QLabel* m_trust;
    QLabel* m_status;
    QPushButton* m_cmdNewCode;
    QPushButton* m_cmdEnd;
};
