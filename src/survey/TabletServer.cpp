/*
 * Serves the tablet page and its JSON API, so a patient can answer, on a tablet, the survey the
 * desk opened. openSession issues a six-digit code and a link key for a session. /api/start spends
 * either one for a bearer token, which the later API calls carry. Answers change the desk's
 * SurveyAnswers directly and are queued as drafts to four writer threads. The HTTP reply to an
 * answer is held until its draft write reports back, so the tablet learns when the write failed. A
 * 15-second timer ends idle sessions and ages out the failed code attempts that limit typing.
 */
#include "survey/TabletServer.h"

#include "core/Clock.h"
#include "survey/SurveyDraft.h"
#include "survey/SurveyGroups.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>

using Status = QHttpServerResponder::StatusCode;

namespace {

// 32 random bytes give 43 characters of unpadded base64url.
constexpr int kKeyBytes = 32;       // 256 bits in the link
constexpr int kFailuresAllowed = 5; // wrong codes or links ...
// rateLimited counts the failures still kept; expireIdle drops those older than the window.
constexpr int kFailureWindow = 60;  // ... within this many seconds, then a pause
constexpr int kMaxBody = 4 * 1024;  // nothing the page sends is larger
// On reaching this size the whole map is cleared, after which an old token gets the "no session"
// refusal instead of its ending message.
constexpr int kEndedKept = 1000;    // ended tokens remembered for the thank-you page

// Used for both the link key and the session token.
QByteArray randomKey() {
    QByteArray bytes(kKeyBytes, Qt::Uninitialized);
    // The system generator: seeded from the operating system's entropy, fit for secrets.
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QHttpServerResponse jsonResponse(const QJsonObject& body, Status status = Status::Ok) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"),
                               QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

QHttpServerResponse refusal(Status status, const QString& text) {
    return jsonResponse(QJsonObject{{QStringLiteral("error"), text}}, status);
}

// For example, "G7a" gives "Group 7A", "G3" gives "Group 3" and "GF" gives "Women only".
QString groupTitle(int g) {
    const QString code = QLatin1String(SymptomGroups[g].code);
    if (code == QLatin1String("GF"))
        return QStringLiteral("Women only");
    if (code == QLatin1String("GM"))
        return QStringLiteral("Men only");
    if (code.startsWith(QLatin1String("G7")))
        return QStringLiteral("Group 7%1").arg(code.at(2).toUpper());
    return QStringLiteral("Group %1").arg(code.mid(1));
}

// Captions as the survey screen shows them: the number apart, the words after it.
QString wordsOf(const QString& caption) {
    // For example, "12 Acid Food Upset" gives "Acid Food Upset". A caption with no space after its
    // first character, such as the number-only fallback "201", gives empty text.
    const qsizetype gap = caption.indexOf(u' ');
    return gap > 0 ? caption.mid(gap).trimmed() : QString();
}

// A resource that cannot be opened gives an empty body, still served with status 200.
QByteArray resource(const QString& name) {
    QFile file(QStringLiteral(":/tablet/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// --- TabletSession ------------------------------------------------------------------------------

TabletSession::TabletSession(const TabletPatient& patient, SurveyAnswers& answers, QString draftFolder, QObject* parent)
    : QObject(parent), m_patient(patient), m_answers(answers), m_draftFolder(std::move(draftFolder)) {}

QString TabletSession::firstName() const {
    // The first word of the trimmed name: "  Ann Marie Lee" gives "Ann".
    return m_patient.name.trimmed().section(u' ', 0, 0, QString::SectionSkipEmpty);
}

bool TabletSession::asksQuestion(int index) const {
    if (index < 0 || index >= SurveyAnswers::QuestionCount)
        return false;
    const SymptomGroup& women = SymptomGroups[GroupIndexOf("GF")];
    const SymptomGroup& men = SymptomGroups[GroupIndexOf("GM")];
    // Only sex 2 counts as female; any other value gets the men-only questions and not the
    // women-only ones.
    const bool female = m_patient.sex == 2;
    if (index >= women.first && index <= women.last)
        return female;
    if (index >= men.first && index <= men.last)
        return !female;
    return true;
}

QStringList TabletSession::groupCodes() const {
    QStringList codes;
    // Every question in a group follows the same rule, so the group's first question decides.
    for (const SymptomGroup& g : SymptomGroups)
        if (asksQuestion(g.first))
            codes << QLatin1String(g.code);
    return codes;
}

// --- TabletServer -------------------------------------------------------------------------------

void TabletDraftWriter::queue(const QString& folder, const SurveyDraft& draft, quint64 ticket) {
    const QMutexLocker lock(&m_lock);
    // Keyed by patient, so a newer draft replaces an unwritten one. Its ticket then releases every
    // held reply of that patient up to it.
    m_jobs.insert(draft.patientId, Job{folder, draft, ticket});
    // One flush is posted per batch; further queues add to it until the flush takes the jobs.
    if (!m_scheduled) {
        m_scheduled = true;
        QMetaObject::invokeMethod(this, &TabletDraftWriter::flush, Qt::QueuedConnection);
    }
}

// Loops because queue() can add jobs while saves run. The swap under the lock keeps the slow saves
// outside it.
void TabletDraftWriter::flush() {
    for (;;) {
        QHash<int, Job> jobs;
        {
            const QMutexLocker lock(&m_lock);
            jobs.swap(m_jobs);
            m_scheduled = false;
        }
        if (jobs.isEmpty())
            return;
        for (const Job& job : std::as_const(jobs))
            emit written(job.ticket, job.draft.patientId, SurveyDrafts::save(job.folder, job.draft));
    }
}

TabletServer::TabletServer(Clock& clock, const QString& programFolder, QObject* parent)
    : QAbstractHttpServer(parent), m_clock(clock), m_idleTimer(new QTimer(this)),
      m_captions(QuestionCaptions(programFolder)) {
    // A patient always maps to the same writer, so that patient's drafts are saved in order, while
    // different patients can be written in parallel.
    for (int k = 0; k < 4; ++k) {
        auto thread = std::make_unique<QThread>();
        auto* writer = new TabletDraftWriter;
        writer->moveToThread(thread.get());
        // The writer lives on another thread, so written arrives queued and draftWritten runs on
        // this object's thread.
        connect(writer, &TabletDraftWriter::written, this, &TabletServer::draftWritten);
        thread->start();
        m_writers.push_back(writer);
        m_writerThreads.push_back(std::move(thread));
    }
    m_idleTimer->setInterval(15 * 1000);
    connect(m_idleTimer, &QTimer::timeout, this, &TabletServer::expireIdle);
}

TabletServer::~TabletServer() {
    // A copy, because endSession removes sessions from m_sessions.
    const auto open = m_sessions;
    for (TabletSession* s : open)
        endSession(s, thanks());
    // Threads are stopped and joined before the writers living on them are deleted.
    for (auto& thread : m_writerThreads) {
        thread->quit();
        thread->wait();
    }
    // Their threads have stopped: nothing runs in them any more.
    qDeleteAll(m_writers);
}

void TabletServer::flushDrafts() {
    // The writer takes its work in order: once this returns, everything before it is written.
    for (TabletDraftWriter* writer : m_writers)
        QMetaObject::invokeMethod(writer, &TabletDraftWriter::flush, Qt::BlockingQueuedConnection);
}

void TabletServer::queueDraft(TabletSession* session) {
    // A session's first draft keeps the start time of a draft already on disk, so a resumed survey
    // is still dated from when it began.
    if (!session->m_draftStarted.isValid()) {
        const auto earlier = SurveyDrafts::load(session->m_draftFolder, session->m_patient.id);
        session->m_draftStarted = earlier ? earlier->started : m_clock.now();
    }
    SurveyDraft draft;
    draft.patientId = session->m_patient.id;
    draft.patientName = session->m_patient.name;
    draft.started = session->m_draftStarted;
    draft.answers = session->m_answers;
    // Tickets only grow. Setting m_parkTicket tells handleRequest to hold this request's reply
    // until the ticket is written.
    const quint64 ticket = ++m_lastTicket;
    // The absolute id picks the writer; for example, patient 7 goes to writer 3.
    m_writers[size_t(std::abs(draft.patientId)) % m_writers.size()]->queue(session->m_draftFolder, draft, ticket);
    m_parkTicket = ticket;
    m_parkPatient = draft.patientId;
}

// m_draftFailed follows the latest write reported for the patient. answer() uses it to queue the
// draft again.
void TabletServer::draftWritten(quint64 ticket, int patientId, bool ok) {
    for (TabletSession* s : std::as_const(m_sessions))
        if (s->m_patient.id == patientId)
            s->m_draftFailed = !ok;
    for (auto it = m_parked.begin(); it != m_parked.end();) {
        // A write of ticket T releases every held reply of that patient with a ticket up to T,
        // since the later job replaced the earlier ones.
        if (it->patientId != patientId || it->ticket > ticket) {
            ++it;
            continue;
        }
        // A reply is written only while its socket is still set; either way, the entry is removed.
        if (it->socket) {
            if (!ok) {
                // Kept on screen but not on disk: the tablet keeps the answer and sends it again.
                it->response = refusal(Status::ServiceUnavailable,
                                       QStringLiteral("The answer could not be stored; it will be sent again."));
                // The new refusal needs the headers again; the parked reply already had them.
                secure(it->response);
            }
            it->response.write(std::move(it->responder));
        }
        it = m_parked.erase(it);
    }
}

QString TabletServer::thanks() {
    return QStringLiteral("Thank you \u2014 please hand the tablet back.");
}

bool TabletServer::useCertificate(const QByteArray& certificatePem, const QByteArray& keyPem) {
    const QSslCertificate certificate(certificatePem, QSsl::Pem);
    // The key is tried as EC first, then as RSA.
    QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        m_error = QStringLiteral("The certificate or its key cannot be read.");
        return false;
    }
    sslSetup(certificate, key, QSsl::TlsV1_2OrLater);
    m_secure = true;
    // Colon-separated uppercase hex of the certificate's SHA-256 digest, which can be shown for
    // checking on the tablet.
    m_fingerprint = QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
    return true;
}

bool TabletServer::start(const QHostAddress& address, quint16 port) {
    if (address.isNull()) {
        m_error = QStringLiteral("Choose the address and the port of the tablet page in the preferences.");
        return false;
    }
    // The port the server bound, or 0 when it could not listen.
    m_port = listen(address, port);
    if (m_port == 0) {
        m_error = QStringLiteral("The tablet page cannot listen on %1 port %2.").arg(address.toString()).arg(port);
        return false;
    }
    m_address = address;
    m_idleTimer->start();
    return true;
}

QString TabletServer::shortAddress() const {
    // IPv6 addresses are bracketed, for example [::1].
    const QString host = m_address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + m_address.toString() + u']'
                                                                               : m_address.toString();
    return (m_secure ? QStringLiteral("https://") : QStringLiteral("http://")) + host + u':' + QString::number(m_port);
}

QUrl TabletServer::link(const TabletSession* session) const {
    // The secret rides in the fragment: the browser never sends it in a request line or a
    // Referer, and the page takes it out of the address bar once used.
    QUrl url(shortAddress() + u'/');
    url.setFragment(QStringLiteral("k=") + QString::fromLatin1(session->linkKey()));
    return url;
}

void TabletServer::issueCode(TabletSession* session) {
    // Six digits no other open session holds, so a typed code names one patient only.
    QString code;
    do {
        // bounded gives 0 to 999999, padded to six digits: 42 becomes "000042".
        code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    } while (std::any_of(m_sessions.begin(), m_sessions.end(),
                         [&](const TabletSession* s) { return s != session && s->m_code == code; }));
    // Each issue also makes a new link key, so the previous code and link stop working.
    session->m_key = randomKey();
    session->m_code = code;
    session->m_codeIssued = m_clock.now();
}

TabletSession* TabletServer::openSession(const TabletPatient& patient, SurveyAnswers& answers,
                                         const QString& draftFolder) {
    // One session per patient: a second start replaces the first.
    for (TabletSession* s : m_sessions)
        if (s->m_patient.id == patient.id) {
            // The earlier session ends with the thank-you text, which flushes its drafts first.
            endSession(s, thanks());
            break;
        }
    auto* session = new TabletSession(patient, answers, draftFolder, this);
    session->m_lastActivity = m_clock.now();
    m_sessions << session;
    issueCode(session);
    return session;
}

void TabletServer::renewCode(TabletSession* session) {
    if (!m_sessions.contains(session))
        return;
    // The tablet's current token is retired with its own message, so its next call gets 410 and
    // that text.
    if (!session->m_token.isEmpty())
        m_endedTokens.insert(session->m_token, QStringLiteral("This page was replaced by a new code."));
    session->m_token.clear();
    session->m_lastActivity = m_clock.now();
    issueCode(session);
}

// Only unlists the session and remembers its token; it does not delete the session or flush its
// drafts.
void TabletServer::forgetSession(TabletSession* session) {
    m_sessions.removeAll(session);
    if (!session->m_token.isEmpty()) {
        if (m_endedTokens.size() >= kEndedKept)
            m_endedTokens.clear();
        m_endedTokens.insert(session->m_token, thanks());
    }
}

void TabletServer::endSession(TabletSession* session, const QString& reason) {
    if (!m_sessions.contains(session))
        return;
    // Its last answers reach the disk before whoever ended it goes on (and may remove the draft).
    flushDrafts();
    forgetSession(session);
    emit session->ended(reason);
    // deleteLater, because the session may be in use further up the stack, as in the loops over
    // copies.
    session->deleteLater();
}

void TabletServer::expireIdle() {
    const QDateTime now = m_clock.now();
    const auto open = m_sessions;
    // m_idleLimit is in seconds; the message shows whole minutes, for example 900 gives 15.
    for (TabletSession* s : open)
        if (s->m_lastActivity.secsTo(now) >= m_idleLimit)
            endSession(
                s,
                QStringLiteral("The tablet session ended after %1 minutes without an answer.").arg(m_idleLimit / 60));
    // The list is in time order, so dropping from the front stops at the first failure still
    // inside the window.
    while (!m_failures.empty() && m_failures.front().secsTo(now) > kFailureWindow)
        m_failures.pop_front();
}

bool TabletServer::rateLimited() const {
    return int(m_failures.size()) >= kFailuresAllowed;
}

void TabletServer::noteFailure() {
    m_failures.push_back(m_clock.now());
}

bool TabletServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Cleared before respond() so that only a request that queued a draft has its reply held.
    m_parkTicket = 0;
    QHttpServerResponse response = respond(request);
    secure(response);
    if (m_parkTicket != 0) {
        // The responder is made now and kept with the reply; draftWritten writes it later.
        m_parked.push_back({socket, makeResponder(request, socket), std::move(response), m_parkPatient, m_parkTicket});
        return true;
    }
    response.write(makeResponder(request, socket));
    return true;
}

void TabletServer::secure(QHttpServerResponse& response) const {
    // Nothing the page shows is kept by the browser or shown inside another page.
    response.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    response.setHeader(QByteArrayLiteral("Content-Security-Policy"),
                       QByteArrayLiteral("default-src 'none'; script-src 'self'; style-src 'self'; "
                                         "connect-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
                                         "frame-ancestors 'none'"));
    response.setHeader(QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY"));
    response.setHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
    response.setHeader(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
}

void TabletServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    // handleRequest takes every request; this is only for completeness.
    QHttpServerResponse(Status::NotFound).write(makeResponder(request, socket));
}

QHttpServerResponse TabletServer::respond(const QHttpServerRequest& request) {
    // Idle sessions end before the request is matched, so a request cannot reach a session that
    // has just timed out.
    expireIdle();
    const QString path = request.url().path();
    const auto method = request.method();
    const bool get = method == QHttpServerRequest::Method::Get;
    const bool post = method == QHttpServerRequest::Method::Post;

    if (path == QLatin1String("/") || path == QLatin1String("/index.html")) {
        if (!get)
            return refusal(Status::MethodNotAllowed, QStringLiteral("Only GET is answered here."));
        return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"),
                                   resource(QStringLiteral("index.html")));
    }
    if (path == QLatin1String("/tablet.js") || path == QLatin1String("/tablet.css")) {
        if (!get)
            return refusal(Status::MethodNotAllowed, QStringLiteral("Only GET is answered here."));
        const bool js = path.endsWith(QLatin1String(".js"));
        return QHttpServerResponse(js ? QByteArrayLiteral("text/javascript; charset=utf-8")
                                      : QByteArrayLiteral("text/css; charset=utf-8"),
                                   resource(path.mid(1)));
    }
    if (!path.startsWith(QLatin1String("/api/")))
        return refusal(Status::NotFound, QStringLiteral("There is nothing at this address."));

    // Checked before the session lookup, so an oversized body is refused even without a token.
    if (request.body().size() > kMaxBody)
        return refusal(Status::PayloadTooLarge, QStringLiteral("The request is too large."));
    // Only survey and status are GET; every other API path, even an unknown one, needs POST, so an
    // unknown GET gets 405 rather than 404.
    const bool wantsPost = path != QLatin1String("/api/survey") && path != QLatin1String("/api/status");
    if (wantsPost ? !post : !get)
        return refusal(Status::MethodNotAllowed, wantsPost ? QStringLiteral("Only POST is answered here.")
                                                           : QStringLiteral("Only GET is answered here."));

    if (path == QLatin1String("/api/start"))
        return startSession(request);

    const bool known = path == QLatin1String("/api/survey") || path == QLatin1String("/api/status") ||
                       path == QLatin1String("/api/answer") || path == QLatin1String("/api/finish");
    if (!known)
        return refusal(Status::NotFound, QStringLiteral("There is nothing at this address."));
    // A placeholder that sessionOf always overwrites when it finds no session.
    QHttpServerResponse refused(Status::Ok);
    TabletSession* session = sessionOf(request, &refused);
    if (!session)
        return refused;
    // The page's own look at its session every few seconds is not the patient answering: a
    // tablet left on the page still times out.
    if (path == QLatin1String("/api/status"))
        return jsonResponse({{QStringLiteral("finished"), session->m_finished}});
    // Only survey, answer and finish count as activity.
    session->m_lastActivity = m_clock.now();
    if (path == QLatin1String("/api/survey"))
        return survey(session);
    if (path == QLatin1String("/api/answer"))
        return answer(session, request);
    // /api/finish
    if (!session->m_finished) {
        session->m_finished = true;
        emit session->finished();
    }
    return jsonResponse({{QStringLiteral("message"), thanks()}});
}

TabletSession* TabletServer::sessionOf(const QHttpServerRequest& request, QHttpServerResponse* refused) {
    const QByteArray header = request.value(QByteArrayLiteral("Authorization"));
    const QByteArray prefix = QByteArrayLiteral("Bearer ");
    // A header without the "Bearer " prefix counts as no token.
    const QByteArray token = header.startsWith(prefix) ? header.mid(prefix.size()) : QByteArray();
    if (!token.isEmpty()) {
        for (TabletSession* s : std::as_const(m_sessions))
            if (s->m_token == token)
                return s;
        // An ended token gets 410 and the reason, so the page can say why; a missing or unknown
        // token gets 401 and is not counted as a failure.
        if (const auto ended = m_endedTokens.constFind(token); ended != m_endedTokens.cend()) {
            *refused = jsonResponse({{QStringLiteral("error"), *ended}, {QStringLiteral("ended"), true}}, Status::Gone);
            return nullptr;
        }
    }
    *refused = refusal(Status::Unauthorized, QStringLiteral("This page has no session. Please ask at the desk."));
    return nullptr;
}

QHttpServerResponse TabletServer::startSession(const QHttpServerRequest& request) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return refusal(Status::BadRequest, QStringLiteral("The request could not be read."));
    const QByteArray key = doc.object().value(QStringLiteral("key")).toString().toLatin1();
    const QString code = doc.object().value(QStringLiteral("code")).toString().trimmed();
    // Exactly one of the two must be sent.
    if (key.isEmpty() == code.isEmpty())
        return refusal(Status::BadRequest, QStringLiteral("Send either the link's key or the code."));
    // Six digits can be guessed, so typed codes get a few tries a minute; a link's key cannot,
    // and a waiting room's wrong guesses do not keep the QR codes from working.
    const bool typed = key.isEmpty();
    if (typed && rateLimited()) {
        QHttpServerResponse r = refusal(Status::TooManyRequests,
                                        QStringLiteral("Too many wrong codes. Please wait a minute and try again."));
        r.setHeader(QByteArrayLiteral("Retry-After"), QByteArray::number(kFailureWindow));
        return r;
    }

    TabletSession* session = nullptr;
    for (TabletSession* s : std::as_const(m_sessions)) {
        // A started session has an empty code and key, so it can never be matched again.
        if (s->m_code.isEmpty())
            continue;
        if (key.isEmpty() ? s->m_code == code : s->m_key == key) {
            session = s;
            break;
        }
    }
    if (!session) {
        if (typed)
            noteFailure();
        return refusal(Status::Unauthorized, QStringLiteral("This code is not valid. Please check it and try again."));
    }
    // An expired code still counts against the typing limit.
    if (session->m_codeIssued.secsTo(m_clock.now()) >= m_codeLifetime) {
        if (typed)
            noteFailure();
        return refusal(Status::Gone, QStringLiteral("This code has expired. Please ask at the desk for a new one."));
    }
    // Spent: neither the link nor the code opens the session again.
    session->m_key.clear();
    session->m_code.clear();
    session->m_token = randomKey();
    session->m_lastActivity = m_clock.now();
    emit session->started();
    QHttpServerResponse r = survey(session);
    // The survey body is read back from the reply so the token can be added to it.
    QJsonObject body = QJsonDocument::fromJson(r.data()).object();
    body.insert(QStringLiteral("token"), QString::fromLatin1(session->m_token));
    return jsonResponse(body);
}

QHttpServerResponse TabletServer::survey(TabletSession* session) const {
    QJsonArray groups;
    for (int g = 0; g < GroupCount; ++g) {
        const SymptomGroup& group = SymptomGroups[g];
        if (!session->asksQuestion(group.first))
            continue;
        QJsonArray questions;
        for (int i = group.first; i <= group.last; ++i)
            questions.append(
                QJsonObject{{QStringLiteral("n"), i + 1}, {QStringLiteral("text"), wordsOf(m_captions.value(i))}});
        groups.append(QJsonObject{{QStringLiteral("title"), groupTitle(g)}, {QStringLiteral("questions"), questions}});
    }
    // The patient's own answers only: the complaint lines and everything else stay at the desk.
    QString answers = session->m_answers.toAnswerString();
    // Questions this patient is not asked go out blank, whatever the desk holds for them.
    for (int i = 0; i < SurveyAnswers::QuestionCount; ++i)
        if (!session->asksQuestion(i))
            answers[i] = SurveyAnswers::BlankMark;
    return jsonResponse({{QStringLiteral("firstName"), session->firstName()},
                         {QStringLiteral("groups"), groups},
                         {QStringLiteral("answers"), answers},
                         {QStringLiteral("finished"), session->m_finished}});
}

QHttpServerResponse TabletServer::answer(TabletSession* session, const QHttpServerRequest& request) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return refusal(Status::BadRequest, QStringLiteral("The request could not be read."));
    const QJsonValue q = doc.object().value(QStringLiteral("q"));
    const QJsonValue a = doc.object().value(QStringLiteral("a"));
    const double number = q.toDouble(-1);
    // q must be a whole JSON number: 12.5 and the string "12" are both refused.
    if (!q.isDouble() || number != double(int(number)) || !a.isString())
        return refusal(Status::BadRequest, QStringLiteral("Send the question number and the answer."));
    // Question numbers start at 1: q 1 is index 0.
    const int index = int(number) - 1;
    if (!session->asksQuestion(index))
        return refusal(Status::BadRequest, QStringLiteral("There is no question %1 on this survey.").arg(int(number)));
    // The same rule as the survey screen's: 0 to 3, or blank (empty or "-").
    SurveyAnswers updated = session->m_answers;
    if (!updated.setAnswer(index, a.toString()))
        return refusal(Status::BadRequest, QStringLiteral("Please answer 1, 2 or 3, or leave the question blank."));
    const QString previous = session->m_answers.answer(index);
    if (updated.answer(index) != previous) {
        session->m_answers.setAnswer(index, updated.answer(index));
        queueDraft(session);
        emit session->answerChanged(index);
    } else if (session->m_draftFailed) {
        // The same answer again writes no draft unless the last write failed.
        queueDraft(session); // sent again after a failed write: this time it may reach the disk
    }
    // The stored answer is echoed back, as the desk now holds it.
    return jsonResponse({{QStringLiteral("q"), index + 1}, {QStringLiteral("a"), session->m_answers.answer(index)}});
}
