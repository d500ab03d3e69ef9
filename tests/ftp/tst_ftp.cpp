/*
 * Qt Test suite that drives clsFTP against FTP servers on this machine: a shared FtpTestServer
 * (plain, and a second one with TLS), and vsftpd or proftpd where they can run. Each test builds a
 * session through session() or connected() and attaches a Recorder that logs every signal in the
 * order it was emitted. It then runs one or more calls and compares the log, the progress pairs
 * and the errors with the files in the server's root m_root and in the local folder m_local.
 * init() empties both folders before every test function and data row, so no file carries over.
 * The plain server starts once in initTestCase; the certificate and the TLS server are made on
 * first need and reused by later tests.
 */
#include "FtpTestServer.h"
#include "ProftpdTestServer.h"
#include "VsftpdTestServer.h"
#include "ferrolink/clsFTP.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

using Progress = QList<QPair<qint64, qint64>>;
using Call = std::function<bool(clsFTP&)>;
// Lets a QTest column hold a Call; without this registration addColumn<Call> and QFETCH(Call, ...)
// would not compile.
Q_DECLARE_METATYPE(Call)

namespace {

// Everything a session tells its caller, in order.
struct Recorder {
    // Each lambda captures this, so a Recorder must keep its address while its session can emit;
    // that is why callAfterIdleTimeOutLogsInAgain holds its Recorders through unique_ptr. The
    // session is the context object, so the connections go when the session is destroyed.
    explicit Recorder(clsFTP& ftp) {
        // One pair per report, in arrival order; the tests compare the whole list, repeats
        // included.
        QObject::connect(&ftp, &clsFTP::TransferProgress, &ftp, [this](qint64 count, qint64 total) {
            progress.append({count, total});
        });
        // One string per signal, so a test can compare the exact sequence, FTPError entries
        // included.
        QObject::connect(&ftp, &clsFTP::Cancelled, &ftp, [this] { events << QStringLiteral("Cancelled"); });
        // An error goes into both lists: events keeps its place among the other signals, and
        // errors keeps the number and text for direct checks.
        QObject::connect(&ftp, &clsFTP::FTPError, &ftp, [this](int number, const QString& text) {
            events << QStringLiteral("FTPError %1 %2").arg(number).arg(text);
            errors.append({number, text});
        });
        QObject::connect(&ftp, &clsFTP::Connected, &ftp, [this] { events << QStringLiteral("Connected"); });
        QObject::connect(&ftp, &clsFTP::Disconnected, &ftp, [this] { events << QStringLiteral("Disconnected"); });
        QObject::connect(&ftp, &clsFTP::GetPutSuccess, &ftp, [this] { events << QStringLiteral("GetPutSuccess"); });
        QObject::connect(&ftp, &clsFTP::FTPEvent, &ftp, [this](int number, const QString& text) {
            events << QStringLiteral("FTPEvent %1 %2").arg(number).arg(text);
        });
    }

    // Every signal, as text, in the order emitted.
    QStringList events;
    // Each TransferProgress report as (count, total).
    Progress progress;
    // Each FTPError as (number, text); number 0 marks a refusal in the server's own words in the
    // tests below, RefusedError one made by the session itself.
    QList<QPair<int, QString>> errors;
};

// Bytes that differ from block to block, so a misplaced or repeated block shows.
QByteArray pattern(qint64 size) {
    // Uninitialized is enough, since the loop writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 255) & 0xff);
    return bytes;
}

// Creates missing parent folders first. A failing QVERIFY here returns only from writeFile; the
// test records the failure and runs on.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file is closed when f goes out of scope, before the caller goes on.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A missing file reads as "<missing>", so it can never pass a comparison with empty or expected
// content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A port on this machine that nobody listens on.
int closedPort() {
    // Listens on a free port and closes it again when probe goes out of scope, leaving a port
    // nobody listens on; 0 when listening failed, which callers check.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// Runs f and returns the number of the FerrolinkError it threw, or 0 if it returned normally;
// exceptions of other types leave this function uncaught.
int thrownNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const FerrolinkError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

// Test functions are private slots, so QTest::qExec runs each one, once per data row where a _data
// function exists.
class TestFtp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void connectsAndTransfersInEitherMode_data();
    void connectsAndTransfersInEitherMode();
    void failedConnectLeavesNoSession_data();
    void failedConnectLeavesNoSession();
    void unreachableServerFailsSilently_data();
    void unreachableServerFailsSilently();
    void disconnectReturnsFalseAndReports_data();
    void disconnectReturnsFalseAndReports();
    void newSessionDefaults_data();
    void newSessionDefaults();
    void oneConnectionPerSessionClosedOnReconnectAndRelease();

    void downloadReportsEveryBlock_data();
    void downloadReportsEveryBlock();
    void emptyRemoteFileIsNotFetched();
    void downloadTrimsNamesAndReplacesLongerFile();
    void downloadsPastTheLimitLeaveNothing_data();
    void downloadsPastTheLimitLeaveNothing();
    void deadlineAndStopFlagEndAWaitingCall_data();
    void deadlineAndStopFlagEndAWaitingCall();
    void asciiTransferTypeReachesServer();
    void callsDuringATransferAreRefused();
    void uploadReportsEveryBlock_data();
    void uploadReportsEveryBlock();
    void remoteFileSize_data();
    void remoteFileSize();

    void foldersAndFilesAreManagedRelativeToCurrentFolder();
    void serverRefusalsCarryTheServersReply_data();
    void serverRefusalsCarryTheServersReply();
    void serverRefusalsKeepTheConnection_data();
    void serverRefusalsKeepTheConnection();
    void namesWithLineBreaksAreRefused_data();
    void namesWithLineBreaksAreRefused();
    void localFailuresThrow();

    void listingKeepsMatchingEntries_data();
    void listingKeepsMatchingEntries();
    void listingWithoutMatchFails_data();
    void listingWithoutMatchFails();
    void listingTimesAreLocal_data();
    void listingTimesAreLocal();
    void listingKeepsFirstOfDuplicateNames_data();
    void listingKeepsFirstOfDuplicateNames();

    void droppedDownloadKeepsEarlierFileAndSessionGoesOn();
    void droppedUploadReportsCancelled_data();
    void droppedUploadReportsCancelled();
    void cancelInWaitWindowStopsTransfer_data();
    void cancelInWaitWindowStopsTransfer();

    void tlsIsRequiredAndChecked_data();
    void tlsIsRequiredAndChecked();
    void tlsTransfersGoBothWaysWhicheverMode_data();
    void tlsTransfersGoBothWaysWhicheverMode();

    void roundTripsWithVsftpd_data();
    void roundTripsWithVsftpd();
    void refusedTransfersLeaveSessionInStep_data();
    void refusedTransfersLeaveSessionInStep();
    void callAfterIdleTimeOutLogsInAgain_data();
    void callAfterIdleTimeOutLogsInAgain();
    void uploadOverServerLimitReportsServersReply_data();
    void uploadOverServerLimitReportsServersReply();
    void tlsVersionIsChosenForTheServer_data();
    void tlsVersionIsChosenForTheServer();
    void readOnlyAgreesBetweenMlsdAndList_data();
    void readOnlyAgreesBetweenMlsdAndList();

    void lastServerReplyAnswersTheOperation();
    void failedDownloadResumesWhenAsked_data();
    void failedDownloadResumesWhenAsked();

private:
    std::unique_ptr<clsFTP> session(int port = 0, bool passive = true) const;
    // Null when Connect failed, so callers check the result before use.
    std::unique_ptr<clsFTP> connected(int port = 0);
    // The path of a file in the served root, the one the server shows as "/".
    QString remote(const QString& name) const { return m_root.filePath(name); }
    // The path of a file in the local folder that downloads write into and uploads read from.
    QString local(const QString& name) const { return m_local.filePath(name); }
    // Adds the mlsd column that every listing test's data starts with.
    void addListingColumns();
    // Uploads a uniquely named file and waits until the server has reported receiving it.
    void uploadAndAwait(clsFTP& ftp);
    // Makes the self-signed certificate and key in m_certDir unless they are already there.
    void makeCertificate();
    // Starts m_tlsServer on first call; later calls reuse it.
    void startTlsServer();
    std::unique_ptr<clsFTP> proftpdSession(ProftpdTestServer& server, const QString& root,
                                           ProftpdTestServer::Options options, bool tls);
    bool startProftpd(ProftpdTestServer& server, const QString& root, ProftpdTestServer::Options options, bool tls);
    std::unique_ptr<clsFTP> proftpdClient(const ProftpdTestServer& server, bool tls) const;
    QString certificate() const { return m_certDir.filePath(QStringLiteral("cert.pem")); }
    QString privateKey() const { return m_certDir.filePath(QStringLiteral("key.pem")); }

    // Served by both m_server and m_tlsServer, so files written here show on either.
    QTemporaryDir m_root;
    // Emptied by init() before each test, like m_root.
    QTemporaryDir m_local;
    // Started once in initTestCase and kept for the whole run; its connection counts add up across
    // tests.
    FtpTestServer m_server;
    // Holds cert.pem, key.pem and server.pem for the whole run.
    QTemporaryDir m_certDir;
    // Null until a TLS test first needs it.
    std::unique_ptr<FtpTestServer> m_tlsServer;
};

// Runs once before all tests. If it fails, Qt Test runs none of the test functions, which all need
// the server.
void TestFtp::initTestCase() {
    // Both temporary folders must exist before anything is written into them.
    QVERIFY(m_root.isValid() && m_local.isValid());
    QVERIFY2(m_server.start(m_root.path()), "the FTP test server did not start");
}

// Runs before every test function and every data row. Hidden entries go too, so a leftover partial
// download cannot show in a later row's entryList checks.
void TestFtp::init() {
    for (const QString& dir : {m_root.path(), m_local.path()}) {
        // Folders are removed with their contents, files one by one.
        for (const QFileInfo& entry : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.isDir())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }
}

// Credentials are the shared server's; tests against vsftpd or proftpd set their own afterwards.
std::unique_ptr<clsFTP> TestFtp::session(int port, bool passive) const {
    auto ftp = std::make_unique<clsFTP>();
    ftp->setHost(QStringLiteral("127.0.0.1"));
    // Port 0 stands for the shared server's port.
    ftp->setFTPPort(port ? port : m_server.port());
    ftp->setUserName(FtpTestServer::user());
    ftp->setPassword(FtpTestServer::password());
    ftp->setPassive(passive);
    return ftp;
}

// Connects a session from session(); on failure the session is dropped and null returned.
std::unique_ptr<clsFTP> TestFtp::connected(int port) {
    auto ftp = session(port);
    if (!ftp->Connect())
        return nullptr;
    return ftp;
}

// --- Sessions ---------------------------------------------------------------------------

void TestFtp::connectsAndTransfersInEitherMode_data() {
    QTest::addColumn<bool>("passive");
    QTest::newRow("passive") << true;
    QTest::newRow("active") << false;
}

// Runs once in passive and once in active mode.
void TestFtp::connectsAndTransfersInEitherMode() {
    QFETCH(bool, passive);
    writeFile(remote("down.bin"), pattern(1000));
    // The server listens on an ephemeral port, above 32767 on Linux: ports a 16-bit
    // signed value could not hold are in use here.
    auto ftp = session(0, passive);
    // Attached before Connect, so the Connected signal is logged too.
    Recorder rec(*ftp);
    QVERIFY(ftp->Connect());
    // Connected comes before the FTPEvent with number 1.
    QCOMPARE(rec.events, QStringList({"Connected", "FTPEvent 1 Connected to Server"}));
    // A fresh login starts in the server's root.
    QCOMPARE(ftp->GetCurrDirectory(), QStringLiteral("/"));

    // Data connections in both directions.
    QVERIFY(ftp->GetFileProgress(local("down.bin"), QStringLiteral("down.bin")));
    QCOMPARE(readFile(local("down.bin")), pattern(1000));
    // Sends the file just downloaded back under another name, over a second data connection.
    QVERIFY(ftp->PutFileProgress(QStringLiteral("up.bin"), local("down.bin")));
    QCOMPARE(readFile(remote("up.bin")), pattern(1000));
    // No FTPError in the whole round trip.
    QVERIFY(rec.errors.isEmpty());
}

// Rows where Connect must fail with exactly one error whose number and text prefix are given.
void TestFtp::failedConnectLeavesNoSession_data() {
    QTest::addColumn<int>("port"); // 0: the test server
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");

    // The server's own refusal carries number 0 and its reply text.
    QTest::newRow("wrong password") << 0 << "wrong-Pw-77" << 0 << "530 Authentication failed.";
    // 70000 is above 65535, the largest TCP port, so the session refuses it itself with
    // RefusedError.
    QTest::newRow("port out of range") << 70000 << FtpTestServer::password() << int(clsFTP::RefusedError)
                                       << "Port 70000 is out of range";
}

void TestFtp::failedConnectLeavesNoSession() {
    QFETCH(int, port);
    QFETCH(QString, password);
    QFETCH(int, number);
    QFETCH(QString, description);
    auto ftp = session(port);
    ftp->setPassword(password);
    Recorder rec(*ftp);

    // The password and port are set before Recorder is attached, so only Connect's signals are
    // logged.
    QVERIFY(!ftp->Connect());
    QCOMPARE(rec.errors.size(), 1);
    QCOMPARE(rec.errors[0].first, number);
    QVERIFY2(rec.errors[0].second.startsWith(description), qPrintable(rec.errors[0].second));
    // The one event is the FTPError itself, since Recorder logs errors in events as well; there is
    // no Connected.
    QCOMPARE(rec.events.size(), 1); // no Connected
    // The password must appear in no reported text.
    QVERIFY(!rec.events.join(u' ').contains(password));

    // Nothing to work on afterwards.
    QCOMPARE(ftp->GetCurrDirectory(), QString());
    // That new error is read with last(), because in the wrong-password row the first error is the
    // server's, with number 0.
    QCOMPARE(rec.errors.last().first, int(clsFTP::RefusedError));
}

// Rows where Connect fails before any server reply; unlike a refusal, nothing at all is reported.
void TestFtp::unreachableServerFailsSilently_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("serverListens"); // false: the port is closed
    QTest::addColumn<QString>("proxy");      // %1: a closed port

    // The only row where the server's port itself is closed.
    QTest::newRow("nobody listening") << "127.0.0.1" << false << "";
    // The server is up, but the host name cannot be resolved.
    QTest::newRow("unresolvable host") << "nonexistent.invalid" << true << "";
    // The server itself is up, so a proxy left out of the way would let Connect succeed.
    QTest::newRow("unresolvable proxy") << "127.0.0.1" << true << "nonexistent.invalid:3128";
    // The placeholder is replaced by the closed port in the test.
    QTest::newRow("nobody listening at the proxy") << "127.0.0.1" << true << "127.0.0.1:%1";
}

void TestFtp::unreachableServerFailsSilently() {
    QFETCH(QString, host);
    QFETCH(bool, serverListens);
    QFETCH(QString, proxy);
    // One closed port serves both as the server port in the first row and as the proxy port in the
    // last.
    const int closed = closedPort();
    QVERIFY(closed);
    auto ftp = session(serverListens ? 0 : closed);
    ftp->setHost(host);
    // Rows without %1 are left as they are; an empty proxy names none.
    ftp->setProxyServer(proxy.replace(QStringLiteral("%1"), QString::number(closed)));
    Recorder rec(*ftp);

    QVERIFY(!ftp->Connect());
    // Not even an FTPError: Recorder would have logged it here.
    QCOMPARE(rec.events, QStringList());

    // No session came of it all the same.
    QCOMPARE(ftp->GetCurrDirectory(), QString());
    // The only error is the one GetCurrDirectory reported just above.
    QCOMPARE(rec.errors.size(), 1);
    QCOMPARE(rec.errors[0].first, int(clsFTP::RefusedError));
}

// Disconnect must behave the same whether a session was open or never made.
void TestFtp::disconnectReturnsFalseAndReports_data() {
    QTest::addColumn<bool>("connectFirst");
    QTest::newRow("connected") << true;
    QTest::newRow("never connected") << false;
}

// Disconnect returns false in both rows; the test shows it reports the same pair of events all the
// same.
void TestFtp::disconnectReturnsFalseAndReports() {
    QFETCH(bool, connectFirst);
    auto ftp = session();
    if (connectFirst)
        QVERIFY(ftp->Connect());
    // Attached after Connect, so only Disconnect's signals are logged.
    Recorder rec(*ftp);
    const QStringList reported{"Disconnected", "FTPEvent 2 Disconnected from server"};

    QVERIFY(!ftp->Disconnect());
    QCOMPARE(rec.events, reported);
    // After Disconnect there is no current folder, and asking for it reports the only error.
    QCOMPARE(ftp->GetCurrDirectory(), QString());
    QCOMPARE(rec.errors.size(), 1);
    QCOMPARE(rec.errors[0].first, int(clsFTP::RefusedError));

    // Once more with nothing left to close: the same answer.
    rec.events.clear();
    // A second call with nothing open still returns false and reports both events again.
    QVERIFY(!ftp->Disconnect());
    QCOMPARE(rec.events, reported);
}

// The row's name is the property's name, read through QObject::property, so it must match the
// declared name exactly, letters' case included.
void TestFtp::newSessionDefaults_data() {
    QTest::addColumn<QVariant>("expected"); // the row's name is the property's
    // fromValue, so the variant holds the enum type itself and compares with the property's value.
    QTest::newRow("TransferType") << QVariant::fromValue(clsFTP::tv_Binary);
    QTest::newRow("proxyBypassList") << QVariant(QString());
    // A new session points at port 21, the standard FTP control port.
    QTest::newRow("FTPPort") << QVariant(21);
    QTest::newRow("ProxyServer") << QVariant(QString());
    QTest::newRow("Passive") << QVariant(false);
    QTest::newRow("InitDir") << QVariant(QString());
    QTest::newRow("Host") << QVariant(QString());
    QTest::newRow("Password") << QVariant(QString());
    QTest::newRow("UserName") << QVariant(QString());
    QTest::newRow("ShowDialog") << QVariant(false);
    QTest::newRow("RequireTLS") << QVariant(false);
    QTest::newRow("CACertificates") << QVariant(QString());
}

// A default-constructed session, never connected.
void TestFtp::newSessionDefaults() {
    QFETCH(QVariant, expected);
    const clsFTP ftp;
    // currentDataTag is the row's name, used here as the property name.
    const QVariant value = ftp.property(QTest::currentDataTag());
    // An invalid variant means no property of that name exists.
    QVERIFY2(value.isValid(), "no such property");
    QCOMPARE(value, expected);
}

// Checks the shared server's counts: connectionsOpened only grows over the run, openConnections is
// the number open now.
void TestFtp::oneConnectionPerSessionClosedOnReconnectAndRelease() {
    // The server's reports come in through the event loop; let them all arrive.
    const auto settle = [] { QTest::qWait(300); };
    // Sessions of earlier tests may still be closing; wait until none are open, then let their
    // reports arrive.
    QTRY_COMPARE(m_server.openConnections(), 0);
    settle();
    // The baseline, since connectionsOpened already counts every earlier test's connections.
    const int before = m_server.connectionsOpened();
    // 600 bytes, checked again as the size of the uploaded copy.
    writeFile(remote("a.txt"), pattern(600));
    {
        auto ftp = connected();
        QVERIFY(ftp);
        // Many operations, one control connection.
        QVERIFY(ftp->GetDirectoryListing(QStringLiteral("*")));
        QVERIFY(ftp->GetFileProgress(local("a.txt"), QStringLiteral("a.txt")));
        QVERIFY(ftp->CreateDirectory(QStringLiteral("d")));
        QVERIFY(ftp->SetCurrDirectory(QStringLiteral("d")));
        QVERIFY(ftp->PutFileProgress(QStringLiteral("b.txt"), local("a.txt")));
        QCOMPARE(ftp->GetRemoteFileSize(QStringLiteral("b.txt")), 600);
        settle();
        // All six calls above went over a single new control connection.
        QCOMPARE(m_server.connectionsOpened() - before, 1);
        QCOMPARE(m_server.openConnections(), 1);

        // A second Connect replaces the connection instead of leaving it open.
        QVERIFY(ftp->Connect());
        settle();
        QCOMPARE(m_server.connectionsOpened() - before, 2);
        QCOMPARE(m_server.openConnections(), 1);
        // Its result is not checked; disconnectReturnsFalseAndReports covers it.
        ftp->Disconnect();
        QTRY_COMPARE(m_server.openConnections(), 0);
        // A Connect after Disconnect works again.
        QVERIFY(ftp->Connect());
        QTRY_COMPARE(m_server.openConnections(), 1);
    }
    // Releasing the session closes its connection.
    QTRY_COMPARE(m_server.openConnections(), 0);
}

// --- Transfers ---------------------------------------------------------------------------

void TestFtp::downloadReportsEveryBlock_data() {
    // One report per 255-byte block, with count as bytes so far. When the size is a whole number
    // of blocks, one more report with count equal to total follows: 255 gives (255,255) twice, 256
    // gives (255,256) then (256,256).
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Progress>("expected");
    QTest::newRow("255") << qint64(255) << Progress{{255, 255}, {255, 255}};
    QTest::newRow("256") << qint64(256) << Progress{{255, 256}, {256, 256}};
    // 510 is two whole blocks, so the last pair is repeated.
    QTest::newRow("510") << qint64(510) << Progress{{255, 510}, {510, 510}, {510, 510}};
    // 1000 = 3 blocks of 255 (765) plus 235 bytes, so four reports, the last with count 1000 and
    // no repeat.
    QTest::newRow("1000") << qint64(1000) << Progress{{255, 1000}, {510, 1000}, {765, 1000}, {1000, 1000}};
    // Larger than libcurl's pieces, which end anywhere inside a block.
    Progress big;
    // 300000 / 255 leaves 1176 whole blocks, up to count 299880; the remaining 120 bytes give the
    // closing (300000, 300000).
    for (qint64 count = 255; count <= 300000; count += 255)
        big.append({count, 300000});
    big.append({300000, 300000});
    QTest::newRow("300000") << qint64(300000) << big;
}

// Downloads each size and checks the reports, the content and the events.
void TestFtp::downloadReportsEveryBlock() {
    QFETCH(qint64, size);
    QFETCH(Progress, expected);
    writeFile(remote("file.bin"), pattern(size));
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    QVERIFY(ftp->GetFileProgress(local("file.bin"), QStringLiteral("file.bin")));
    QCOMPARE(rec.progress, expected);
    QCOMPARE(readFile(local("file.bin")), pattern(size));
    // The size is read before the transfer, then success is reported before the FTPEvent with
    // number 101.
    QCOMPARE(rec.events,
             QStringList({"FTPEvent 100 Got Remote File Size", "GetPutSuccess", "FTPEvent 101 File downloaded"}));
}

// An empty remote file is neither fetched nor reported as an error, and no local file is made.
void TestFtp::emptyRemoteFileIsNotFetched() {
    writeFile(remote("empty.txt"), QByteArray());
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    // The result is false even so.
    QVERIFY(!ftp->GetFileProgress(local("empty.txt"), QStringLiteral("empty.txt")));
    QVERIFY(rec.errors.isEmpty());
    QVERIFY(rec.progress.isEmpty());
    QVERIFY(!QFile::exists(local("empty.txt")));
}

// The local copy is 5000 bytes and the download 1000, so a file overwritten in place without
// truncation would keep a tail of x's.
void TestFtp::downloadTrimsNamesAndReplacesLongerFile() {
    writeFile(remote("short.txt"), pattern(1000));
    writeFile(local("short.txt"), QByteArray(5000, 'x'));
    // The replaced file keeps its mode, although the download is written to a private temporary file.
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    QVERIFY(QFile::setPermissions(local("short.txt"), mode));
    auto ftp = connected();
    QVERIFY(ftp);

    // The names are passed as variables because GetFileProgress trims them in place; the two
    // comparisons below read them back.
    QString localName = QStringLiteral("  ") + local("short.txt") + QStringLiteral("  ");
    QString remoteName = QStringLiteral(" short.txt ");
    QVERIFY(ftp->GetFileProgress(localName, remoteName));
    QCOMPARE(localName, local("short.txt"));
    QCOMPARE(remoteName, QStringLiteral("short.txt"));
    QCOMPARE(readFile(local("short.txt")), pattern(1000));
    // The User flags describe the user running the test, which depends on who that is, so they are
    // masked out before comparing.
    QCOMPARE(QFile::permissions(local("short.txt")) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), mode);
}

// The limit applies to the size the server gives before the transfer; 0 means none.
void TestFtp::downloadsPastTheLimitLeaveNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("fetched");
    // 999 is one byte less than the file's 1000, so the download is refused.
    QTest::newRow("announced larger") << "big.bin" << qint64(999) << false;
    // A size equal to the limit is allowed.
    QTest::newRow("exactly the limit") << "big.bin" << qint64(1000) << true;
    QTest::newRow("no limit") << "big.bin" << qint64(0) << true;
}

void TestFtp::downloadsPastTheLimitLeaveNothing() {
    QFETCH(QString, name);
    QFETCH(qint64, limit);
    QFETCH(bool, fetched);
    writeFile(remote(name), pattern(1000));
    // Shows that a refused download leaves the existing local file as it was.
    writeFile(local(name), "old copy");
    auto ftp = connected();
    QVERIFY(ftp);
    ftp->setMaxDownloadBytes(limit);
    Recorder rec(*ftp);
    // The result must match the fetched column.
    QCOMPARE(ftp->GetFileProgress(local(name), name), fetched);
    QCOMPARE(readFile(local(name)), fetched ? pattern(1000) : QByteArray("old copy"));
    // Hidden files count too, so no temporary file may be left next to the one expected.
    QCOMPARE(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    if (!fetched) {
        QCOMPARE(rec.errors.size(), 1);
        // The limit is checked by the session itself, so the number is RefusedError.
        QCOMPARE(rec.errors[0].first, clsFTP::RefusedError);
        // The text names the limit, here 999 bytes.
        QVERIFY2(rec.errors[0].second.contains(QStringLiteral("larger than %1 bytes").arg(limit)),
                 qPrintable(rec.errors[0].second));
        // The session goes on.
        ftp->setMaxDownloadBytes(0);
        // A new local name, so this download writes a new file.
        QVERIFY(ftp->GetFileProgress(local("again.bin"), name));
    }
}

// A server that accepts the connection and never says a word: the caller's deadline or its
// stop flag, set from another thread, ends the wait long before libcurl's own time-outs.
void TestFtp::deadlineAndStopFlagEndAWaitingCall_data() {
    // The wait is ended once by a deadline and once by the stop flag.
    QTest::addColumn<bool>("byFlag");
    QTest::newRow("deadline") << false;
    QTest::newRow("stop flag") << true;
}

// Connect must return false soon after the 300 ms set by either row.
void TestFtp::deadlineAndStopFlagEndAWaitingCall() {
    QFETCH(bool, byFlag);
    // The listener is never asked to accept, so no greeting is ever sent.
    QTcpServer silent; // never accepts on this thread: the kernel completes the handshake alone
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    auto ftp = session(silent.serverPort());
    // Shared between the session and the thread, so the flag stays alive while either holds it.
    auto stop = std::make_shared<std::atomic_bool>(false);
    std::thread stopper;
    if (byFlag) {
        ftp->setStopFlag(stop);
        // Sets the flag after 300 ms from another thread, while Connect is waiting.
        stopper = std::thread([stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop->store(true);
        });
    } else {
        // The deadline is 300 ms from now.
        ftp->setDeadline(QDeadlineTimer(300));
    }
    QElapsedTimer clock;
    clock.start();
    const bool connected = ftp->Connect();
    // Joined before any check: a QVERIFY that fails returns at once, and destroying a joinable
    // std::thread calls std::terminate.
    if (stopper.joinable())
        stopper.join();
    QVERIFY(!connected);
    // libcurl alone would wait a minute for the greeting.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    // And every later call fails at once.
    QVERIFY(!ftp->Connect());
}

void TestFtp::asciiTransferTypeReachesServer() {
    // In ASCII mode line ends arrive as this system writes them; a lone CR is one too.
    // The text shrinks by a byte on the way, which is no short transfer.
    writeFile(remote("text.txt"), "one\rtwo\r\n");
    auto ftp = connected();
    QVERIFY(ftp);
    // The type is set on a connected session, before the transfer it applies to.
    ftp->setTransferType(tv_TransferType::tv_ASCII);
    QVERIFY(ftp->GetFileProgress(local("text.txt"), QStringLiteral("text.txt")));
    QCOMPARE(readFile(local("text.txt")), QByteArray("one\ntwo\n"));
    // Back to binary on the same session: the next download has the bytes unchanged.
    ftp->setTransferType(tv_TransferType::tv_Binary);
    QVERIFY(ftp->GetFileProgress(local("text.txt"), QStringLiteral("text.txt")));
    QCOMPARE(readFile(local("text.txt")), QByteArray("one\rtwo\r\n"));
}

// Calls made from inside a progress handler, during a transfer, are refused and the transfer goes
// on.
void TestFtp::callsDuringATransferAreRefused() {
    // 5000 bytes gives many progress reports; only the first one tries the calls.
    writeFile(remote("big.bin"), pattern(5000));
    writeFile(remote("keep.txt"), "keep");
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    // A progress handler that tries to use the session it is called from.
    bool tried = false;
    // Connected after the Recorder, so it runs after the Recorder's own handler for each report.
    connect(ftp.get(), &clsFTP::TransferProgress, this, [&] {
        if (tried)
            return;
        tried = true;
        // The DeleteFile is refused, and keep.txt is still on the server below.
        QVERIFY(!ftp->DeleteFile(QStringLiteral("keep.txt")));
        // Disconnect is refused too, which gives the second error.
        ftp->Disconnect();
    });
    // The transfer finishes despite the calls made in the middle.
    QVERIFY(ftp->GetFileProgress(local("big.bin"), QStringLiteral("big.bin")));
    QVERIFY(tried);
    QCOMPARE(readFile(local("big.bin")), pattern(5000));
    QVERIFY(QFile::exists(remote("keep.txt")));
    // One RefusedError for the delete, one for the Disconnect.
    QCOMPARE(rec.errors.size(), 2);
    QCOMPARE(rec.errors[0].first, int(clsFTP::RefusedError));
    QCOMPARE(rec.errors[1].first, int(clsFTP::RefusedError));
    // Still connected afterwards.
    QCOMPARE(ftp->GetRemoteFileSize(QStringLiteral("keep.txt")), 4);
}

// Same rule as downloads, except that an empty file is sent and reported once as (0, 0).
void TestFtp::uploadReportsEveryBlock_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Progress>("expected");
    // An upload of zero bytes still succeeds.
    QTest::newRow("0") << qint64(0) << Progress{{0, 0}};
    QTest::newRow("255") << qint64(255) << Progress{{255, 255}, {255, 255}};
    QTest::newRow("256") << qint64(256) << Progress{{255, 256}, {256, 256}};
    QTest::newRow("510") << qint64(510) << Progress{{255, 510}, {510, 510}, {510, 510}};
    QTest::newRow("1000") << qint64(1000) << Progress{{255, 1000}, {510, 1000}, {765, 1000}, {1000, 1000}};
}

// Uploads each size over a longer file on the server and checks reports, content and events.
void TestFtp::uploadReportsEveryBlock() {
    QFETCH(qint64, size);
    QFETCH(Progress, expected);
    writeFile(local("up.bin"), pattern(size));
    // 3000 bytes, more than any row's size, so an append or a partial overwrite would show.
    writeFile(remote("up.bin"), QByteArray(3000, 'x')); // replaced, not appended to
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    QVERIFY(ftp->PutFileProgress(QStringLiteral("up.bin"), local("up.bin")));
    QCOMPARE(rec.progress, expected);
    QCOMPARE(readFile(remote("up.bin")), pattern(size));
    // An upload reads no size first, so there is no FTPEvent with number 100, unlike a download.
    QCOMPARE(rec.events, QStringList({"GetPutSuccess", "FTPEvent 102 File uploaded"}));
}

// Sizes from GetRemoteFileSize: the size when the server answers with one, -1 when it refuses, -2
// when its answer is no size.
void TestFtp::remoteFileSize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("expected");
    // The prefix the FTPError text must start with; empty rows must report no error.
    QTest::addColumn<QString>("error"); // how the server's reply begins; empty: no error

    QTest::newRow("existing") << "a.txt" << qint64(1234) << "";
    QTest::newRow("blanks in the name") << "with blank.txt" << qint64(77) << "";
    // Relative names within a subfolder work.
    QTest::newRow("in a subfolder") << "sub/b.bin" << qint64(300) << "";
    // An absolute name gives the same file as the relative one above.
    QTest::newRow("absolute") << "/sub/b.bin" << qint64(300) << "";
    // A refusal with code 550 gives -1.
    QTest::newRow("missing") << "nothing.txt" << qint64(-1) << "550 ";
    // A folder is refused like a missing file.
    QTest::newRow("a folder") << "sub" << qint64(-1) << "550 ";
    // The test server answers SIZE for these names with something that is no size.
    QTest::newRow("size below zero") << "minus.bin" << qint64(-2) << "The server's answer to SIZE is not a size";
    QTest::newRow("size in words") << "word.bin" << qint64(-2) << "The server's answer to SIZE is not a size";
    QTest::newRow("size past 64 bits") << "huge.bin" << qint64(-2) << "The server's answer to SIZE is not a size";
}

// Writes three files and asks for the row's size.
void TestFtp::remoteFileSize() {
    QFETCH(QString, name);
    QFETCH(qint64, expected);
    QFETCH(QString, error);
    // 1234 bytes, the size the first row expects.
    writeFile(remote("a.txt"), pattern(1234));
    writeFile(remote("with blank.txt"), pattern(77));
    writeFile(remote("sub/b.bin"), pattern(300));
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    QCOMPARE(ftp->GetRemoteFileSize(name), expected);
    if (error.isEmpty()) {
        // Success reports only the FTPEvent with number 100.
        QCOMPARE(rec.events, QStringList({"FTPEvent 100 Got Remote File Size"}));
    } else {
        QCOMPARE(rec.errors.size(), 1);
        // Both the server's refusals and unreadable answers carry number 0.
        QCOMPARE(rec.errors[0].first, 0);
        QVERIFY2(rec.errors[0].second.startsWith(error), qPrintable(rec.errors[0].second));
    }
}

// --- Folders and names -------------------------------------------------------------------

void TestFtp::foldersAndFilesAreManagedRelativeToCurrentFolder() {
    // "ten bytes!" is 10 bytes, the size read back after the rename.
    writeFile(local("a.txt"), "ten bytes!");
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    // Each step is checked on the disk as well as by its result.
    QVERIFY(ftp->CreateDirectory(QStringLiteral("docs")));
    QVERIFY(QFileInfo(remote("docs")).isDir());
    QVERIFY(ftp->SetCurrDirectory(QStringLiteral("docs")));
    // The current folder is given as an absolute path.
    QCOMPARE(ftp->GetCurrDirectory(), QStringLiteral("/docs"));
    QVERIFY(ftp->PutFileProgress(QStringLiteral("a.txt"), local("a.txt")));
    QCOMPARE(readFile(remote("docs/a.txt")), QByteArray("ten bytes!"));
    // Renamed within the current folder.
    QVERIFY(ftp->RenameFile(QStringLiteral("a.txt"), QStringLiteral("b.txt")));
    QVERIFY(!QFile::exists(remote("docs/a.txt")));
    // The renamed file keeps its 10 bytes.
    QCOMPARE(ftp->GetRemoteFileSize(QStringLiteral("b.txt")), 10);
    QVERIFY(ftp->DeleteFile(QStringLiteral("b.txt")));
    QVERIFY(!QFile::exists(remote("docs/b.txt")));
    // ".." goes back to the root.
    QVERIFY(ftp->SetCurrDirectory(QStringLiteral("..")));
    QCOMPARE(ftp->GetCurrDirectory(), QStringLiteral("/"));
    QVERIFY(ftp->RemoveDirectory(QStringLiteral("docs")));
    QVERIFY(!QFile::exists(remote("docs")));

    // One event per successful call; SetCurrDirectory reports 1002 alone and GetCurrDirectory
    // reports 1001.
    QCOMPARE(rec.events, QStringList({
                             "FTPEvent 1003 remote directory created",
                             "FTPEvent 1002 set current remote directory",
                             "FTPEvent 1001 Got current remote directory name",
                             "GetPutSuccess",
                             "FTPEvent 102 File uploaded",
                             "FTPEvent 104 renamed remote file",
                             "FTPEvent 100 Got Remote File Size",
                             "FTPEvent 103 remote file deleted",
                             "FTPEvent 1002 set current remote directory",
                             "FTPEvent 1001 Got current remote directory name",
                             "FTPEvent 1004 remote directory deleted",
                         }));
}

// Calls the server refuses for each row's reason; sub/keep.txt is written by each test.
void TestFtp::serverRefusalsCarryTheServersReply_data() {
    QTest::addColumn<Call>("call");
    QTest::newRow("remove a missing folder") << Call([](clsFTP& f) { return f.RemoveDirectory("nowhere"); });
    // sub holds keep.txt, so removing it is refused.
    QTest::newRow("remove a folder with files") << Call([](clsFTP& f) { return f.RemoveDirectory("sub"); });
    QTest::newRow("enter a missing folder") << Call([](clsFTP& f) { return f.SetCurrDirectory("nowhere"); });
    // sub already exists.
    QTest::newRow("create an existing folder") << Call([](clsFTP& f) { return f.CreateDirectory("sub"); });
    QTest::newRow("delete a missing file") << Call([](clsFTP& f) { return f.DeleteFile("nothing.txt"); });
    QTest::newRow("rename a missing file") << Call([](clsFTP& f) { return f.RenameFile("nothing.txt", "x.txt"); });
    // this is captured for local(); the rows run while the test object lives.
    QTest::newRow("download a missing file")
        << Call([this](clsFTP& f) { return f.GetFileProgress(local("nothing.txt"), "nothing.txt"); });
    // A listing filter inside a folder that does not exist.
    QTest::newRow("list a missing folder") << Call([](clsFTP& f) { return f.GetDirectoryListing("nowhere/*"); });
}

// Each refusal must be reported once, in the server's words, and change nothing.
void TestFtp::serverRefusalsCarryTheServersReply() {
    QFETCH(Call, call);
    writeFile(remote("sub/keep.txt"), "keep");
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    QVERIFY(!call(*ftp));
    QCOMPARE(rec.errors.size(), 1);
    // Number 0: the server's refusal, not one made by the session.
    QCOMPARE(rec.errors[0].first, 0);
    // A permanent refusal (5xx) in the server's own words.
    QVERIFY2(QRegularExpression(QStringLiteral("^5\\d\\d ")).match(rec.errors[0].second).hasMatch(),
             qPrintable(rec.errors[0].second));
    // A refused call reports no FTPEvent.
    QVERIFY(!rec.events.join(u' ').contains(QLatin1String("FTPEvent")));
    // The current folder is still the root, also after the failed change of folder.
    QCOMPARE(ftp->GetCurrDirectory(), QStringLiteral("/"));
    // Neither the file nor its folder was touched.
    QVERIFY(QFile::exists(remote("sub/keep.txt")));
}

// Same rows, checked for the connection instead of the report.
void TestFtp::serverRefusalsKeepTheConnection_data() {
    serverRefusalsCarryTheServersReply_data();
}

// A refused command must keep the control connection, so no new login follows.
void TestFtp::serverRefusalsKeepTheConnection() {
    QFETCH(Call, call);
    writeFile(remote("sub/keep.txt"), "keep");
    auto ftp = connected();
    QVERIFY(ftp);
    // Before the baseline, so the server has already reported this session's connection.
    uploadAndAwait(*ftp);
    // connectionsOpened is taken after the server reported this session's own login.
    const int opened = m_server.connectionsOpened();

    QVERIFY(!call(*ftp));
    // Only the command was refused: no second login.
    uploadAndAwait(*ftp);
    QCOMPARE(m_server.connectionsOpened(), opened);
}

// Once the server reports the upload, it has reported every connection opened before it.
void TestFtp::uploadAndAwait(clsFTP& ftp) {
    static int serial = 0;
    const QString name = QStringLiteral("mark-%1.txt").arg(++serial);
    writeFile(local(name), "mark");
    QVERIFY(ftp.PutFileProgress(name, local(name)));
    // Polls, turning the event loop, until the server's received list holds the name or the
    // default wait runs out.
    QTRY_VERIFY(m_server.received().contains(name));
}

// Each row passes a name with a line break; sent as it is, the text after it would reach the
// server as a command of its own, which the checks on keep.txt would show.
void TestFtp::namesWithLineBreaksAreRefused_data() {
    QTest::addColumn<Call>("call");
    // Carries a DELE for keep.txt behind a CR LF.
    const QString inject = QStringLiteral("x\r\nDELE /keep.txt");
    QTest::newRow("delete") << Call([=](clsFTP& f) { return f.DeleteFile(inject); });
    QTest::newRow("rename") << Call([=](clsFTP& f) { return f.RenameFile("other.txt", inject); });
    QTest::newRow("create folder") << Call([=](clsFTP& f) { return f.CreateDirectory(inject); });
    QTest::newRow("remove folder") << Call([=](clsFTP& f) { return f.RemoveDirectory(inject); });
    QTest::newRow("change folder") << Call([=](clsFTP& f) { return f.SetCurrDirectory(inject); });
    QTest::newRow("list") << Call([=](clsFTP& f) { return f.GetDirectoryListing(inject); });
    // A lone LF, and the result is turned into a bool: any size below 0 counts as refused.
    QTest::newRow("size") << Call([=](clsFTP& f) { return f.GetRemoteFileSize("keep.txt\nDELE /keep.txt") >= 0; });
    // The line break is in the local name, which also makes the call refuse.
    QTest::newRow("download") << Call([=](clsFTP& f) { return f.GetFileProgress("a\nb", "keep.txt"); });
    // local.txt does not exist, yet the call must report RefusedError rather than throw as
    // localFailuresThrow does, so the name is checked first.
    QTest::newRow("upload") << Call([=](clsFTP& f) { return f.PutFileProgress(inject, "local.txt"); });
}

// Every row must fail with one RefusedError and leave both remote files in place.
void TestFtp::namesWithLineBreaksAreRefused() {
    QFETCH(Call, call);
    writeFile(remote("keep.txt"), "keep");
    writeFile(remote("other.txt"), "other");
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    QVERIFY(!call(*ftp));
    // The one event is the FTPError itself.
    QCOMPARE(rec.events.size(), 1);
    QCOMPARE(rec.errors.size(), 1);
    QCOMPARE(rec.errors[0].first, int(clsFTP::RefusedError));
    // keep.txt surviving shows the DELE after the line break never reached the server.
    QVERIFY(QFile::exists(remote("keep.txt")));
    QVERIFY(QFile::exists(remote("other.txt")));
}

// Local file problems are thrown as FerrolinkError instead of being reported with FTPError.
void TestFtp::localFailuresThrow() {
    writeFile(remote("a.txt"), pattern(10));
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    // The local folder does not exist, so the download cannot write its file.
    QCOMPARE(thrownNumber([&] { ftp->GetFileProgress(local("no/such/folder/a.txt"), QStringLiteral("a.txt")); }),
             int(FerrolinkError::PathFileAccessError));
    // The local file to upload is missing.
    QCOMPARE(thrownNumber([&] { ftp->PutFileProgress(QStringLiteral("up.txt"), local("missing.txt")); }),
             int(FerrolinkError::FileNotFound));
    // A missing local file leaves nothing behind on the server.
    QVERIFY(!QFile::exists(remote("up.txt")));
    // Neither failure emitted FTPError.
    QVERIFY(rec.errors.isEmpty());
    // The session is still connected and usable.
    QCOMPARE(ftp->GetRemoteFileSize(QStringLiteral("a.txt")), 10);
}

// --- Listings ----------------------------------------------------------------------------

void TestFtp::addListingColumns() {
    QTest::addColumn<bool>("mlsd");
}

// Rows for every filter, each once over MLSD and once over LIST.
void TestFtp::listingKeepsMatchingEntries_data() {
    addListingColumns();
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    for (bool mlsd : {true, false}) {
        const char* kind = mlsd ? "MLSD" : "LIST";
        // The order the test server lists the root in; names are compared in order.
        const QStringList all{"a.txt", "b.txt", "c.bin", "sub"};
        QTest::addRow("%s: *.txt", kind) << mlsd << "*.txt" << QStringList{"a.txt", "b.txt"};
        // An empty filter keeps every entry.
        QTest::addRow("%s: empty", kind) << mlsd << "" << all;
        // *.* also keeps sub, which has no dot.
        QTest::addRow("%s: *.*", kind) << mlsd << "*.*" << all;
        // ? matches a single character.
        QTest::addRow("%s: ?.bin", kind) << mlsd << "?.bin" << QStringList{"c.bin"};
        QTest::addRow("%s: one name", kind) << mlsd << "b.txt" << QStringList{"b.txt"};
        QTest::addRow("%s: subfolder", kind) << mlsd << "sub/*" << QStringList{"inner.txt"};
        // A folder named with a slash before and after gives its contents.
        QTest::addRow("%s: subfolder by slash", kind) << mlsd << "/sub/" << QStringList{"inner.txt"};
    }
}

// Writes four files, one in sub, lists the row's filter and checks each entry.
void TestFtp::listingKeepsMatchingEntries() {
    QFETCH(bool, mlsd);
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    // Sizes by name, also used below for the expected FileSize of each entry.
    const QHash<QString, qint64> sizes{{"a.txt", 10}, {"b.txt", 20}, {"c.bin", 30}, {"inner.txt", 40}};
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        writeFile(remote(it.key() == u"inner.txt" ? "sub/inner.txt" : it.key()), pattern(it.value()));
    // MLSD rows use the server's main port, LIST rows its legacyPort.
    auto ftp = connected(mlsd ? m_server.port() : m_server.legacyPort());
    QVERIFY(ftp);
    Recorder rec(*ftp);

    QVERIFY(ftp->GetDirectoryListing(filter));
    // A listing reports only the FTPEvent with number 1000.
    QCOMPARE(rec.events, QStringList({"FTPEvent 1000 File Listing Completed"}));
    // Directory() returns the listing's entries as a list.
    const clsDirectoryList list = ftp->Directory();
    QCOMPARE(list.Count(), names.size());
    QStringList got;
    for (const clsDirectoryItem& item : list) {
        got << item.Filename;
        if (item.Filename == u"sub") {
            // A folder is marked as such and not as a normal file.
            QVERIFY(item.Directory && !item.Normal);
        } else {
            // Every file is either normal or read-only, never both nor neither.
            QVERIFY(!item.Directory && item.Normal != item.ReadOnly);
            // This server lists its files as owned by whoever runs it, not by the account, so
            // LIST gives them the bits for others (r--); readOnlyAgreesBetweenMlsdAndList has the rest.
            QCOMPARE(item.ReadOnly, !mlsd);
            QCOMPARE(item.FileSize, sizes.value(item.Filename));
        }
    }
    // Names compared in order, so the listing keeps the order the server sent.
    QCOMPARE(got, names);
}

void TestFtp::listingWithoutMatchFails_data() {
    addListingColumns();
    QTest::newRow("MLSD") << true;
    QTest::newRow("LIST") << false;
}

// A filter that matches nothing fails and empties the listing.
void TestFtp::listingWithoutMatchFails() {
    QFETCH(bool, mlsd);
    writeFile(remote("a.txt"), "a");
    auto ftp = connected(mlsd ? m_server.port() : m_server.legacyPort());
    QVERIFY(ftp);
    // The first listing fills Directory with one entry, so the empty result below shows it is
    // cleared, not kept.
    QVERIFY(ftp->GetDirectoryListing(QStringLiteral("*")));
    QCOMPARE(ftp->Directory().Count(), 1);
    Recorder rec(*ftp);

    // *.none matches nothing in this folder.
    QVERIFY(!ftp->GetDirectoryListing(QStringLiteral("*.none")));
    QCOMPARE(ftp->Directory().Count(), 0);
    QCOMPARE(rec.errors.size(), 1);
    // The error text is the session's own, naming the filter.
    QCOMPARE(rec.errors[0].second, QStringLiteral("No files match *.none"));
    // The server's last word: its listing went fine, it just held nothing that matched.
    QVERIFY2(ftp->LastServerReply().startsWith(QLatin1String("226")), qPrintable(ftp->LastServerReply()));
}

void TestFtp::listingTimesAreLocal_data() {
    listingWithoutMatchFails_data();
}

// Sets a file's time, lists it, and checks the time is read in local time.
void TestFtp::listingTimesAreLocal() {
    QFETCH(bool, mlsd);
    // Two days back, whole minutes: within the six months a LIST line shows with its time.
    const QDateTime written =
        QDateTime::fromSecsSinceEpoch((QDateTime::currentSecsSinceEpoch() - 2 * 86400) / 60 * 60, Qt::UTC);
    writeFile(remote("t.txt"), "t");
    {
        // The file is closed at the end of this block, before the server lists it.
        QFile f(remote("t.txt"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    auto ftp = connected(mlsd ? m_server.port() : m_server.legacyPort());
    QVERIFY(ftp);

    QVERIFY(ftp->GetDirectoryListing(QStringLiteral("t.txt")));
    // Item numbers start at 1.
    const clsDirectoryItem item = ftp->Directory().Item(1);
    // This test runs three hours east of UTC, so a time left in UTC reads differently.
    const QString expected = written.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A time left in UTC would also fail this check on its spec.
    QCOMPARE(item.LastWriteTime.timeSpec(), Qt::LocalTime);
    QCOMPARE(item.LastWriteTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), expected);
    // The listing gives one time, which the other two times repeat.
    QCOMPARE(item.LastAccessTime, item.LastWriteTime);
    QCOMPARE(item.CreationTime, item.LastWriteTime);
}

void TestFtp::listingKeepsFirstOfDuplicateNames_data() {
    listingWithoutMatchFails_data();
}

// A name listed twice gives one entry, the first.
void TestFtp::listingKeepsFirstOfDuplicateNames() {
    QFETCH(bool, mlsd);
    // The test server lists the first entry of a folder named "dups" twice.
    writeFile(remote("dups/one.txt"), "111");
    writeFile(remote("dups/two.txt"), "22222");
    auto ftp = connected(mlsd ? m_server.port() : m_server.legacyPort());
    QVERIFY(ftp);

    QVERIFY(ftp->GetDirectoryListing(QStringLiteral("dups/*")));
    const clsDirectoryList list = ftp->Directory();
    // Two entries, though the server listed three lines.
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Item(1).Filename, QStringLiteral("one.txt"));
    QCOMPARE(list.Item(2).Filename, QStringLiteral("two.txt"));
    // Items can be looked up by name.
    QCOMPARE(list.Item(QStringLiteral("two.txt")).FileSize, 5);
    // A QVariant holding a string looks up by name.
    QCOMPARE(list.Item(QVariant(QStringLiteral("one.txt"))).FileSize, 3);
    // A QVariant holding a number looks up by position.
    QCOMPARE(list.Item(QVariant(2)).Filename, QStringLiteral("two.txt"));

    // Anything not there reads as the parent folder, never as an error.
    for (const clsDirectoryItem& none :
         {list.Item(0), list.Item(3), list.Item(QStringLiteral("nope.txt")), list.Item(QVariant())}) {
        QCOMPARE(none.Filename, QStringLiteral(".."));
        // The fallback entry is a system folder, not a normal file.
        QVERIFY(none.Directory && none.System && !none.Normal);
        QCOMPARE(none.FileSize, 0);
    }
}

// --- Broken and cancelled transfers ------------------------------------------------------

void TestFtp::droppedDownloadKeepsEarlierFileAndSessionGoesOn() {
    // The test server hangs up halfway through sending drop.bin.
    writeFile(remote("drop.bin"), pattern(100000));
    writeFile(remote("a.txt"), pattern(10));
    // An existing local copy that the failed download must not replace.
    writeFile(local("drop.bin"), "old copy");
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    // The server hangs up, so the download fails.
    QVERIFY(!ftp->GetFileProgress(local("drop.bin"), QStringLiteral("drop.bin")));
    QCOMPARE(rec.errors.size(), 1);
    // Number 0 and a text that is not empty.
    QCOMPARE(rec.errors[0].first, 0);
    QVERIFY(!rec.errors[0].second.isEmpty());
    // No success report for a failed download.
    QVERIFY(!rec.events.contains(QStringLiteral("GetPutSuccess")));
    // The old local file is kept, and no partial or hidden file is left next to it.
    QCOMPARE(readFile(local("drop.bin")), QByteArray("old copy"));
    QCOMPARE(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"drop.bin"});

    // The session logs in again by itself.
    QCOMPARE(ftp->GetRemoteFileSize(QStringLiteral("a.txt")), 10);
    QVERIFY(ftp->GetFileProgress(local("a.txt"), QStringLiteral("a.txt")));
}

// Uploads the server hangs up on, for sizes that do and do not end on a whole block.
void TestFtp::droppedUploadReportsCancelled_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    // The test server hangs up after 10,000 bytes of an upload to drop.bin, at the first
    // byte of one to drop0.bin. Sizes in whole blocks end on a block the size of the file.
    QTest::newRow("after 10,000 bytes") << "drop.bin" << qint64(100000);
    // 255 * 400 = 102000 bytes, so the last block's report would carry count 102000, equal to the
    // size.
    QTest::newRow("after 10,000 bytes, whole blocks") << "drop.bin" << qint64(255 * 400);
    QTest::newRow("at once") << "drop0.bin" << qint64(1000);
    // 510 is two whole blocks.
    QTest::newRow("at once, whole blocks") << "drop0.bin" << qint64(510);
}

// A dropped upload fails with one error and ends with Cancelled.
void TestFtp::droppedUploadReportsCancelled() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    writeFile(local(name), pattern(size));
    auto ftp = connected();
    QVERIFY(ftp);
    Recorder rec(*ftp);

    QVERIFY(!ftp->PutFileProgress(name, local(name)));
    QCOMPARE(rec.errors.size(), 1);
    QVERIFY(!rec.errors[0].second.isEmpty());
    // Cancelled is the last signal.
    QCOMPARE(rec.events.last(), QStringLiteral("Cancelled"));
    QVERIFY(!rec.events.contains(QStringLiteral("GetPutSuccess")));
    // The server never confirmed the end, so no report may claim it.
    for (const auto& [count, total] : std::as_const(rec.progress)) {
        QCOMPARE(total, size);
        QVERIFY2(count < size, qPrintable(QString::number(count)));
    }
    // The server stored less than the whole file.
    QVERIFY(QFileInfo(remote(name)).size() < size);
}

// Cancel pressed in the wait window, once while downloading and once while uploading.
void TestFtp::cancelInWaitWindowStopsTransfer_data() {
    QTest::addColumn<bool>("upload");
    QTest::newRow("download") << false;
    QTest::newRow("upload") << true;
}

void TestFtp::cancelInWaitWindowStopsTransfer() {
    QFETCH(bool, upload);
    // 100000 bytes, far more than the single block that goes through before Cancel.
    const qint64 size = 100000;
    if (upload) {
        writeFile(local("big.bin"), pattern(size));
    } else {
        writeFile(remote("big.bin"), pattern(size));
        // The download must leave this copy unchanged.
        writeFile(local("big.bin"), "old copy");
    }
    auto ftp = connected();
    QVERIFY(ftp);
    // Shows the wait window during transfers.
    ftp->setShowDialog(true);
    Recorder rec(*ftp);

    // The user presses Cancel as soon as the first block has gone through.
    QString heading;
    bool pressed = false;
    // On the first progress report, finds the visible wait window, reads its heading and clicks
    // its Cancel button; pressed keeps later reports from doing it again.
    connect(ftp.get(), &clsFTP::TransferProgress, this, [&] {
        if (pressed)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"frmWait" && w->isVisible()) {
                heading = w->findChild<QLabel*>(QStringLiteral("lblHeading"))->text();
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
                pressed = true;
            }
        }
    });

    // The local and remote names swap places between the two calls.
    const bool result = upload ? ftp->PutFileProgress(QStringLiteral("big.bin"), local("big.bin"))
                               : ftp->GetFileProgress(local("big.bin"), QStringLiteral("big.bin"));
    QVERIFY(pressed);
    // A cancelled transfer still returns true, with no error, no Cancelled signal and no success
    // report.
    QVERIFY(result);
    // The heading names the direction and the remote file.
    QCOMPARE(heading, upload ? QStringLiteral("Uploading - big.bin") : QStringLiteral("Retreiving - big.bin"));
    // Exactly one report: the one during which Cancel was pressed.
    QCOMPARE(rec.progress, Progress({{255, size}}));
    QVERIFY(!rec.events.contains(QStringLiteral("GetPutSuccess")));
    QVERIFY(!rec.events.contains(QStringLiteral("Cancelled")));
    QVERIFY(rec.errors.isEmpty());
    if (upload) {
        // Whole blocks only, and not all of them.
        const qint64 stored = QFileInfo(remote("big.bin")).size();
        // The server kept whole 255-byte blocks, fewer than the whole file.
        QVERIFY2(stored < size && stored % 255 == 0, qPrintable(QString::number(stored)));
    } else {
        // The cancelled download left the old copy and no partial file.
        QCOMPARE(readFile(local("big.bin")), QByteArray("old copy"));
        QCOMPARE(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});
    }
    // Counts every window named frmWait, hidden ones included.
    const auto waitWindowsLeft = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.cbegin(), windows.cend(),
                             [](QWidget* w) { return w->objectName() == u"frmWait"; });
    };
    // Keeps the event loop turning until no wait window is left, so a window removed through the
    // loop counts as gone.
    QTRY_COMPARE(waitWindowsLeft(), 0);
}

// --- TLS ---------------------------------------------------------------------------------

void TestFtp::tlsIsRequiredAndChecked_data() {
    QTest::addColumn<bool>("tlsServer");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("failure"); // part of the FTPError text; empty: connects

    QTest::newRow("trusted certificate") << true << true << "";
    // With no CA set, the server's self-signed certificate is unknown.
    QTest::newRow("unknown certificate") << true << false << "certificate";
    // The plain server does not understand AUTH, and its reply is part of the text.
    QTest::newRow("server without TLS") << false << false
                                        << "The server does not offer TLS: 500 Command \"AUTH\" not understood";
}

void TestFtp::makeCertificate() {
    // Made once per run; later calls reuse the files.
    if (QFileInfo::exists(certificate()))
        return;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", privateKey(), "-out",
                   certificate()});
    // A failure here returns only from this helper, so callers check QTest::currentTestFailed.
    QVERIFY(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
}

// Makes the certificate if needed, then starts a second FtpTestServer on the same root with TLS.
void TestFtp::startTlsServer() {
    if (!m_tlsServer) {
        makeCertificate();
        // makeCertificate's failure did not return from here, so it is checked.
        if (QTest::currentTestFailed())
            return;
        // The key followed by the certificate, in one file, for the server.
        const QString both = m_certDir.filePath(QStringLiteral("server.pem"));
        writeFile(both, readFile(privateKey()) + readFile(certificate()));
        m_tlsServer = std::make_unique<FtpTestServer>();
        // Serves m_root, like the plain server.
        QVERIFY(m_tlsServer->start(m_root.path(), both));
    }
}

// Connects with TLS required and, when it connects, downloads a file over it.
void TestFtp::tlsIsRequiredAndChecked() {
    QFETCH(bool, tlsServer);
    QFETCH(bool, trusted);
    QFETCH(QString, failure);
    // The path is fixed by m_certDir, so it can be taken before the file exists.
    const QString cert = certificate();
    startTlsServer();
    // startTlsServer's failures only return from it, so the test stops here.
    if (QTest::currentTestFailed())
        return;
    writeFile(remote("secret.txt"), pattern(700));

    // The last row asks the plain server for TLS.
    auto ftp = session(tlsServer ? m_tlsServer->port() : m_server.port());
    ftp->setRequireTLS(true);
    // The untrusted row leaves the CA list empty.
    if (trusted)
        ftp->setCACertificates(cert);
    Recorder rec(*ftp);

    if (failure.isEmpty()) {
        QVERIFY(ftp->Connect());
        QVERIFY(ftp->GetFileProgress(local("secret.txt"), QStringLiteral("secret.txt")));
        QCOMPARE(readFile(local("secret.txt")), pattern(700));
        QVERIFY(rec.errors.isEmpty());
    } else {
        QVERIFY(!ftp->Connect());
        QCOMPARE(rec.errors.size(), 1);
        // The text must contain the row's failure.
        QVERIFY2(rec.errors[0].second.contains(failure), qPrintable(rec.errors[0].second));
    }
}

void TestFtp::tlsTransfersGoBothWaysWhicheverMode_data() {
    QTest::addColumn<bool>("passive");
    QTest::newRow("passive") << true;
    QTest::newRow("active asked for") << false;
}

// One download and two uploads over TLS, whatever mode the session was set to.
void TestFtp::tlsTransfersGoBothWaysWhicheverMode() {
    QFETCH(bool, passive);
    startTlsServer();
    if (QTest::currentTestFailed())
        return;
    // 70000 bytes, many blocks on each data connection.
    writeFile(remote("down.bin"), pattern(70000));
    writeFile(local("up.bin"), pattern(70000));
    // This server refuses data connections that do not resume the control connection's session.
    auto ftp = session(m_tlsServer->port(), passive);
    ftp->setRequireTLS(true);
    ftp->setCACertificates(certificate());
    Recorder rec(*ftp);
    QElapsedTimer clock;
    clock.start();

    QVERIFY(ftp->Connect());
    QVERIFY(ftp->GetFileProgress(local("down.bin"), QStringLiteral("down.bin")));
    QVERIFY(ftp->PutFileProgress(QStringLiteral("up.bin"), local("up.bin")));
    // A second upload opens another data connection, which must resume the session as well.
    QVERIFY(ftp->PutFileProgress(QStringLiteral("up2.bin"), local("up.bin")));
    QCOMPARE(readFile(local("down.bin")), pattern(70000));
    QCOMPARE(readFile(remote("up.bin")), pattern(70000));
    QCOMPARE(readFile(remote("up2.bin")), pattern(70000));
    // On failure the whole event log is printed.
    QVERIFY2(rec.errors.isEmpty(), qPrintable(rec.events.join(u'\n')));
    // Far below any time-out a stuck data connection would wait for.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

// --- Another server ----------------------------------------------------------------------

void TestFtp::roundTripsWithVsftpd_data() {
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("passive");
    QTest::newRow("passive") << false << true;
    QTest::newRow("active") << false << false;
    QTest::newRow("TLS") << true << true;
}

// Runs only where vsftpd is installed; the TLS row also needs the certificate.
void TestFtp::roundTripsWithVsftpd() {
    QFETCH(bool, tls);
    QFETCH(bool, passive);
    if (VsftpdTestServer::program().isEmpty())
        QSKIP("vsftpd is not installed (scripts/install-deps installs it)");
    if (tls) {
        makeCertificate();
        if (QTest::currentTestFailed())
            return;
    }
    // Its own root, so m_root is untouched; server is declared after it and is destroyed first,
    // stopping vsftpd before the folder goes.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    VsftpdTestServer server;
    // With TLS, it refuses logins and data connections in the clear, and data connections
    // that do not resume the control connection's session.
    QVERIFY2(tls ? server.start(root.path(), certificate(), privateKey()) : server.start(root.path()),
             qPrintable(server.output()));
    const QByteArray content = pattern(70000);
    writeFile(QDir(root.path()).filePath(QStringLiteral("down.bin")), content);

    auto ftp = session(server.port(), passive);
    // vsftpd's own credentials replace those session() set.
    ftp->setUserName(VsftpdTestServer::user());
    ftp->setPassword(VsftpdTestServer::password());
    if (tls) {
        ftp->setRequireTLS(true);
        ftp->setCACertificates(certificate());
    }
    Recorder rec(*ftp);
    // On failure the events are printed.
    QVERIFY2(ftp->Connect(), qPrintable(rec.events.join(u'\n')));
    QVERIFY(ftp->GetFileProgress(local("down.bin"), QStringLiteral("down.bin")));
    QCOMPARE(readFile(local("down.bin")), content);
    // Two uploads: the second data connection must resume the session as well.
    QVERIFY(ftp->PutFileProgress(QStringLiteral("up.bin"), local("down.bin")));
    QVERIFY(ftp->PutFileProgress(QStringLiteral("up2.bin"), local("down.bin")));
    QCOMPARE(readFile(QDir(root.path()).filePath(QStringLiteral("up.bin"))), content);
    QCOMPARE(readFile(QDir(root.path()).filePath(QStringLiteral("up2.bin"))), content);
    QVERIFY2(rec.errors.isEmpty(), qPrintable(rec.events.join(u'\n')));
}

// --- proftpd -----------------------------------------------------------------------------

// Starts proftpd on root (with TLS when asked); false with the test failed (or skipped) when it did not start.
bool TestFtp::startProftpd(ProftpdTestServer& server, const QString& root, ProftpdTestServer::Options options,
                           bool tls) {
    // Without root, proftpd can neither confine the account to its folder nor switch to it.
    if (::getuid() != 0) {
        // qSkip marks the test skipped but returns only from this helper, hence the false.
        QTest::qSkip("proftpd runs only when the tests run as root (as CI does)", __FILE__, __LINE__);
        return false;
    }
    QString why;
    // program fills why when proftpd cannot be found or used.
    if (ProftpdTestServer::program(&why).isEmpty()) {
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return false;
    }
    if (tls) {
        makeCertificate();
        if (QTest::currentTestFailed())
            return false;
        // options is a copy, so the caller's options stay as they were.
        options.certificate = certificate();
        options.key = privateKey();
    }
    if (!server.start(root, options)) {
        // proftpd's own output is added to the failure.
        QTest::qFail(qPrintable(QStringLiteral("proftpd did not start: ") + server.output()), __FILE__, __LINE__);
        return false;
    }
    return true;
}

// A session for the account of a running proftpd, not yet connected.
std::unique_ptr<clsFTP> TestFtp::proftpdClient(const ProftpdTestServer& server, bool tls) const {
    // Always passive.
    auto ftp = session(server.port(), true);
    ftp->setUserName(ProftpdTestServer::user());
    ftp->setPassword(ProftpdTestServer::password());
    if (tls) {
        ftp->setRequireTLS(true);
        ftp->setCACertificates(certificate());
    }
    return ftp;
}

// Both of the above; null (with the test failed or skipped) when the server did not start.
std::unique_ptr<clsFTP> TestFtp::proftpdSession(ProftpdTestServer& server, const QString& root,
                                                ProftpdTestServer::Options options, bool tls) {
    // Null when startProftpd failed or skipped, which has already marked the test.
    if (!startProftpd(server, root, options, tls))
        return nullptr;
    return proftpdClient(server, tls);
}

// Calls proftpd refuses with 550, each with and without TLS.
void TestFtp::refusedTransfersLeaveSessionInStep_data() {
    QTest::addColumn<bool>("tls");
    QTest::addColumn<Call>("call");
    // The account may see the size of unreadable.bin but not read it, nor write into "closed".
    const Call download = [this](clsFTP& f) { return f.GetFileProgress(local("unreadable.bin"), "unreadable.bin"); };
    // The test gives the closed folder no write bits.
    const Call upload = [this](clsFTP& f) { return f.PutFileProgress("closed/up.bin", local("up.bin")); };
    // The file to rename does not exist.
    const Call rename = [](clsFTP& f) { return f.RenameFile("missing.bin", "other.bin"); };
    for (const bool tls : {false, true}) {
        const char* kind = tls ? "TLS " : "";
        QTest::addRow("%sdownload", kind) << tls << download;
        QTest::addRow("%supload", kind) << tls << upload;
        QTest::addRow("%srename", kind) << tls << rename;
    }
}

// Each refused call must leave the session in step, so the next commands read their own replies.
void TestFtp::refusedTransfersLeaveSessionInStep() {
    QFETCH(bool, tls);
    QFETCH(Call, call);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    writeFile(dir.filePath(QStringLiteral("ok.bin")), pattern(3000));
    writeFile(dir.filePath(QStringLiteral("unreadable.bin")), pattern(3000));
    // No permission bits at all on the file.
    QFile::setPermissions(dir.filePath(QStringLiteral("unreadable.bin")), QFile::Permissions());
    QVERIFY(dir.mkdir(QStringLiteral("closed")));
    // Read and enter for owner and others, no write for anyone.
    QFile::setPermissions(dir.filePath(QStringLiteral("closed")),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    writeFile(local("up.bin"), pattern(3000));
    ProftpdTestServer server;
    // Default options.
    auto ftp = proftpdSession(server, root.path(), {}, tls);
    if (!ftp)
        return;
    Recorder rec(*ftp);
    QVERIFY2(ftp->Connect(), qPrintable(rec.events.join(u'\n')));

    // Two rounds, so the state after the first recovery is tested too.
    for (int round = 0; round < 2; ++round) {
        rec.errors.clear();
        // Errors are cleared at the start of each round, so only this round's count.
        QVERIFY(!call(*ftp));
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors[0].second.startsWith(QLatin1String("550 ")), qPrintable(rec.errors[0].second));
        // The last reply is the refusal itself.
        QVERIFY2(ftp->LastServerReply().startsWith(QLatin1String("550 ")), qPrintable(ftp->LastServerReply()));
        // The reply to each later command is that command's own.
        QCOMPARE(ftp->GetRemoteFileSize(QStringLiteral("ok.bin")), 3000);
        QVERIFY(ftp->GetFileProgress(local("ok.bin"), QStringLiteral("ok.bin")));
        QCOMPARE(readFile(local("ok.bin")), pattern(3000));
        // Still the single error from the refused call.
        QCOMPARE(rec.errors.size(), 1);
    }
}

void TestFtp::callAfterIdleTimeOutLogsInAgain_data() {
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain") << false;
    QTest::newRow("TLS") << true;
}

// Four sessions sit idle past proftpd's time-out, then each runs one call that must log in again
// and succeed.
void TestFtp::callAfterIdleTimeOutLogsInAgain() {
    QFETCH(bool, tls);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    // Two bytes each, the size the size call checks.
    for (const char* name : {"size.txt", "down.txt", "old.txt", "one.lst"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "ab");
    // One session per call, all timed out together: a single wait for the lot.
    const QList<QPair<const char*, Call>> calls{
        {"size", [](clsFTP& f) { return f.GetRemoteFileSize("size.txt") == 2; }},
        {"download",
         [this](clsFTP& f) {
             return f.GetFileProgress(local("down.txt"), "down.txt") && readFile(local("down.txt")) == "ab";
         }},
        // Nothing may come between RNFR and RNTO, also on a connection opened for the rename.
        {"rename",
         [&dir](clsFTP& f) { return f.RenameFile("old.txt", "new.txt") && QFile::exists(dir.filePath("new.txt")); }},
        {"listing", [](clsFTP& f) { return f.GetDirectoryListing("*.lst") && f.Directory().Count() == 1; }},
    };
    ProftpdTestServer::Options options;
    // Long enough that a busy machine logs in again well within it.
    options.idleSeconds = 2;
    ProftpdTestServer server;
    if (!startProftpd(server, root.path(), options, tls))
        return;
    // Parallel vectors; Recorders are held through unique_ptr so their addresses, captured by
    // their lambdas, stay fixed when the vector grows.
    std::vector<std::unique_ptr<clsFTP>> sessions;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        sessions.push_back(proftpdClient(server, tls));
        recorders.push_back(std::make_unique<Recorder>(*sessions.back()));
        // All sessions connect before the one shared wait.
        QVERIFY2(sessions.back()->Connect(), qPrintable(recorders.back()->events.join(u'\n')));
    }
    // Past the server's idle time-out, after which it says "421" and hangs up.
    QTest::qWait(3000);

    for (qsizetype i = 0; i < calls.size(); ++i) {
        clsFTP& ftp = *sessions[size_t(i)];
        const Recorder& rec = *recorders[size_t(i)];
        // After the server hung up, the call must succeed without any FTPError.
        QVERIFY2(calls[i].second(ftp), calls[i].first);
        QVERIFY2(rec.errors.isEmpty(), qPrintable(rec.events.join(u'\n')));
        // And the session goes on.
        QVERIFY2(ftp.GetDirectoryListing(QStringLiteral("*")), calls[i].first);
        QVERIFY(rec.errors.isEmpty());
    }
}

void TestFtp::uploadOverServerLimitReportsServersReply_data() {
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain") << false;
    QTest::newRow("TLS") << true;
}

// Uploads past proftpd's store limit must fail with the server's 552 and leave the session usable.
void TestFtp::uploadOverServerLimitReportsServersReply() {
    QFETCH(bool, tls);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    writeFile(QDir(root.path()).filePath(QStringLiteral("a.txt")), "ab");
    // 4 MiB is 4194304 bytes, 64 times the 65536-byte limit.
    writeFile(local("big.bin"), pattern(4 * 1024 * 1024));
    ProftpdTestServer::Options options;
    options.maxStoreBytes = 64 * 1024;
    ProftpdTestServer server;
    auto ftp = proftpdSession(server, root.path(), options, tls);
    if (!ftp)
        return;
    Recorder rec(*ftp);
    QVERIFY2(ftp->Connect(), qPrintable(rec.events.join(u'\n')));

    // Three rounds, each refused in the same way.
    for (int round = 0; round < 3; ++round) {
        rec.errors.clear();
        QVERIFY(!ftp->PutFileProgress(QStringLiteral("big.bin"), local("big.bin")));
        QCOMPARE(rec.errors.size(), 1);
        // The error text is the server's reply, starting with 552.
        QVERIFY2(rec.errors[0].second.startsWith(QLatin1String("552 ")), qPrintable(rec.errors[0].second));
        // The next command reads its own reply, the two-byte size.
        QCOMPARE(ftp->GetRemoteFileSize(QStringLiteral("a.txt")), 2);
        QCOMPARE(rec.errors.size(), 1);
    }
}

// TLS versions proftpd allows; the session must find one it shares or fail with a clear message.
void TestFtp::tlsVersionIsChosenForTheServer_data() {
    QTest::addColumn<QString>("protocols");
    QTest::addColumn<QString>("failure"); // the FTPError text; empty: transfers work
    QTest::newRow("1.2 and 1.3") << "TLSv1.2 TLSv1.3"
                                 << "";
    QTest::newRow("1.3 only") << "TLSv1.3"
                              << "";
    QTest::newRow("1.2 only") << "TLSv1.2"
                              << "";
    // Only TLS 1.1 on the server gives this exact text.
    QTest::newRow("1.1 only") << "TLSv1.1"
                              << "The server requires a TLS version this library does not offer.";
}

// Connects with TLS to proftpd limited to the row's versions, then moves data both ways.
void TestFtp::tlsVersionIsChosenForTheServer() {
    QFETCH(QString, protocols);
    QFETCH(QString, failure);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    writeFile(QDir(root.path()).filePath(QStringLiteral("down.bin")), pattern(70000));
    writeFile(local("up.bin"), pattern(70000));
    ProftpdTestServer::Options options;
    options.tlsProtocols = protocols;
    ProftpdTestServer server;
    // TLS is always on here.
    auto ftp = proftpdSession(server, root.path(), options, true);
    if (!ftp)
        return;
    Recorder rec(*ftp);

    if (!failure.isEmpty()) {
        QVERIFY(!ftp->Connect());
        QCOMPARE(rec.errors.size(), 1);
        // The whole text must match.
        QCOMPARE(rec.errors[0].second, failure);
        return;
    }
    // Only rows without a failure reach this point.
    QVERIFY2(ftp->Connect(), qPrintable(rec.events.join(u'\n')));
    // Each data connection resumes the control connection's session, uploads included.
    QVERIFY(ftp->GetFileProgress(local("down.bin"), QStringLiteral("down.bin")));
    QVERIFY(ftp->PutFileProgress(QStringLiteral("up.bin"), local("up.bin")));
    QVERIFY(ftp->PutFileProgress(QStringLiteral("up2.bin"), local("up.bin")));
    QCOMPARE(readFile(local("down.bin")), pattern(70000));
    QCOMPARE(readFile(QDir(root.path()).filePath(QStringLiteral("up2.bin"))), pattern(70000));
    QVERIFY2(rec.errors.isEmpty(), qPrintable(rec.events.join(u'\n')));
}

void TestFtp::readOnlyAgreesBetweenMlsdAndList_data() {
    QTest::addColumn<bool>("mlsd");
    QTest::newRow("MLSD") << true;
    QTest::newRow("LIST") << false;
}

// ReadOnly must depend on the same permission bits whether the listing came by MLSD or by LIST.
void TestFtp::readOnlyAgreesBetweenMlsdAndList() {
    QFETCH(bool, mlsd);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    ProftpdTestServer::Options options;
    // LIST rows make proftpd offer no MLSD.
    options.listWithoutMlsd = !mlsd;
    ProftpdTestServer server;
    auto ftp = proftpdSession(server, root.path(), options, false);
    if (!ftp)
        return;
    const QDir dir(root.path());
    // Writes a file, sets its bits and gives it to owner as user and group; false when chown
    // failed.
    const auto make = [&](const QString& name, QFile::Permissions permissions, uint owner) {
        writeFile(dir.filePath(name), "x");
        QFile::setPermissions(dir.filePath(name), permissions);
        return ::chown(QFile::encodeName(dir.filePath(name)).constData(), owner, owner) == 0;
    };
    // The account's uid, the owner the bits for owner apply to.
    const uint account = ProftpdTestServer::accountUid();
    // rw-r--r--: only the owner may write.
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // The account owns it and may write: not read-only.
    QVERIFY(make(QStringLiteral("mine.txt"), shared, account));
    // The account owns it but nobody may write: read-only.
    QVERIFY(make(QStringLiteral("locked.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther, account));
    // Owned by uid 0, and others may only read: read-only for the account.
    QVERIFY(make(QStringLiteral("theirs.txt"), shared, 0));
    // Owned by uid 0, but others may write: writable for the account.
    QVERIFY(make(QStringLiteral("open.txt"), shared | QFile::WriteOther, 0));

    // The files are made before the login, after the server started.
    QVERIFY(ftp->Connect());
    QVERIFY(ftp->GetDirectoryListing(QStringLiteral("*.txt")));
    const clsDirectoryList list = ftp->Directory();
    // All four files are listed.
    QCOMPARE(list.Count(), 4);
    QCOMPARE(list.Item("mine.txt").ReadOnly, false);
    QCOMPARE(list.Item("locked.txt").ReadOnly, true);
    QCOMPARE(list.Item("theirs.txt").ReadOnly, true);
    QCOMPARE(list.Item("open.txt").ReadOnly, false);
}

// --- Replies and resumption ----------------------------------------------------------------

void TestFtp::lastServerReplyAnswersTheOperation() {
    writeFile(remote("a.txt"), pattern(1234));
    auto ftp = connected();
    QVERIFY(ftp);
    QCOMPARE(ftp->GetRemoteFileSize(QStringLiteral("a.txt")), 1234);
    // The whole reply to SIZE, code and number.
    QCOMPARE(ftp->LastServerReply(), QStringLiteral("213 1234"));
    QVERIFY(ftp->DeleteFile(QStringLiteral("a.txt")));
    // DELE is answered with 250.
    QVERIFY2(ftp->LastServerReply().startsWith(QLatin1String("250 ")), qPrintable(ftp->LastServerReply()));

    // A second session with a wrong password.
    auto refused = session();
    refused->setPassword(QStringLiteral("wrong"));
    Recorder rec(*refused);
    QVERIFY(!refused->Connect());
    QCOMPARE(rec.errors.size(), 1);
    // The failed login's last reply is the error's text.
    QCOMPARE(refused->LastServerReply(), rec.errors[0].second);
    QVERIFY2(refused->LastServerReply().startsWith(QLatin1String("530 ")), qPrintable(refused->LastServerReply()));
}

void TestFtp::failedDownloadResumesWhenAsked_data() {
    QTest::addColumn<bool>("keep");
    QTest::newRow("partial file kept") << true;
    QTest::newRow("by default") << false;
}

// A dropped download leaves a hidden partial file only when asked to, and a second try then
// resumes from it.
void TestFtp::failedDownloadResumesWhenAsked() {
    QFETCH(bool, keep);
    // The test server hangs up halfway through drop.bin, but sends a resumed one to the end.
    writeFile(remote("drop.bin"), pattern(100000));
    auto ftp = connected();
    QVERIFY(ftp);
    // Whether a failed download keeps what it received.
    ftp->setKeepPartialDownloads(keep);
    Recorder rec(*ftp);

    // The first try fails, and the final name is not created either way.
    QVERIFY(!ftp->GetFileProgress(local("drop.bin"), QStringLiteral("drop.bin")));
    QVERIFY(!QFile::exists(local("drop.bin")));
    const QStringList left = QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden);
    // One hidden partial file when kept, nothing otherwise.
    QCOMPARE(left.size(), keep ? 1 : 0);

    // Only the second try's reports are checked.
    rec.progress.clear();
    const bool second = ftp->GetFileProgress(local("drop.bin"), QStringLiteral("drop.bin"));
    // Without the partial file the second try starts from zero, and the server hangs up again.
    QVERIFY2(second == keep, qPrintable(rec.events.join(u'\n')));
    if (!keep)
        return;
    QCOMPARE(readFile(local("drop.bin")), pattern(100000));
    QCOMPARE(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"drop.bin"});
    // Counted from where it went on, not from 0.
    QVERIFY(!rec.progress.isEmpty());
    // The first report is beyond one block from zero, so counting went on from the kept bytes.
    QVERIFY2(rec.progress.first().first > 255, qPrintable(QString::number(rec.progress.first().first)));
    // The last report is the whole file.
    QCOMPARE(rec.progress.last(), qMakePair(qint64(100000), qint64(100000)));
}

int main(int argc, char** argv) {
    // A zone three hours east of UTC, so that a listing time left in UTC shows.
    qputenv("TZ", "XYZ-3");
    // The server is on this machine; no proxy named in the environment may come between.
    for (const char* name : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    // A QApplication, not a QCoreApplication, because transfers can show the wait window.
    QApplication app(argc, argv);
    TestFtp test;
    // Lets QFINDTESTDATA find files relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ftp.moc"
