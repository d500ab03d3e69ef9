/*
 * Runs the tablet survey server on loopback and drives it with real network requests. init starts
 * a TabletServer on a free port with a fixed Clock, so code lifetimes, rate limits and idle limits
 * move only when a test calls setFixed. Each test opens a TabletSession over the shared
 * SurveyAnswers, with drafts in a temporary folder. It trades the session's code or link key at
 * /api/start for a bearer token and passes that token to call for the survey and answer requests.
 * Outcomes are read from the replies, from m_answers, from the session's signals and from the
 * draft file.
 */
#include "core/Clock.h"
#include "support/TestEnv.h"
#include "survey/SurveyDraft.h"
#include "survey/TabletServer.h"
#include "survey/TabletSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// One finished HTTP exchange as call captures it. json stays an empty object whenever the body is
// not a JSON object, such as the static files or an array.
struct Reply {
    int status = 0;
    QJsonObject json;
    QByteArray body;
    // Keys are lowercased by call, so tests look them up as "retry-after" or "cache-control"
    // whatever case the server sends.
    QMap<QByteArray, QByteArray> headers;
};

} // namespace

// The tablet page's server over real HTTP on loopback: every request kind, and what a bad one
// may not change.
class TestTabletServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void codeAndLinkEachOpenTheSessionOnce_data();
    void codeAndLinkEachOpenTheSessionOnce();
    void pageShowsFirstNameAndOwnSexsGroupsOnly_data();
    void pageShowsFirstNameAndOwnSexsGroupsOnly();
    void answerIsStoredInSurveyAndDraft();
    void unwritableDraftIsNotAcknowledged();
    void answerRulesAreTheSurveyScreens_data();
    void answerRulesAreTheSurveyScreens();
    void refusedRequestsChangeNothing_data();
    void refusedRequestsChangeNothing();
    void wrongCodesAreRateLimited();
    void expiredCodeIsRefused();
    void endedAndIdleSessionsSayThankYou();
    void newCodeReplacesTheOldPage();
    void everyResponseForbidsCachingAndFraming_data();
    void everyResponseForbidsCachingAndFraming();
    void httpsWithACertificateMadeOnFirstUse();

private:
    // Sends one request and blocks until it finishes. An empty token sends no Authorization
    // header, which is how the refusal tests ask without a session.
    Reply call(const QByteArray& method, const QString& path, const QByteArray& body = {},
               const QByteArray& token = {});
    QByteArray startWithCode(TabletSession* session);
    TabletSession* open(int sex = 1);

    // Holds the draft folder that open hands to each session; it is recreated in init, so no test
    // sees another's drafts.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Fixed in init and moved forward by tests, so the server sees only the times the test sets.
    Clock m_clock;
    std::unique_ptr<TabletServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_net;
    // The desk's copy of the answers, shared by every session the fixture opens; tests compare it
    // before and after requests to see what the server changed.
    SurveyAnswers m_answers;
};

void TestTabletServer::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // Fixing the clock makes every later addSecs an exact step, so boundaries such as 600 seconds
    // or 60 minutes can be hit exactly.
    m_clock.setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    m_server = std::make_unique<TabletServer>(m_clock, builtProgramFolder());
    // Port 0 lets the system choose a free port; shortAddress then carries the real one into every
    // call.
    QVERIFY(m_server->start(QHostAddress::LocalHost, 0));
    m_net = std::make_unique<QNetworkAccessManager>();
    // Cleared so answers set by one test never reach the next test's pages.
    m_answers = SurveyAnswers();
}

void TestTabletServer::cleanup() {
    // Torn down in the reverse of init's order: the network manager first, then the server and its
    // sessions, then the folder their drafts were written to.
    m_net.reset();
    m_server.reset();
    m_dir.reset();
}

Reply TestTabletServer::call(const QByteArray& method, const QString& path, const QByteArray& body,
                             const QByteArray& token) {
    QNetworkRequest request(QUrl(m_server->shortAddress() + path));
    // The JSON content type is sent on every request, even the GETs and the malformed bodies, so a
    // refusal comes from the body or method and not from a missing header.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply* reply = m_net->sendCustomRequest(request, method, body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A local event loop keeps the test synchronous; the server answers on the same thread, so it
    // runs inside this loop while the reply is pending.
    loop.exec();
    Reply r;
    // Stays 0 if no HTTP response arrived, which any status check then reports as a mismatch.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.json = QJsonDocument::fromJson(r.body).object();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        r.headers.insert(name.toLower(), value);
    // Deleted later rather than at once, because it is still inside the finished signal's
    // delivery.
    reply->deleteLater();
    return r;
}

TabletSession* TestTabletServer::open(int sex) {
    // Every session here belongs to patient 7, so tests find its draft with
    // SurveyDrafts::load(path, 7). The full name lets the page test check that only the first word
    // is sent.
    return m_server->openSession({7, QStringLiteral("Ann Marie Example"), sex}, m_answers, m_dir->path());
}

QByteArray TestTabletServer::startWithCode(TabletSession* session) {
    const Reply r = call("POST", QStringLiteral("/api/start"),
                         QJsonDocument(QJsonObject{{QStringLiteral("code"), session->code()}}).toJson());
    // An empty token after a refused start makes later calls go out without a token, so the
    // failure shows up in those calls too.
    return r.status == 200 ? r.json.value(QStringLiteral("token")).toString().toLatin1() : QByteArray();
}

void TestTabletServer::codeAndLinkEachOpenTheSessionOnce_data() {
    QTest::addColumn<bool>("byLink");
    QTest::newRow("code") << false;
    QTest::newRow("link") << true;
}

void TestTabletServer::codeAndLinkEachOpenTheSessionOnce() {
    QFETCH(bool, byLink);
    TabletSession* session = open();
    QSignalSpy started(session, &TabletSession::started);
    QCOMPARE(session->code().size(), 6);
    // 32 random bytes take 43 base64 characters without padding or 44 with it, hence the lower
    // bound.
    QVERIFY(session->linkKey().size() >= 43); // 256 bits in base64
    // The key travels in the URL fragment, the part after '#', which browsers do not send in
    // requests.
    QVERIFY(m_server->link(session).fragment().contains(QString::fromLatin1(session->linkKey())));
    const QJsonObject ask = byLink ? QJsonObject{{QStringLiteral("key"), QString::fromLatin1(session->linkKey())}}
                                   : QJsonObject{{QStringLiteral("code"), session->code()}};
    const QByteArray body = QJsonDocument(ask).toJson();
    const Reply first = call("POST", QStringLiteral("/api/start"), body);
    QCOMPARE(first.status, 200);
    const QByteArray token = first.json.value(QStringLiteral("token")).toString().toLatin1();
    QVERIFY(token.size() >= 43);
    QCOMPARE(started.count(), 1);
    // Spent: the same link or code opens nothing, and the first tablet keeps its page.
    QCOMPARE(call("POST", QStringLiteral("/api/start"), body).status, 401);
    QCOMPARE(session->code(), QString());
    QCOMPARE(call("GET", QStringLiteral("/api/survey"), {}, token).status, 200);
}

void TestTabletServer::pageShowsFirstNameAndOwnSexsGroupsOnly_data() {
    QTest::addColumn<int>("sex");
    QTest::addColumn<QString>("lastGroup");
    QTest::newRow("female") << 2 << QStringLiteral("Women only");
    QTest::newRow("male") << 1 << QStringLiteral("Men only");
    // With no sex recorded the page falls back to the men's groups, as the expected counts below
    // show.
    QTest::newRow("not set") << 0 << QStringLiteral("Men only");
}

void TestTabletServer::pageShowsFirstNameAndOwnSexsGroupsOnly() {
    QFETCH(int, sex);
    QFETCH(QString, lastGroup);
    // Answers typed at the desk on the other sex's page and a complaint line stay at the desk.
    m_answers.setAnswer(205, QStringLiteral("3"));
    m_answers.setAnswer(215, QStringLiteral("3"));
    m_answers.setAnswer(0, QStringLiteral("2"));
    m_answers.setComplaint(0, QStringLiteral("Private complaint"));
    const QByteArray token = startWithCode(open(sex));
    const Reply r = call("GET", QStringLiteral("/api/survey"), {}, token);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value(QStringLiteral("firstName")).toString(), QStringLiteral("Ann"));
    // The page gets only the first word of the name ("Ann"), never the surname or the desk's
    // complaint text.
    QVERIFY(!r.body.contains("Example"));
    QVERIFY(!r.body.contains("Private complaint"));
    const QJsonArray groups = r.json.value(QStringLiteral("groups")).toArray();
    QCOMPARE(groups.size(), 14);
    QCOMPARE(groups.last().toObject().value(QStringLiteral("title")).toString(), lastGroup);
    int questions = 0;
    for (const QJsonValue g : groups)
        questions += int(g.toObject().value(QStringLiteral("questions")).toArray().size());
    // Both pages have 14 groups, but the women's page has 212 questions and the men's 211.
    QCOMPARE(questions, sex == 2 ? 212 : 211);
    const QString answers = r.json.value(QStringLiteral("answers")).toString();
    // The answers string has one character per question, 224 in all, with '-' for a blank or for a
    // question hidden from this sex.
    QCOMPARE(answers.size(), 224);
    QCOMPARE(answers.at(0), QLatin1Char('2'));
    QCOMPARE(answers.at(205), sex == 2 ? QLatin1Char('3') : QLatin1Char('-'));
    QCOMPARE(answers.at(215), sex == 2 ? QLatin1Char('-') : QLatin1Char('3'));
    // Question captions come from the program folder.
    const QJsonObject q1 = groups.first().toObject().value(QStringLiteral("questions")).toArray().first().toObject();
    QCOMPARE(q1.value(QStringLiteral("n")).toInt(), 1);
    QVERIFY(!q1.value(QStringLiteral("text")).toString().isEmpty());
}

void TestTabletServer::answerIsStoredInSurveyAndDraft() {
    // Sex 2 is needed because question 200 is on the women's page; a man sending it is refused
    // with 400 in refusedRequestsChangeNothing.
    TabletSession* session = open(2);
    QSignalSpy changed(session, &TabletSession::answerChanged);
    const QByteArray token = startWithCode(session);
    const Reply r = call("POST", QStringLiteral("/api/answer"), R"({"q": 200, "a": "3"})", token);
    QCOMPARE(r.status, 200);
    // Question 200 is stored at index 199, and the answerChanged signal carries that index too.
    QCOMPARE(m_answers.answer(199), QStringLiteral("3"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 199);
    const auto draft = SurveyDrafts::load(m_dir->path(), 7);
    QVERIFY(draft);
    QCOMPARE(draft->answers.answer(199), QStringLiteral("3"));
    QCOMPARE(draft->patientName, QStringLiteral("Ann Marie Example"));
    // A session opened by the tablet saves its draft with surveyId 0.
    QCOMPARE(draft->surveyId, 0);
    // The same answer again changes nothing and says nothing.
    QCOMPARE(call("POST", QStringLiteral("/api/answer"), R"({"q": 200, "a": "3"})", token).status, 200);
    QCOMPARE(changed.count(), 1);
    // Going back and reading again shows it.
    QCOMPARE(
        call("GET", QStringLiteral("/api/survey"), {}, token).json.value(QStringLiteral("answers")).toString().at(199),
        QLatin1Char('3'));
}

void TestTabletServer::unwritableDraftIsNotAcknowledged() {
    // A file where the draft folder should be: no draft can be written.
    QFile blocker(m_dir->filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TabletSession* session = m_server->openSession({7, QStringLiteral("Ann Example"), 2}, m_answers,
                                                   blocker.fileName() + QStringLiteral("/drafts"));
    const QByteArray token = startWithCode(session);
    // Both attempts must give 503. A second 200 would tell the tablet that an answer with no draft
    // was stored.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Sent again, as the tablet does, it is tried again rather than taken as already stored.
        const Reply r = call("POST", QStringLiteral("/api/answer"), R"({"q":3,"a":"2"})", token);
        QCOMPARE(r.status, 503);
        QCOMPARE(r.json.value(QStringLiteral("error")).toString(),
                 QStringLiteral("The answer could not be stored; it will be sent again."));
    }
    // The desk still shows it: only the tablet keeps it as not yet stored.
    QCOMPARE(m_answers.answer(2), QStringLiteral("2"));
}

void TestTabletServer::answerRulesAreTheSurveyScreens_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // Question 5 is index 4, preset to "2" by the test. The rows show that "0" through "3" are
    // taken, "" and "-" both clear it, and anything else leaves the "2".
    QTest::addColumn<QString>("stored"); // question 5 afterwards; it held "2"
    QTest::newRow("1") << QByteArray(R"({"q":5,"a":"1"})") << 200 << QStringLiteral("1");
    QTest::newRow("0") << QByteArray(R"({"q":5,"a":"0"})") << 200 << QStringLiteral("0");
    QTest::newRow("3") << QByteArray(R"({"q":5,"a":"3"})") << 200 << QStringLiteral("3");
    QTest::newRow("blank") << QByteArray(R"({"q":5,"a":""})") << 200 << QString();
    QTest::newRow("dash") << QByteArray(R"({"q":5,"a":"-"})") << 200 << QString();
    QTest::newRow("4") << QByteArray(R"({"q":5,"a":"4"})") << 400 << QStringLiteral("2");
    QTest::newRow("two digits") << QByteArray(R"({"q":5,"a":"12"})") << 400 << QStringLiteral("2");
    QTest::newRow("letter") << QByteArray(R"({"q":5,"a":"a"})") << 400 << QStringLiteral("2");
    // The answer must be a JSON string; the number 1 is refused even though "1" is accepted.
    QTest::newRow("number, not text") << QByteArray(R"({"q":5,"a":1})") << 400 << QStringLiteral("2");
}

void TestTabletServer::answerRulesAreTheSurveyScreens() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, stored);
    m_answers.setAnswer(4, QStringLiteral("2"));
    const QByteArray token = startWithCode(open());
    const Reply r = call("POST", QStringLiteral("/api/answer"), body, token);
    QCOMPARE(r.status, status);
    QCOMPARE(m_answers.answer(4), stored);
    if (status != 200) {
        QVERIFY(!r.json.value(QStringLiteral("error")).toString().isEmpty());
        // A refused answer writes no draft file at all.
        QVERIFY(!SurveyDrafts::load(m_dir->path(), 7));
    }
}

void TestTabletServer::refusedRequestsChangeNothing_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<int>("status");
    QTest::newRow("no token") << QByteArray("POST") << "/api/answer" << QByteArray(R"({"q":1,"a":"1"})") << false
                              << 401;
    QTest::newRow("question 0") << QByteArray("POST") << "/api/answer" << QByteArray(R"({"q":0,"a":"1"})") << true
                                << 400;
    // Questions run from 1 to 224, so 0 and 225 are both out of range.
    QTest::newRow("question 225") << QByteArray("POST") << "/api/answer" << QByteArray(R"({"q":225,"a":"1"})") << true
                                  << 400;
    // The session is opened for a man, so question 200, which is on the women's page, is refused
    // like an unknown question.
    QTest::newRow("women's page, man") << QByteArray("POST") << "/api/answer" << QByteArray(R"({"q":200,"a":"1"})")
                                       << true << 400;
    QTest::newRow("fraction") << QByteArray("POST") << "/api/answer" << QByteArray(R"({"q":1.5,"a":"1"})") << true
                              << 400;
    QTest::newRow("number as text") << QByteArray("POST") << "/api/answer" << QByteArray(R"({"q":"1","a":"1"})") << true
                                    << 400;
    QTest::newRow("not JSON") << QByteArray("POST") << "/api/answer" << QByteArray("q=1&a=1") << true << 400;
    QTest::newRow("array") << QByteArray("POST") << "/api/answer" << QByteArray(R"([1,"1"])") << true << 400;
    // About 8 KB of padding inside an otherwise valid answer gets 413, so the size limit is
    // checked whatever the content.
    QTest::newRow("too large") << QByteArray("POST") << "/api/answer"
                               << QByteArray(R"({"q":1,"a":"1","x":")") + QByteArray(8000, 'x') + "\"}" << true << 413;
    QTest::newRow("GET an answer") << QByteArray("GET") << "/api/answer" << QByteArray() << true << 405;
    QTest::newRow("POST the page") << QByteArray("POST") << "/" << QByteArray(R"({"q":1,"a":"1"})") << true << 405;
    QTest::newRow("PUT") << QByteArray("PUT") << "/api/answer" << QByteArray(R"({"q":1,"a":"1"})") << true << 405;
    QTest::newRow("unknown") << QByteArray("POST") << "/api/answers" << QByteArray(R"({"q":1,"a":"1"})") << true << 404;
    // A path climbing out of the served folder is just an unknown path and gets 404.
    QTest::newRow("outside") << QByteArray("GET") << "/../etc/passwd" << QByteArray() << true << 404;
    // Sending a key and a code together is refused with 400, even without a token.
    QTest::newRow("start, both") << QByteArray("POST") << "/api/start" << QByteArray(R"({"key":"a","code":"1"})")
                                 << false << 400;
}

void TestTabletServer::refusedRequestsChangeNothing() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, withToken);
    QFETCH(int, status);
    TabletSession* session = open(1);
    QSignalSpy changed(session, &TabletSession::answerChanged);
    const QByteArray token = startWithCode(session);
    // Taken after the start, so it compares only what this one request could change.
    const SurveyAnswers before = m_answers;
    const Reply r = call(method, path, body, withToken ? token : QByteArray());
    QCOMPARE(r.status, status);
    // Every refusal, whatever its status, carries a non-empty JSON error message for the tablet to
    // show.
    QVERIFY(!r.json.value(QStringLiteral("error")).toString().isEmpty());
    QCOMPARE(m_answers, before);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!SurveyDrafts::load(m_dir->path(), 7));
}

void TestTabletServer::wrongCodesAreRateLimited() {
    TabletSession* session = open();
    const QString right = session->code();
    // The wrong guess is chosen so it can never equal the session's real six-digit code.
    const QString wrong = right == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    const QByteArray wrongBody = QJsonDocument(QJsonObject{{QStringLiteral("code"), wrong}}).toJson();
    for (int k = 0; k < 5; ++k)
        QCOMPARE(call("POST", QStringLiteral("/api/start"), wrongBody).status, 401);
    // Now even the right code waits: guessing gets five tries a minute.
    const QByteArray rightBody = QJsonDocument(QJsonObject{{QStringLiteral("code"), right}}).toJson();
    const Reply limited = call("POST", QStringLiteral("/api/start"), rightBody);
    // The sixth try is refused before the code is even checked, and Retry-After gives the
    // 60-second wait.
    QCOMPARE(limited.status, 429);
    QCOMPARE(limited.headers.value("retry-after"), QByteArray("60"));
    QVERIFY(!session->isStarted());
    // A QR code's link still opens its session meanwhile.
    TabletSession* other = m_server->openSession({8, QStringLiteral("Bob"), 1}, m_answers, m_dir->path());
    // A link key is long enough that guessing does not pay, so starting by key is not held by the
    // code limit.
    QCOMPARE(call("POST", QStringLiteral("/api/start"),
                  QJsonDocument(QJsonObject{{QStringLiteral("key"), QString::fromLatin1(other->linkKey())}}).toJson())
                 .status,
             200);
    // 61 seconds on, the window has passed and the right code opens the session with 200.
    m_clock.setFixed(m_clock.now().addSecs(61));
    QCOMPARE(call("POST", QStringLiteral("/api/start"), rightBody).status, 200);
}

void TestTabletServer::expiredCodeIsRefused() {
    m_server->setCodeLifetime(10 * 60);
    TabletSession* session = open();
    // Moving forward exactly the lifetime of 600 seconds already expires the code, so the
    // lifetime's last second is not usable.
    m_clock.setFixed(m_clock.now().addSecs(10 * 60));
    const Reply r = call("POST", QStringLiteral("/api/start"),
                         QJsonDocument(QJsonObject{{QStringLiteral("code"), session->code()}}).toJson());
    QCOMPARE(r.status, 410);
    QCOMPARE(r.json.value(QStringLiteral("error")).toString(),
             QStringLiteral("This code has expired. Please ask at the desk for a new one."));
    QVERIFY(!session->isStarted());
}

void TestTabletServer::endedAndIdleSessionsSayThankYou() {
    m_server->setIdleLimit(60 * 60);
    TabletSession* ended = open();
    const QByteArray endedToken = startWithCode(ended);
    // Ending with the thanks text makes later requests with this token return it as the error,
    // with ended set, so the page can show it.
    m_server->endSession(ended, TabletServer::thanks());
    Reply r = call("GET", QStringLiteral("/api/status"), {}, endedToken);
    QCOMPARE(r.status, 410);
    QCOMPARE(r.json.value(QStringLiteral("error")).toString(), TabletServer::thanks());
    QVERIFY(r.json.value(QStringLiteral("ended")).toBool());

    TabletSession* idle = m_server->openSession({8, QStringLiteral("Bob"), 1}, m_answers, m_dir->path());
    QSignalSpy endedSpy(idle, &TabletSession::ended);
    const QByteArray idleToken = startWithCode(idle);
    // An answer at 59 minutes, within the hour limit, restarts the idle count.
    m_clock.setFixed(m_clock.now().addSecs(59 * 60));
    QCOMPARE(call("POST", QStringLiteral("/api/answer"), R"({"q":1,"a":"1"})", idleToken).status, 200);
    // An hour from the last answer, not from the start, and the page looking at its status
    // meanwhile keeps nothing alive.
    m_clock.setFixed(m_clock.now().addSecs(59 * 60));
    // A status read at 118 minutes from the start is still allowed but does not restart the count.
    QCOMPARE(call("GET", QStringLiteral("/api/status"), {}, idleToken).status, 200);
    // At 59 minutes past the last answer nothing ends. 60 seconds later it is exactly 60 minutes,
    // and expireIdle ends the session once.
    m_server->expireIdle();
    QCOMPARE(endedSpy.count(), 0);
    m_clock.setFixed(m_clock.now().addSecs(60));
    m_server->expireIdle();
    QCOMPARE(endedSpy.count(), 1);
    QCOMPARE(call("POST", QStringLiteral("/api/answer"), R"({"q":2,"a":"1"})", idleToken).status, 410);
    // After the session ends, the answer to question 2 (index 1) is refused with 410 and never
    // reaches the desk.
    QVERIFY(m_answers.isBlank(1));
}

void TestTabletServer::newCodeReplacesTheOldPage() {
    TabletSession* session = open();
    const QByteArray oldToken = startWithCode(session);
    // Renewing gives the same session a fresh code and makes the old token answer 410, so the old
    // tablet's page stops working.
    m_server->renewCode(session);
    QCOMPARE(call("GET", QStringLiteral("/api/survey"), {}, oldToken).status, 410);
    const QByteArray newToken = startWithCode(session);
    QVERIFY(!newToken.isEmpty());
    QCOMPARE(call("GET", QStringLiteral("/api/survey"), {}, newToken).status, 200);
}

void TestTabletServer::everyResponseForbidsCachingAndFraming_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("page") << QByteArray("GET") << "/" << 200;
    QTest::newRow("script") << QByteArray("GET") << "/tablet.js" << 200;
    QTest::newRow("style") << QByteArray("GET") << "/tablet.css" << 200;
    // Errors and missing files must carry the same headers as the page, so every status is
    // checked, not only 200.
    QTest::newRow("no session") << QByteArray("GET") << "/api/survey" << 401;
    QTest::newRow("missing") << QByteArray("GET") << "/favicon.ico" << 404;
}

void TestTabletServer::everyResponseForbidsCachingAndFraming() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    const Reply r = call(method, path);
    QCOMPARE(r.status, status);
    QCOMPARE(r.headers.value("cache-control"), QByteArray("no-store"));
    QCOMPARE(r.headers.value("x-frame-options"), QByteArray("DENY"));
    const QByteArray csp = r.headers.value("content-security-policy");
    QVERIFY(csp.contains("default-src 'none'"));
    QVERIFY(csp.contains("frame-ancestors 'none'"));
    // Allowing no "unsafe" source means the page cannot run inline script or eval.
    QVERIFY(!csp.contains("unsafe"));
    if (status == 200)
        QVERIFY(r.body.size() > 100);
}

void TestTabletServer::httpsWithACertificateMadeOnFirstUse() {
    TabletSettings settings;
    settings.address = QHostAddress::LocalHost;
    settings.https = true;
    const QString folder = m_dir->filePath(QStringLiteral("tablet"));
    TabletServer secure(m_clock, builtProgramFolder());
    QString problem;
    QVERIFY2(TabletCertificate::use(secure, settings, folder, &problem), qPrintable(problem));
    QVERIFY(secure.start(QHostAddress::LocalHost, 0));
    QVERIFY(secure.shortAddress().startsWith(QLatin1String("https://127.0.0.1:")));
    // SHA-256 is 32 bytes; as colon-separated hex pairs that is 64 characters plus 31 colons, 95
    // in all.
    QCOMPARE(secure.fingerprint().size(), 32 * 3 - 1);
    const QString key = QDir(folder).filePath(QStringLiteral("tablet-127.0.0.1.key"));
    // The private key file must be neither readable nor writable by group or others.
    QCOMPARE(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    const QList<QSslCertificate> made =
        QSslCertificate::fromPath(QDir(folder).filePath(QStringLiteral("tablet-127.0.0.1.crt")));
    QCOMPARE(made.size(), 1);
    QCOMPARE(secure.fingerprint(),
             QString::fromLatin1(made.first().digest(QCryptographicHash::Sha256).toHex(':').toUpper()));

    // The tablet trusts that one certificate once, and the peer is checked against it and
    // the address it names: no error is ignored.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The certificate made by use is the only trusted CA. With VerifyPeer, the handshake fails
    // unless the server sends exactly that certificate, valid for 127.0.0.1.
    tls.setCaCertificates(made);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QNetworkRequest request(QUrl(secure.shortAddress() + QStringLiteral("/")));
    request.setSslConfiguration(tls);
    QNetworkReply* reply = m_net->get(request);
    QList<QSslError> errors;
    // Errors are recorded but never ignored, so any of them would fail the request and show up in
    // the check after it.
    connect(reply, &QNetworkReply::sslErrors, this, [&](const QList<QSslError>& e) { errors = e; });
    // QTRY_VERIFY keeps spinning the event loop until the reply finishes or the macro's timeout
    // runs out.
    QTRY_VERIFY(reply->isFinished());
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).errorString()));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(reply->readAll().contains("tablet.js"));
    delete reply;

    // The next start serves the same certificate: the tablet need not trust a new one.
    TabletServer again(m_clock, builtProgramFolder());
    QVERIFY(TabletCertificate::use(again, settings, folder, &problem));
    // The certificate file is byte-for-byte the same after the second use, so the tablet's stored
    // trust still holds.
    QCOMPARE(QSslCertificate::fromPath(QDir(folder).filePath(QStringLiteral("tablet-127.0.0.1.crt"))), made);
    // A clinic's certificate that cannot be read is refused, not served half-way.
    settings.certificateFile = m_dir->filePath(QStringLiteral("missing.crt"));
    settings.keyFile = m_dir->filePath(QStringLiteral("missing.key"));
    TabletServer broken(m_clock, builtProgramFolder());
    // Certificate and key paths that do not exist make use return false, and the server stays on
    // plain HTTP instead of half-configured TLS.
    QVERIFY(!TabletCertificate::use(broken, settings, folder, &problem));
    QVERIFY(!broken.isSecure());
}

QTEST_MAIN(TestTabletServer)
#include "tst_tabletserver.moc"
