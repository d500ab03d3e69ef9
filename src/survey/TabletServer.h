#pragma once

#include "survey/SurveyAnswers.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <deque>

class Clock;
class QHttpServerResponse;
class QTimer;

// Who answers on the tablet: the page shows the first name only; the full name goes no further
// than the draft kept on this workstation.
struct TabletPatient {
    int id = 0;
    QString name;
    int sex = 0; // 2: the women's page; anything else the men's
};

// One patient answering on a tablet. Answers land in the record the survey screen edits (the
// one owner of the survey being typed) and in that patient's draft at once, so neither a
// sleeping tablet nor a stopped program loses one.
class TabletSession : public QObject {
    Q_OBJECT
public:
    TabletSession(const TabletPatient& patient, SurveyAnswers& answers, QString draftFolder, QObject* parent);

    const TabletPatient& patient() const { return m_patient; }
    QString firstName() const;
    // The secret of the link in the QR code, and the code to type instead; both work once.
    QByteArray linkKey() const { return m_key; }
    QString code() const { return m_code; }
    bool isStarted() const { return !m_token.isEmpty(); }
    bool isFinished() const { return m_finished; }
    const SurveyAnswers& answers() const { return m_answers; }
    // The questions of this patient's groups: every group but the other sex's page.
    bool asksQuestion(int index) const;
    QStringList groupCodes() const;

signals:
    // The tablet took the session: the code is spent.
    void started();
    // An answer arrived and is stored; the screen shows it.
    void answerChanged(int index);
    // The patient reached the end of the survey.
    void finished();
    // The session is over (ended by the staff, timed out, or the server stopped).
    void ended(const QString& reason);

private:
    friend class TabletServer;

    TabletPatient m_patient;
    SurveyAnswers& m_answers;
    QString m_draftFolder;
    QDateTime m_draftStarted;
    QByteArray m_key;
    QString m_code;
    QDateTime m_codeIssued;
    QByteArray m_token;
    QDateTime m_lastActivity;
    bool m_finished = false;
};

// The page patients answer on, served on the clinic's own network only when the clinic chose an
// address and a port. Every request is handled here on the program's one thread, so an answer
// from a tablet and one typed at the desk never interleave: the later one wins, whole.
class TabletServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    // The question captions come from the program folder.
    TabletServer(Clock& clock, const QString& programFolder, QObject* parent = nullptr);
    ~TabletServer() override;

    // Binds to that address only (port 0: any free port); false (with errorString) when it cannot.
    bool start(const QHostAddress& address, quint16 port);
    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QHostAddress address() const { return m_address; }
    QString errorString() const { return m_error; }
    bool isSecure() const { return m_secure; }
    // Serves HTTPS with this certificate and key (PEM); before start().
    bool useCertificate(const QByteArray& certificatePem, const QByteArray& keyPem);

    // The address typed on the tablet, and the link in the QR code.
    QString shortAddress() const;
    QUrl link(const TabletSession* session) const;

    TabletSession* openSession(const TabletPatient& patient, SurveyAnswers& answers, const QString& draftFolder);
    // A new code and link for a session whose tablet lost its page; the old token stops working.
    void renewCode(TabletSession* session);
    void endSession(TabletSession* session, const QString& reason);
    QList<TabletSession*> sessions() const { return m_sessions; }

    void setIdleLimit(int seconds) { m_idleLimit = seconds; }
    void setCodeLifetime(int seconds) { m_codeLifetime = seconds; }
    // Ends the sessions idle past the limit; runs on a timer and before every request.
    void expireIdle();

    // "Thank you — please hand the tablet back."
    static QString thanks();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QHttpServerResponse respond(const QHttpServerRequest& request);
    QHttpServerResponse startSession(const QHttpServerRequest& request);
    QHttpServerResponse survey(TabletSession* session) const;
    QHttpServerResponse answer(TabletSession* session, const QHttpServerRequest& request);
    TabletSession* sessionOf(const QHttpServerRequest& request, QHttpServerResponse* refusal);
    bool rateLimited() const;
    void noteFailure();
    void issueCode(TabletSession* session);
    void forgetSession(TabletSession* session);

    Clock& m_clock;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_error;
    bool m_secure = false;
    int m_idleLimit = 60 * 60;
    int m_codeLifetime = 15 * 60;
    QList<TabletSession*> m_sessions;
    // Tokens of sessions that are over: their page says thank you rather than "not valid".
    QHash<QByteArray, QString> m_endedTokens;
    std::deque<QDateTime> m_failures;
    QTimer* m_idleTimer;
    QStringList m_captions;
};
