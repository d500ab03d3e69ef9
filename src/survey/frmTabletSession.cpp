/*
 * Shows the patient how to reach a tablet survey session, then follows it: a QR picture of the
 * session link, the server's short address and the code, then a running count of answers. The
 * constructor wires the session's signals so that a start hides the code, each answer or the
 * finish redraws the count, and the end clears the code and turns "End Session" into "Close". "New
 * Code" asks the server for a fresh code and redraws. Closing the window in any way ends the
 * session on the server, and the window then deletes itself.
 */
#include "survey/frmTabletSession.h"

#include "controls/ScreenKit.h"
#include "survey/TabletQr.h"
#include "survey/TabletServer.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

frmTabletSession::frmTabletSession(TabletServer& server, TabletSession* session, QWidget* parent)
    : QDialog(parent), m_server(server), m_session(session), m_picture(new QLabel), m_address(new QLabel),
      m_code(new QLabel), m_trust(new QLabel), m_status(new QLabel) {
    setObjectName(QStringLiteral("frmTabletSession"));
    setWindowTitle(QStringLiteral("Survey on a Tablet"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_picture->setObjectName(QStringLiteral("picQr"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_address->setObjectName(QStringLiteral("lblAddress"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_code->setObjectName(QStringLiteral("lblCode"));
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The code is drawn bold at twice the label's normal point size.
    QFont big = m_code->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    m_code->setFont(big);
    m_trust->setObjectName(QStringLiteral("lblTrust"));
    m_trust->setWordWrap(true);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    m_cmdNewCode = ScreenKit::button(QStringLiteral("cmdNewCode"), QStringLiteral("New Code"));
    m_cmdEnd = ScreenKit::button(QStringLiteral("cmdEnd"), QStringLiteral("End Session"));

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Scan the code with the tablet's camera, or open the address on the "
                                            "tablet and type the code."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(m_picture);
    layout->addWidget(m_address);
    layout->addWidget(m_code);
    layout->addWidget(m_trust);
    layout->addWidget(m_status);
    layout->addLayout(ScreenKit::buttonRow({m_cmdNewCode, m_cmdEnd}));

    connect(m_cmdNewCode, &QPushButton::clicked, this, &frmTabletSession::cmdNewCode_Click);
    connect(m_cmdEnd, &QPushButton::clicked, this, &frmTabletSession::cmdEnd_Click);
    // Once a tablet starts the session, showCode runs again and finds the code spent, so it hides
    // the picture and code and shows progress instead.
    connect(session, &TabletSession::started, this, &frmTabletSession::showCode);
    connect(session, &TabletSession::answerChanged, this, &frmTabletSession::showProgress);
    connect(session, &TabletSession::finished, this, &frmTabletSession::showProgress);
    // After the end, no new code can be asked for; the status shows the reason given, and the
    // renamed button still just closes the window.
    connect(session, &TabletSession::ended, this, [this](const QString& reason) {
        m_status->setText(reason);
        m_picture->clear();
        m_code->clear();
        m_cmdNewCode->setEnabled(false);
        m_cmdEnd->setText(QStringLiteral("Close"));
    });
    // The fingerprint line appears only for a secure server, so it can be checked against the
    // certificate warning on the tablet.
    if (server.isSecure())
        m_trust->setText(QStringLiteral("The first time, the tablet warns that the page's certificate is not "
                                        "known: check that the address matches and that the certificate's "
                                        "SHA-256 fingerprint is %1, then accept it once for this tablet.")
                             .arg(server.fingerprint()));
    else
        m_trust->hide();
    // First draw: a session not yet started shows its QR picture, code and "Waiting for ..." text.
    showCode();
}

QString frmTabletSession::statusText() const {
    return m_status->text();
}

QString frmTabletSession::codeText() const {
    return m_code->text();
}

void frmTabletSession::showCode() {
    if (!m_session)
        return;
    const bool spent = m_session->isStarted();
    // A spent code is not shown: it would only invite a second tablet.
    m_picture->setVisible(!spent);
    m_code->setVisible(!spent);
    m_address->setText(m_server.shortAddress());
    if (spent) {
        m_picture->clear();
        m_code->clear();
        showProgress();
        adjustSize();
        return;
    }
    // The QR holds the full, percent-encoded link, while the address label shows only the short
    // address.
    const QString link = m_server.link(m_session).toString(QUrl::FullyEncoded);
    m_picture->setPixmap(QPixmap::fromImage(TabletQrImage(link)));
    m_code->setText(m_session->code());
    m_status->setText(QStringLiteral("Waiting for %1's tablet.").arg(m_session->firstName()));
}

void frmTabletSession::showProgress() {
    if (!m_session)
        return;
    // Only questions this session asks are counted; for example, if it asks 3 and two of them are
    // not blank, the status reads "2 of 3 questions answered".
    int asked = 0;
    int answered = 0;
    for (int i = 0; i < SurveyAnswers::QuestionCount; ++i)
        if (m_session->asksQuestion(i)) {
            ++asked;
            answered += m_session->answers().isBlank(i) ? 0 : 1;
        }
    m_status->setText(m_session->isFinished() ? QStringLiteral("%1 has finished: %2 of %3 questions answered.")
                                                    .arg(m_session->firstName())
                                                    .arg(answered)
                                                    .arg(asked)
                                              : QStringLiteral("%1 is answering: %2 of %3 questions answered.")
                                                    .arg(m_session->firstName())
                                                    .arg(answered)
                                                    .arg(asked));
}

void frmTabletSession::cmdNewCode_Click() {
    if (!m_session)
        return;
    // The server replaces the code; showCode then draws the new QR and code, or only the progress
    // if the session has already started.
    m_server.renewCode(m_session);
    showCode();
}

void frmTabletSession::cmdEnd_Click() {
    close();
}

void frmTabletSession::closeEvent(QCloseEvent* event) {
    // The session is ended with the server's thanks whichever way the window closes, and the close
    // is never refused.
    if (m_session)
        m_server.endSession(m_session, TabletServer::thanks());
    event->accept();
}
