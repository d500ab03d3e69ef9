/*
 * Exercises the tablet survey from start to finish against the running program. Each test sets up
 * a test environment, opens the main window, starts a survey for one added patient and opens the
 * tablet session window. It then plays the patient's side, either through a headless Chromium page
 * or through direct HTTP calls to the server's API. The Browser helper launches Chromium with a
 * fresh profile and reads its debugging port from that profile. It connects a WebSocket to the
 * page and sends numbered protocol commands, waiting for each reply by its id. Checks compare what
 * reached the staff's survey boxes, the session's answers, the saved draft and the database.
 */
#include "app/SurveyScreens.h"
#include "app/frmmain.h"
#include "controls/txtquestion.h"
#include "patients/frmbrowse.h"
#include "prefs/frmTabletPrefs.h"
#include "supplements/frmSurveySays2.h"
#include "support/PatientFixture.h"
#include "survey/SurveyDraft.h"
#include "survey/TabletServer.h"
#include "survey/frmSurvey.h"
#include "survey/frmTabletSession.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

using namespace PatientFixture;

namespace {

// Headless Chromium driven through its remote debugging protocol: one page, commands sent
// and answered one at a time.
class Browser {
public:
    // Returns false and writes a reason into problem at the first step that fails, so problem must
    // not be null. On success the socket is connected and the Page and Network domains are
    // enabled.
    bool start(QString* problem) {
        // findExecutable searches the PATH and returns an empty string when nothing matches.
        const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (program.isEmpty()) {
            *problem = QStringLiteral("chromium is not installed");
            return false;
        }
        // Port 0 lets Chromium pick its own debugging port, which is why the port is read back
        // from the profile below. The temporary profile keeps each run's files apart.
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                                QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                                QStringLiteral("--no-default-browser-check"), QStringLiteral("--disable-extensions"),
                                QStringLiteral("--user-data-dir=") + m_profile.path(),
                                QStringLiteral("--remote-debugging-address=127.0.0.1"),
                                QStringLiteral("--remote-debugging-port=0"), QStringLiteral("about:blank")});
        m_process.start();
        // The browser says where it listens in its profile once it is up.
        QFile portFile(m_profile.filePath(QStringLiteral("DevToolsActivePort")));
        // Waits up to 20 seconds for a non-empty file, so the read below sees the port line. On a
        // timeout, Chromium's stderr goes into the reason.
        if (!QTest::qWaitFor([&] { return portFile.exists() && portFile.size() > 0; }, 20000)) {
            *problem =
                QStringLiteral("chromium did not start: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
            return false;
        }
        portFile.open(QIODevice::ReadOnly);
        // The first line of the file holds the port; toInt yields 0 if it does not parse.
        const int port = portFile.readLine().trimmed().toInt();
        QNetworkAccessManager net;
        // /json/list lists the browser's debugging targets as a JSON array.
        QNetworkReply* list = net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port))));
        (void)QTest::qWaitFor([&] { return list->isFinished(); }, 10000);
        QString socketUrl;
        // If several page targets are listed, the last one's socket URL is used.
        for (const QJsonValue t : QJsonDocument::fromJson(list->readAll()).array())
            if (t[QStringLiteral("type")].toString() == QLatin1String("page"))
                socketUrl = t[QStringLiteral("webSocketDebuggerUrl")].toString();
        // The reply belongs to the caller; net is local and goes when start returns.
        delete list;
        if (socketUrl.isEmpty()) {
            *problem = QStringLiteral("chromium shows no page");
            return false;
        }
        // Connected before the socket opens so no reply is missed. Only messages with an id, which
        // are command replies, are kept; events have no id and are dropped.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            if (o.contains(QStringLiteral("id")))
                m_replies.insert(o[QStringLiteral("id")].toInt(), o);
        });
        m_socket.open(QUrl(socketUrl));
        if (!QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 10000)) {
            *problem = QStringLiteral("cannot reach chromium's debugging socket");
            return false;
        }
        // Each of these waits for its own reply, as every send does.
        send(QStringLiteral("Page.enable"));
        send(QStringLiteral("Network.enable"));
        return true;
    }

    // Killing and waiting in the body means the process has ended before the members, the
    // temporary profile among them, are destroyed.
    ~Browser() {
        m_socket.close();
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Ids start at 1 and only grow, so each reply matches one command. qWaitFor spins the event
    // loop, which lets the socket's handler store the reply. take removes it, so m_replies holds
    // only unclaimed replies. After 10 seconds with no reply, take returns an empty object.
    QJsonObject send(const QString& method, const QJsonObject& params = {}) {
        const int id = ++m_nextId;
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                                             {QStringLiteral("method"), method},
                                                                             {QStringLiteral("params"), params}})
                                                       .toJson(QJsonDocument::Compact)));
        (void)QTest::qWaitFor([&] { return m_replies.contains(id); }, 10000);
        return m_replies.take(id);
    }

    // The value of a script run in the page (a promise is awaited).
    QJsonValue eval(const QString& script) {
        // returnByValue serialises the result into JSON. A thrown script or a missing value yields
        // an undefined QJsonValue, which toBool turns into false.
        const QJsonObject reply = send(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), script},
                                                                            {QStringLiteral("awaitPromise"), true},
                                                                            {QStringLiteral("returnByValue"), true}});
        // The protocol reply nests the evaluation under result, and the remote object under a
        // second result.
        return reply[QStringLiteral("result")][QStringLiteral("result")][QStringLiteral("value")];
    }

    // Polls by evaluating the condition repeatedly, one round trip per poll; a script that throws
    // counts as false.
    bool waitFor(const QString& condition, int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return eval(condition).toBool(); }, timeoutMs);
    }

    // Returns once navigation is acknowledged, not when the page has loaded, so callers follow it
    // with waitFor.
    void open(const QString& url) { send(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}); }

    // Latency 0 and throughputs of -1 leave the connection unthrottled, so only the offline flag
    // changes anything.
    void offline(bool off) {
        send(QStringLiteral("Network.emulateNetworkConditions"), {{QStringLiteral("offline"), off},
                                                                  {QStringLiteral("latency"), 0},
                                                                  {QStringLiteral("downloadThroughput"), -1},
                                                                  {QStringLiteral("uploadThroughput"), -1}});
    }

private:
    QProcess m_process;
    QTemporaryDir m_profile;
    QWebSocket m_socket;
    // Replies received but not yet taken by send, keyed by command id.
    QHash<int, QJsonObject> m_replies;
    // The last id used; send increments it before each command.
    int m_nextId = 0;
};

// A port no one listens on now, for the preferences.
int freePort() {
    // Listening on port 0 makes the system choose a port. The probe closes when it goes out of
    // scope, freeing the port it returns.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The answer the test gives to question n: every value the page offers, in turn.
QString answerFor(int n) {
    // Matches the page script in wholeSurveyOnTheTabletReachesTheSurvey, which clicks the button
    // whose data-a is the question number mod 4. For example, 42 gives "2" and 44 gives "0".
    return QString::number(n % 4);
}

// True once the survey section is shown, whether after a code, a link or a reload.
const QString kOnSurvey = QStringLiteral("!document.getElementById('survey').hidden");
// The status text the page shows once the answers have reached the server.
const QString kSaved = QStringLiteral("document.getElementById('status').textContent === 'All answers saved.'");

} // namespace

// Patients answering on a tablet, in a real browser against the running program; the staff's
// survey screen filling as they go.
class TestTablet : public QObject {
    Q_OBJECT
private slots:
    // Supplies one row per sex; the test below runs once for each.
    void wholeSurveyOnTheTabletReachesTheSurvey_data();
    void wholeSurveyOnTheTabletReachesTheSurvey();
    void expiredAndWrongCodesOpenNothing();
    void laterAnswerWinsAndTheStaffBoxStaysTypeable();
    void patientBrowserStartsTheSession();
    void pageIsOffUntilAddressAndPortAreChosen();

private:
    // env is declared first, so main is destroyed before the environment it was built on. survey
    // and tablet are plain pointers taken from the main window's survey screens, and nothing here
    // deletes them.
    struct Desk {
        TestEnv env;
        std::unique_ptr<frmmain> main;
        frmSurvey* survey = nullptr;
        frmTabletSession* tablet = nullptr;
    };
    // The main window with the tablet page on, a new survey for the one patient, and "Survey
    // on a Tablet" pressed.
    static bool openDesk(Desk& desk, const QString& name, int sex);
};

// Returns false if the browse window is missing, shows no rows within qWaitFor's default timeout,
// yields no survey window, or leaves the tablet window unshown. Address and port are written
// before the main window is built; pageIsOffUntilAddressAndPortAreChosen shows the tablet page
// stays off without them.
bool TestTablet::openDesk(Desk& desk, const QString& name, int sex) {
    TestEnv& env = desk.env;
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    env.settings->setText(QStringLiteral("Prefs"), QStringLiteral("TabletAddress"), QStringLiteral("127.0.0.1"));
    // A fresh free port per test keeps the tests' servers from meeting on one port.
    env.settings->setNumber(QStringLiteral("Prefs"), QStringLiteral("TabletPort"), freePort());
    env.session->PrefOverdueCheck = 0;
    env.session->PrefAutoUpdate = 0;
    addPatient(env, name, QStringLiteral("(555) 010-1000"), sex);
    desk.main = std::make_unique<frmmain>(*env.session);
    desk.main->show();
    env.messages.answers << Messages::Answer::No; // not a new patient
    desk.main->dispatch(QStringLiteral("New Survey"));
    auto* browse = desk.main->findChild<frmbrowse*>();
    if (!browse || !QTest::qWaitFor([&] { return browse->rowCount() > 0; }))
        return false;
    // OK takes the browse window's current row, the only patient added.
    QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // Clears the queued answers and texts, so later checks see only what comes after.
    env.messages.clear();
    desk.survey = desk.main->surveyScreens()->surveyWindow();
    if (!desk.survey)
        return false;
    QTest::mouseClick(desk.survey->tabletButton(), Qt::LeftButton);
    desk.tablet = desk.main->surveyScreens()->tabletWindow();
    return desk.tablet && desk.tablet->isVisible();
}

// The last page seen differs by sex, and the test compares its first question number with
// lastGroupFirst.
void TestTablet::wholeSurveyOnTheTabletReachesTheSurvey_data() {
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("lastGroupFirst"); // first question of the last page the patient sees
    QTest::newRow("female") << 2 << 200;
    QTest::newRow("male") << 1 << 213;
}

void TestTablet::wholeSurveyOnTheTabletReachesTheSurvey() {
    QFETCH(int, sex);
    QFETCH(int, lastGroupFirst);
    Desk desk;
    QVERIFY(openDesk(desk, QStringLiteral("Ann Carlson"), sex));
    TabletServer* server = desk.main->surveyScreens()->tabletServer();
    TabletSession* session = desk.tablet->session();
    Browser browser;
    QString problem;
    QVERIFY2(browser.start(&problem), qPrintable(problem));

    // The link carries the session's code; the check on location.href below shows the page drops
    // the part after '#' once it has used it.
    browser.open(server->link(session).toString(QUrl::FullyEncoded));
    QVERIFY(browser.waitFor(kOnSurvey));
    QCOMPARE(browser.eval(QStringLiteral("document.getElementById('hello').textContent")).toString(),
             QStringLiteral("Hello, Ann."));
    // Only the first name greets the patient; the surname never appears on the page.
    QVERIFY(!browser.eval(QStringLiteral("document.body.innerText")).toString().contains(QLatin1String("Carlson")));
    // The link is spent and out of the address bar.
    QVERIFY(!browser.eval(QStringLiteral("location.href")).toString().contains(u'#'));
    QVERIFY(session->isStarted());

    // Answers every question on the current page. The trailing true gives the evaluation a value
    // to return.
    const QString answerPage = QStringLiteral(
        "document.querySelectorAll('li.q').forEach(r => r.querySelector('button[data-a=\"' + (r.dataset.q % 4) + "
        "'\"]').click()); true");
    // The progress bar's maximum is the page count and its value the current page, counted from 1.
    const int pages = browser.eval(QStringLiteral("document.getElementById('progress').max")).toInt();
    QCOMPARE(pages, 14);
    for (int page = 1; page <= pages; ++page) {
        QCOMPARE(browser.eval(QStringLiteral("document.getElementById('progress').value")).toInt(), page);
        if (page == 3) {
            // Offline: the answers wait on the tablet, nothing reaches the desk, and they
            // arrive once the network is back.
            browser.offline(true);
            browser.eval(answerPage);
            QVERIFY(browser.waitFor(
                QStringLiteral("document.getElementById('status').textContent.startsWith('Not connected')")));
            // Question 42 (index 41) is on page 3, and it stays blank at the desk while the tablet
            // is offline.
            QVERIFY(desk.env.session->SurveyAnswers.isBlank(41));
            browser.offline(false);
        } else {
            browser.eval(answerPage);
        }
        // Waits for every page to be saved; on page 3 this is after the network is back. On
        // failure the message names the page.
        QVERIFY2(browser.waitFor(kSaved), qPrintable(QStringLiteral("page %1").arg(page)));
        // From page 5, two Back clicks land on page 3, as the reload check confirms. The two Next
        // clicks below return to page 5, and the loop's own Next then moves on to page 6.
        if (page == 5) {
            // Back two pages: the answers given are shown, and one can be changed.
            browser.eval(QStringLiteral("document.getElementById('back').click()"));
            browser.eval(QStringLiteral("document.getElementById('back').click()"));
            QCOMPARE(browser
                         .eval(QStringLiteral("document.querySelector('li.q[data-q=\"42\"] "
                                              "button[aria-pressed=\"true\"]').dataset.a"))
                         .toString(),
                     answerFor(42));
            // Changes question 44 from answerFor(44), which is "0", to "3"; the desk shows it in
            // box index 43.
            browser.eval(QStringLiteral("document.querySelector('li.q[data-q=\"44\"] button[data-a=\"3\"]').click()"));
            QVERIFY(browser.waitFor(kSaved));
            QTRY_COMPARE(desk.survey->box(43)->text(), QStringLiteral("3"));
            // A page reload (a tablet that slept) comes back to the same page with its answers.
            browser.send(QStringLiteral("Page.reload"));
            QVERIFY(browser.waitFor(kOnSurvey + QStringLiteral(" && document.getElementById('progress').value === 3")));
            QCOMPARE(browser
                         .eval(QStringLiteral("document.querySelector('li.q[data-q=\"44\"] "
                                              "button[aria-pressed=\"true\"]').dataset.a"))
                         .toString(),
                     QStringLiteral("3"));
            browser.eval(QStringLiteral("document.getElementById('next').click()"));
            browser.eval(QStringLiteral("document.getElementById('next').click()"));
        }
        // On the last page, the first question shown is the one the data row names.
        if (page == pages)
            QCOMPARE(browser.eval(QStringLiteral("document.querySelector('li.q').dataset.q")).toString().toInt(),
                     lastGroupFirst);
        // On the last page this Next finishes the survey and shows the done section.
        browser.eval(QStringLiteral("document.getElementById('next').click()"));
    }
    QVERIFY(browser.waitFor(QStringLiteral("!document.getElementById('done').hidden")));
    QCOMPARE(browser.eval(QStringLiteral("document.getElementById('thanks').textContent")).toString(),
             TabletServer::thanks());
    // Polls, because the session learns of the finish through the server.
    QTRY_VERIFY(session->isFinished());
    QVERIFY(desk.tablet->statusText().contains(QLatin1String("has finished")));

    // Every answer is on the desk's screen and in the draft; the other sex's page stays empty.
    QString expected(224, u'-');
    for (int n = 1; n <= 224; ++n)
        if (session->asksQuestion(n - 1))
            expected[n - 1] = n == 44 ? u'3' : answerFor(n).at(0);
    QCOMPARE(desk.env.session->SurveyAnswers.toAnswerString(), expected);
    // Samples a few boxes, the last page's first question among them. The '-' is removed, so a box
    // for an unasked question must be empty.
    for (int i : {0, 41, 43, 198, lastGroupFirst - 1})
        QCOMPARE(desk.survey->box(i)->text(), QString(expected.at(i)).remove(u'-'));
    // The draft is keyed by patient id and must hold the same string as the screen.
    const auto draft = SurveyDrafts::load(desk.env.session->DraftFolder, desk.survey->patientId());
    QVERIFY(draft);
    QCOMPARE(draft->answers.toAnswerString(), expected);

    // Save and Continue stores it as typed surveys are stored, and ends the session.
    // The results follow as for a typed survey; what they offer is not this test's concern.
    whenModal<frmSurveySays2>([](frmSurveySays2* results) { results->hide(); });
    desk.survey->chooseTab(frmSurvey::PageTotal);
    QTest::mouseClick(desk.survey->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    // Surv_Ans stores the whole string, '-' marks included.
    QCOMPARE(desk.env.db.scalar(QStringLiteral("SELECT Surv_Ans FROM Survey")).toString(), expected);
    // Saving removes the draft.
    QVERIFY(!SurveyDrafts::load(desk.env.session->DraftFolder, desk.survey->patientId()));
    // Polled until the server drops the ended session.
    QTRY_VERIFY(server->sessions().isEmpty());
}

void TestTablet::expiredAndWrongCodesOpenNothing() {
    Desk desk;
    QVERIFY(openDesk(desk, QStringLiteral("Bob Hudson"), 1));
    TabletServer* server = desk.main->surveyScreens()->tabletServer();
    TabletSession* session = desk.tablet->session();
    // The code shown at the desk is the session's own code.
    const QString code = desk.tablet->codeText();
    QCOMPARE(code, session->code());
    Browser browser;
    QString problem;
    QVERIFY2(browser.start(&problem), qPrintable(problem));
    // The server's root without a code shows the start form.
    browser.open(server->shortAddress() + u'/');
    QVERIFY(browser.waitFor(QStringLiteral("!document.getElementById('start').hidden")));
    // Clears the message first, so the wait sees the new message and not the last one. Returns an
    // empty string if no message appears within 10 seconds.
    const auto typeCode = [&](const QString& typed) {
        browser.eval(QStringLiteral("document.getElementById('message').textContent = '';"
                                    "document.getElementById('code').value = '%1';"
                                    "document.getElementById('startButton').click()")
                         .arg(typed));
        browser.waitFor(QStringLiteral("document.getElementById('message').textContent !== ''"));
        return browser.eval(QStringLiteral("document.getElementById('message').textContent")).toString();
    };
    // Picks a six-digit code that differs from the real one.
    const QString wrong = code == QLatin1String("123456") ? QStringLiteral("654321") : QStringLiteral("123456");
    QCOMPARE(typeCode(wrong), QStringLiteral("This code is not valid. Please check it and try again."));
    // Sixteen minutes on is past the code's lifetime, as the expected message shows; the session
    // stays unstarted.
    desk.env.clock.setFixed(desk.env.clock.now().addSecs(16 * 60));
    QCOMPARE(typeCode(code), QStringLiteral("This code has expired. Please ask at the desk for a new one."));
    QVERIFY(!session->isStarted());
    // "New Code" at the desk gives a fresh one that works.
    desk.tablet->cmdNewCode_Click();
    const QString fresh = desk.tablet->codeText();
    QCOMPARE(fresh.size(), 6);
    browser.eval(QStringLiteral("document.getElementById('code').value = '%1';"
                                "document.getElementById('startButton').click()")
                     .arg(fresh));
    QVERIFY(browser.waitFor(kOnSurvey));
    // A desktop browser's keyboard: a digit answers the question whose buttons have the focus,
    // Delete clears it.
    browser.eval(QStringLiteral("document.querySelector('li.q[data-q=\"2\"] button').focus()"));
    // Sends a key down and then a key up through the input protocol, with the key name and its
    // virtual key code.
    const auto press = [&](const QString& key, int virtualKey) {
        for (const char* type : {"keyDown", "keyUp"})
            browser.send(QStringLiteral("Input.dispatchKeyEvent"),
                         {{QStringLiteral("type"), QLatin1String(type)},
                          {QStringLiteral("key"), key},
                          {QStringLiteral("windowsVirtualKeyCode"), virtualKey}});
    };
    press(QStringLiteral("3"), 0x33);
    // Question 2 shows in box index 1; it is polled because the key travels through the page and
    // server to the desk.
    QTRY_COMPARE(desk.survey->box(1)->text(), QStringLiteral("3"));
    press(QStringLiteral("Delete"), 0x2E);
    QTRY_COMPARE(desk.survey->box(1)->text(), QString());
    // Ending the session at the desk closes the page.
    QTest::mouseClick(desk.tablet->findChild<QPushButton*>(QStringLiteral("cmdEnd")), Qt::LeftButton);
    QVERIFY(browser.waitFor(QStringLiteral("!document.getElementById('done').hidden"), 15000));
    QCOMPARE(browser.eval(QStringLiteral("document.getElementById('thanks').textContent")).toString(),
             TabletServer::thanks());
}

// Uses plain HTTP requests instead of a browser, so each answer's arrival is ordered exactly with
// the staff's typing.
void TestTablet::laterAnswerWinsAndTheStaffBoxStaysTypeable() {
    Desk desk;
    QVERIFY(openDesk(desk, QStringLiteral("Ann Carlson"), 2));
    TabletServer* server = desk.main->surveyScreens()->tabletServer();
    TabletSession* session = desk.tablet->session();
    QNetworkAccessManager net;
    // Sends a JSON body and adds a bearer token when one is given. It waits with qWaitFor's
    // default timeout and returns the reply parsed as an object, which is empty if the body is not
    // JSON.
    const auto post = [&](const QString& path, const QByteArray& body, const QByteArray& token) {
        QNetworkRequest r(QUrl(server->shortAddress() + path));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty())
            r.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply* reply = net.post(r, body);
        (void)QTest::qWaitFor([&] { return reply->isFinished(); });
        const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
        delete reply;
        return o;
    };
    // Starting with the session's code returns the token that later calls present; it is turned
    // into bytes for the header.
    const QByteArray token = post(QStringLiteral("/api/start"),
                                  QJsonDocument(QJsonObject{{QStringLiteral("code"), session->code()}}).toJson(), {})
                                 .value(QStringLiteral("token"))
                                 .toString()
                                 .toLatin1();
    QVERIFY(!token.isEmpty());

    // The staff member is in question 5 and typed "1"; the patient's "3" arrives after it.
    desk.survey->activateWindow();
    desk.survey->GoToQuestion(5);
    txtquestion* box = desk.survey->box(4);
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("1"));
    QCOMPARE(desk.env.session->SurveyAnswers.answer(4), QStringLiteral("1"));
    desk.survey->GoToQuestion(5);
    post(QStringLiteral("/api/answer"), R"({"q":5,"a":"3"})", token);
    // Checked at once, without polling: the wait inside post ran the event loop, and the answer
    // was applied during it.
    QCOMPARE(box->text(), QStringLiteral("3"));
    QCOMPARE(desk.env.session->SurveyAnswers.answer(4), QStringLiteral("3"));
    // The box keeps the focus with the arrived answer selected: the next key replaces it.
    QVERIFY(box->hasFocus());
    QCOMPARE(box->selectedText(), QStringLiteral("3"));
    QTest::keyClicks(box, QStringLiteral("2"));
    QCOMPARE(desk.env.session->SurveyAnswers.answer(4), QStringLiteral("2"));
    // What the tablet reads back is the survey's, whoever wrote it last.
    QNetworkRequest r(QUrl(server->shortAddress() + QStringLiteral("/api/survey")));
    r.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply* reply = net.get(r);
    (void)QTest::qWaitFor([&] { return reply->isFinished(); });
    // Index 4 holds question 5, now the staff's "2" typed after the patient's "3".
    QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("answers")).toString().at(4),
             QLatin1Char('2'));
    delete reply;
    // Closing the survey ends the session.
    desk.env.messages.answers << Messages::Answer::No; // not saved
    desk.survey->close();
    // Polled until the server has no sessions left.
    QTRY_VERIFY(server->sessions().isEmpty());
}

// Starting from the patient browser's tablet button, both the survey window and the tablet window
// open for the chosen patient.
void TestTablet::patientBrowserStartsTheSession() {
    TestEnv env;
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    env.settings->setText(QStringLiteral("Prefs"), QStringLiteral("TabletAddress"), QStringLiteral("127.0.0.1"));
    env.settings->setNumber(QStringLiteral("Prefs"), QStringLiteral("TabletPort"), freePort());
    env.session->PrefOverdueCheck = 0;
    env.session->PrefAutoUpdate = 0;
    // addPatient returns the new patient's id, which the session's patient must match.
    const int patient = addPatient(env, QStringLiteral("Sonia Lee"), QStringLiteral("(555) 010-1000"), 2);
    frmmain main(*env.session);
    main.show();
    env.messages.answers << Messages::Answer::No; // not a new patient
    main.dispatch(QStringLiteral("New Survey"));
    auto* browse = main.findChild<frmbrowse*>();
    QVERIFY(browse);
    auto* tablet = browse->findChild<QPushButton*>(QStringLiteral("cmdTablet"));
    QVERIFY(tablet->isVisible());
    // Polled because the button is enabled only after it is shown.
    QTRY_VERIFY(tablet->isEnabled());
    QTest::mouseClick(tablet, Qt::LeftButton);
    frmSurvey* survey = main.surveyScreens()->surveyWindow();
    QVERIFY(survey && survey->isVisible());
    frmTabletSession* window = main.surveyScreens()->tabletWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->session()->patient().id, patient);
    QCOMPARE(window->session()->patient().sex, 2);
    QCOMPARE(window->codeText().size(), 6);
    // A non-null pixmap shows a QR picture was drawn for the session.
    QVERIFY(!window->findChild<QLabel*>(QStringLiteral("picQr"))->pixmap().isNull());
}

// With no address or port saved, the tablet button only shows a message, and neither server nor
// window is created.
void TestTablet::pageIsOffUntilAddressAndPortAreChosen() {
    TestEnv env;
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    env.session->PrefOverdueCheck = 0;
    env.session->PrefAutoUpdate = 0;
    addPatient(env, QStringLiteral("Ann Carlson"));
    frmmain main(*env.session);
    main.show();
    env.messages.answers << Messages::Answer::No;
    main.dispatch(QStringLiteral("New Survey"));
    auto* browse = main.findChild<frmbrowse*>();
    QVERIFY(browse && QTest::qWaitFor([&] { return browse->rowCount() > 0; }));
    QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    env.messages.clear();
    QTest::mouseClick(main.surveyScreens()->surveyWindow()->tabletButton(), Qt::LeftButton);
    QCOMPARE(env.messages.texts(),
             QStringList{QStringLiteral("The tablet page is off. Choose its address and port in the System "
                                        "Preferences first.")});
    QVERIFY(!main.surveyScreens()->tabletServer());
    QVERIFY(!main.surveyScreens()->tabletWindow());

    // The preferences take only an address of this workstation, and a port with it.
    frmTabletPrefs prefs(*env.session);
    prefs.addressBox()->setCurrentText(QStringLiteral("192.0.2.7"));
    prefs.portBox()->setValue(8443);
    env.messages.clear();
    prefs.cmdOK_Click();
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("192.0.2.7 is not an address of this workstation.")});
    // The rejected address is not saved.
    QCOMPARE(env.settings->text(QStringLiteral("Prefs"), QStringLiteral("TabletAddress")), QString());
    prefs.addressBox()->setCurrentText(QStringLiteral("127.0.0.1"));
    // Port 0 counts as no port chosen and is refused with its own message.
    prefs.portBox()->setValue(0);
    env.messages.clear();
    prefs.cmdOK_Click();
    QCOMPARE(env.messages.texts(), QStringList{QStringLiteral("Choose the port of the tablet page.")});
    prefs.portBox()->setValue(8443);
    // With a local address and a non-zero port, the dialog accepts and both settings are written.
    prefs.cmdOK_Click();
    QCOMPARE(prefs.result(), int(QDialog::Accepted));
    QCOMPARE(env.settings->text(QStringLiteral("Prefs"), QStringLiteral("TabletAddress")), QStringLiteral("127.0.0.1"));
    QCOMPARE(env.settings->number(QStringLiteral("Prefs"), QStringLiteral("TabletPort")), 8443);
}

// QTEST_MAIN creates the application object and runs every private slot in turn. The moc include
// is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestTablet)
#include "tst_tablet.moc"
