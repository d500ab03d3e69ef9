/*
 * Exercises frmBrowser against a small HTTP server on the loopback address, and also tests the
 * busy animation and the main window's Web command. PageServer answers each request with one of a
 * few fixed pages or a downloadable binary, and records the paths it was asked for. The tests
 * follow navigation through the window's title, address box, toolbar actions and history. The save
 * question is replaced through askSaveFile and program launching through the session's
 * startProgram, so nothing waits for a person. Each test builds its own TestEnv for session,
 * settings and captured messages.
 */
#include "app/frmmain.h"
#include "online/frmBrowser.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace {

// A few pages over HTTP on 127.0.0.1; /slow answers only when released.
class PageServer : public QObject {
public:
    // Listens on a free loopback port. Each connection is answered on its first readyRead and
    // deleted once the client disconnects.
    PageServer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    QStringList requested;

private:
    // The path is the second space-separated word of the request line, so "GET /one.html HTTP/1.1"
    // gives "/one.html". An unknown path gets a page titled Nothing.
    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        const QByteArray path = request.split(' ').value(1);
        requested << QString::fromLatin1(path);
        QByteArray body;
        QByteArray headers = "Content-Type: text/html\r\n";
        if (path == "/one.html")
            body = "<html><head><title>Page One</title></head><body>one</body></html>";
        else if (path == "/two.html")
            body = "<html><head><title>Page Two</title></head><body>two</body></html>";
        else if (path == "/three.html")
            body = "<html><head><title>Page Three</title></head><body>three</body></html>";
        else if (path == "/setup.bin") {
            // 2048 bytes sent with an attachment header make the browser treat this reply as a
            // download, not a page.
            body = QByteArray(2048, 's');
            headers = "Content-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=\"setup.bin\"\r\n";
        } else
            body = "<html><head><title>Nothing</title></head></html>";
        // Content-Length together with "Connection: close" marks where the body ends before the
        // socket closes.
        socket->write("HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
};

// Item texts of the combo box, in order, for comparison with an expected list.
QStringList listOf(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class TestFrmBrowser : public QObject {
    Q_OBJECT
private slots:
    void opensTheStartPageAndShowsIt();
    void addressBoxNavigatesBackAndForward();
    void toolbarGoesToTheConfiguredPages();
    void downloadsAskWhereToSave();
    void busyAnimationReadsTheMediaFile();
    void webItemAsksFirst_data();
    void webItemAsksFirst();
};

// Without a configured start the program's own help pages open.
void TestFrmBrowser::opensTheStartPageAndShowsIt() {
    TestEnv env;
    frmBrowser w(*env.session, OnlineConfig{});
    QSignalSpy shown(&w, &frmBrowser::pageShown);
    w.show();
    // With an empty OnlineConfig the home address is a local file that must exist. pageShown is
    // awaited before url and title are compared.
    QVERIFY(w.homeAddress().isLocalFile());
    QVERIFY(QFile::exists(w.homeAddress().toLocalFile()));
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0, 30000);
    QCOMPARE(w.browser()->url(), w.homeAddress());
    QCOMPARE(w.windowTitle(), w.browser()->title());
    QVERIFY(!w.windowTitle().isEmpty());
    // Only the start page has been visited, so the address box holds a single entry. The animation
    // has stopped once loading finished.
    QCOMPARE(w.addressBox()->count(), 1);
    QVERIFY(!w.animation()->isPlaying());
    // Pages the configuration does not name have no button to reach them.
    for (const char* key : {"OrvikHome", "Update", "LiveHelp", "FAQ", "Download", "CV", "Search"})
        QVERIFY2(!w.toolbar()->findChild<QAction*>(QLatin1String(key))->isEnabled(), key);
    // Home is the one page button left enabled without configuration.
    QVERIFY(w.toolbar()->findChild<QAction*>(QStringLiteral("Home"))->isEnabled());
}

void TestFrmBrowser::addressBoxNavigatesBackAndForward() {
    PageServer pages;
    TestEnv env;
    OnlineConfig config;
    config.webStart = pages.url(QStringLiteral("/one.html"));
    frmBrowser w(*env.session, config);
    QSignalSpy shown(&w, &frmBrowser::pageShown);
    w.show();
    // The window title follows the page title, so it marks the moment navigation has finished.
    QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Page One"), 30000);

    // Typed and Enter: navigates; the text joins the list when the box loses the focus.
    QLineEdit* edit = w.addressBox()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, pages.url(QStringLiteral("/two.html")));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Page Two"), 30000);
    QCOMPARE(edit->text(), pages.url(QStringLiteral("/two.html")));
    w.browser()->setFocus();
    // The FocusOut event is sent by hand so the check does not depend on the window holding system
    // focus. The typed address joins the list only at this point.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(edit, &leave);
    QCOMPARE(listOf(w.addressBox()),
             (QStringList{pages.url(QStringLiteral("/one.html")), pages.url(QStringLiteral("/two.html"))}));

    // Choosing from the list navigates to that entry.
    emit w.addressBox()->activated(0);
    QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Page One"), 30000);

    // History is now one, two, one, so Back reaches two and Forward returns to one. The address
    // box follows each step.
    w.toolbarClick(QStringLiteral("Back"));
    QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Page Two"), 30000);
    QTRY_COMPARE(edit->text(), pages.url(QStringLiteral("/two.html")));
    w.toolbarClick(QStringLiteral("Forward"));
    QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Page One"), 30000);
    QTRY_COMPARE(edit->text(), pages.url(QStringLiteral("/one.html")));
    QVERIFY(w.browser()->history()->canGoBack());
}

void TestFrmBrowser::toolbarGoesToTheConfiguredPages() {
    PageServer pages;
    TestEnv env;
    OnlineConfig config;
    config.webStart = pages.url(QStringLiteral("/one.html"));
    config.webHome = pages.url(QStringLiteral("/two.html"));
    config.webFaq = pages.url(QStringLiteral("/three.html"));
    config.webDownload = pages.url(QStringLiteral("/setup.bin"));
    frmBrowser w(*env.session, config);
    // askSaveFile returns an empty path, so no dialog opens when Download fetches the binary.
    w.askSaveFile = [](const QString&) { return QString(); };
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Page One"), 30000);
    w.toolbarClick(QStringLiteral("FAQ"));
    QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Page Three"), 30000);
    w.toolbarClick(QStringLiteral("Home"));
    QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Page Two"), 30000);
    QVERIFY(w.toolbar()->findChild<QAction*>(QStringLiteral("FAQ"))->isEnabled());
    QCOMPARE(w.toolbar()->findChild<QAction*>(QStringLiteral("LiveHelp"))->toolTip(),
             QStringLiteral("Click here to access the Orvik Live Help feature."));

    // Download first shows its instructions through the captured messages, then requests the
    // configured address.
    w.toolbarClick(QStringLiteral("Download"));
    QCOMPARE(env.messages.texts(), QStringList{"Follow the instruction below to download the current update.\n"
                                               "1. Once you click OK, please select the save option.\n"
                                               "2. Save the file to a location easily found. i.e. The Desktop\n"
                                               "3. Once the file has finished downloading, close down Pellora.\n"
                                               "4. Run the downloaded file, 'Setup.exe'\n\n"
                                               " Installation will then be complete."});
    QTRY_VERIFY_WITH_TIMEOUT(pages.requested.contains(QStringLiteral("/setup.bin")), 30000);
}

void TestFrmBrowser::downloadsAskWhereToSave() {
    PageServer pages;
    TestEnv env;
    OnlineConfig config;
    config.webStart = pages.url(QStringLiteral("/one.html"));
    frmBrowser w(*env.session, config);
    QStringList asked;
    // The save path differs from the suggested name, which proves the bytes go where askSaveFile
    // points. Its folder is created beforehand.
    const QString target = QDir(env.folder()).filePath(QStringLiteral("saved/setup-copy.bin"));
    QDir().mkpath(QFileInfo(target).path());
    w.askSaveFile = [&](const QString& suggested) {
        asked << QFileInfo(suggested).fileName();
        return target;
    };
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("Page One"), 30000);
    w.navigate(pages.url(QStringLiteral("/setup.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{"setup.bin"}, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(target).size(), 2048, 30000);
    // A download is no page: the window still shows the page it was on.
    QTRY_COMPARE(w.windowTitle(), QStringLiteral("Page One"));
}

// The media file must load as eight frames of 32 by 32 pixels. A file that begins with RIFF but
// holds no valid data must make load return false.
void TestFrmBrowser::busyAnimationReadsTheMediaFile() {
    TestEnv env;
    BusyAnimation animation;
    QVERIFY(animation.load(QDir(env.session->MediaFolder).filePath(QStringLiteral("brwico.avi"))));
    QCOMPARE(animation.frameCount(), 8);
    QVERIFY(!animation.pixmap().isNull());
    QCOMPARE(animation.pixmap().size(), QSize(32, 32));
    QTemporaryFile other;
    QVERIFY(other.open());
    other.write("RIFF....AVI junk");
    other.close();
    QVERIFY(!animation.load(other.fileName()));
}

void TestFrmBrowser::webItemAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes opens the window") << true;
    QTest::newRow("No opens nothing") << false;
}

void TestFrmBrowser::webItemAsksFirst() {
    QFETCH(bool, yes);
    TestEnv env;
    // The start-up tasks are switched off so that building frmmain starts no checks or dialogs of
    // its own.
    env.session->PrefOverdueCheck = 0;
    env.session->PrefAutoUpdate = 0;
    env.session->PrefDownloadMessages = 0;
    // The start-up timer's tip of the day would wait for a click.
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    frmmain w(*env.session);
    QList<QStringList> started;
    // The launch is recorded as a file name plus arguments instead of being run.
    env.session->startProgram = [&](const QString& program, const QStringList& arguments) {
        started << (QStringList{QFileInfo(program).fileName()} + arguments);
        return true;
    };
    // The queued answer is the one the confirmation question receives.
    env.messages.answers.enqueue(yes ? Messages::Answer::Yes : Messages::Answer::No);
    w.dispatch(QStringLiteral("Web"));
    QCOMPARE(env.messages.texts(),
             QStringList{"Clicking this option will launch a web browser.  Do you want to do this?"});
    // The window is a program of its own: Pellora itself never loads the web engine.
    QCOMPARE(started.size(), yes ? 1 : 0);
    if (yes)
        QCOMPARE(started.first(), (QStringList{QStringLiteral("pellora-web"), env.session->ProgramFolder,
                                               env.session->UpdateDirectory}));
}

QTEST_MAIN(TestFrmBrowser)
#include "tst_frmbrowser.moc"
