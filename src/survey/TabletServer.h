#pragma once

#include "survey/SurveyAnswers.h"

#include "survey/SurveyDraft.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <deque>
#include <list>
#include <memory>
#include <vector>

class Clock;
class QTcpSocket;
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
    bool m_draftFailed = false;
};

// Writes drafts on a thread of its own, so that the disk's pace holds up no request. A patient
// whose draft is queued twice before it is written gets one write, of the later draft.
class TabletDraftWriter : public QObject {
    Q_OBJECT
public:
    // From the server's thread.
    void queue(const QString& folder, const SurveyDraft& draft, quint64 ticket);
    // On the writer's thread: everything queued so far.
    void flush();
signals:
    // The patient's draft up to ticket is on disk (or could not be written).
    void written(quint64 ticket, int patientId, bool ok);

private:
    struct Job {
        QString folder;
        SurveyDraft draft;
        quint64 ticket;
    };
    QMutex m_lock;
    QHash<int, Job> m_jobs;
    bool m_scheduled = false;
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
    // The served certificate's SHA-256 fingerprint, for the tablet's one-time check; empty on HTTP.
    QString fingerprint() const { return m_fingerprint; }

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

    // Waits until every draft queued so far is on disk.
    void flushDrafts();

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
    // Queues the session's draft; its answer is acknowledged once the draft is on disk.
    void queueDraft(TabletSession* session);
    void draftWritten(quint64 ticket, int patientId, bool ok);
    void secure(QHttpServerResponse& response) const;

    Clock& m_clock;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_error;
    bool m_secure = false;
    QString m_fingerprint;
    int m_idleLimit = 60 * 60;
    int m_codeLifetime = 15 * 60;
    QList<TabletSession*> m_sessions;
    // Tokens of sessions that are over: their page says thank you rather than "not valid".
    QHash<QByteArray, QString> m_endedTokens;
    std::deque<QDateTime> m_failures;
    QTimer* m_idleTimer;
    QStringList m_captions;

    // Answers waiting for their draft to reach the disk before the tablet hears "stored".
    struct Parked {
        QPointer<QTcpSocket> socket;
        QHttpServerResponder responder;
        QHttpServerResponse response;
        int patientId;
        quint64 ticket;
    };
    std::list<Parked> m_parked;
    quint64 m_lastTicket = 0;
    quint64 m_parkTicket = 0; // set while a request is answered: park it until this write
    int m_parkPatient = 0;
    // Several writers, a patient always to the same one: a disk that syncs slowly serves many
    // tablets at once.
    std::vector<std::unique_ptr<QThread>> m_writerThreads;
    std::vector<TabletDraftWriter*> m_writers;
};
