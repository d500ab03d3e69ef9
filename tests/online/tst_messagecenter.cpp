/*
 * Tests MessageCenter together with MessageRtf's removal of remote content. MessageCenter fetches
 * a stamp file and an RTF message from the update server, stores the stamp in settings, blinks a
 * button, and shows or prints the message. Center joins a MessageCenter to a TestEnv and a button,
 * and points loadConfig and downloadFolder at an OnlineFixture whose FTP server serves files
 * placed with put. A check starts with CheckMessages and reports its MessageCheckResult through
 * checkFinished. ShowMessageCenter reports its dialog through messageCenterShown, where each test
 * closes it. The display tests use the real office conversion and a loopback listener to prove
 * that a message fetches nothing.
 */
#include "OnlineFixture.h"
#include "app/frmmain.h"
#include "online/MessageCenter.h"
#include "online/MessageRtf.h"
#include "support/TestEnv.h"

#include <QLabel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using Online::MessageCheckResult;
using Outcome = MessageCheckResult::Outcome;

namespace {

// The display tests look for this message's text: "Spring news" and "Version 3.1 is on its way."
const QByteArray kMessage = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 "
                            "{\\b Spring news} from the maker.\\par Version 3.1 is on its way.\\par}";

// The message center over a button, against the fixture's server and download folder.
struct Center {
    TestEnv env;
    QWidget owner;
    // The button is a child of owner and lives as long as the Center. center is declared after env
    // and button, so both exist when it is constructed.
    QPushButton* button = new QPushButton(&owner);
    MessageCenter center{*env.session, *env.session->WordProcessor, button, &owner};

    // loadConfig captures the fixture by reference, so the fixture must outlive the Center.
    explicit Center(const OnlineFixture& online) {
        center.loadConfig = [&online] { return online.config(); };
        center.downloadFolder = online.downloads.path();
    }
    // The stamp of the last message fetched, kept under Prefs.
    int messageDate() const { return env.settings->number(QStringLiteral("Prefs"), QStringLiteral("MessageDate")); }
};

} // namespace

class TestMessageCenter : public QObject {
    Q_OBJECT
private slots:
    void stampDecidesTheDownload_data();
    void stampDecidesTheDownload();
    void switchedOffOrUnconfiguredContactsNothing();
    void blinksUntilOpened();
    void showsAndPrintsTheMessage();
    void printFailureGoesToTheErrorTrap();
    void cleaningKeepsWhatIsShownAndNothingThatFetches_data();
    void cleaningKeepsWhatIsShownAndNothingThatFetches();
    void showingAMessageFetchesNothing_data();
    void showingAMessageFetchesNothing();
};

// seen is the stored stamp before the check, msgDate the contents of the server's MsgDate.txt, and
// seenAfter the stored stamp afterwards. The leading number counts: "21\r\n" and "21,\"x\"\n" both
// give 21, and only a stamp above the stored one fetches the message.
void TestMessageCenter::stampDecidesTheDownload_data() {
    QTest::addColumn<int>("seen");
    QTest::addColumn<QByteArray>("msgDate");
    QTest::addColumn<QByteArray>("message"); // empty: none on the server
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("seenAfter");
    QTest::newRow("20 then 21: new message") << 20 << QByteArray("21\r\n") << kMessage << Outcome::NewMessage << 21;
    QTest::newRow("21 then 21: nothing") << 21 << QByteArray("21\n") << kMessage << Outcome::NoNewMessages << 21;
    QTest::newRow("newer than the server")
        << 30 << QByteArray("21,\"x\"\n") << kMessage << Outcome::NoNewMessages << 30;
    // The stamp is stored only once the message is here, so the next start tries again.
    QTest::newRow("message missing on the server") << 20 << QByteArray("21\n") << QByteArray() << Outcome::Failed << 20;
    QTest::newRow("stamp is no number") << 20 << QByteArray("soon\n") << kMessage << Outcome::Failed << 20;
    // Past the size limits nothing is fetched, and no part of it stays.
    QTest::newRow("message too large") << 20 << QByteArray("21\n")
                                       << kMessage + QByteArray(Online::MaxMessageBytes, ' ') << Outcome::Failed << 20;
    QTest::newRow("stamp file too large")
        << 20 << QByteArray("21\n") + QByteArray(Online::MaxLineFileBytes, '\n') << kMessage << Outcome::Failed << 20;
}

void TestMessageCenter::stampDecidesTheDownload() {
    QFETCH(int, seen);
    QFETCH(QByteArray, msgDate);
    QFETCH(QByteArray, message);
    QFETCH(Outcome, outcome);
    QFETCH(int, seenAfter);
    OnlineFixture online;
    QVERIFY(online.start());
    online.put(QStringLiteral("MsgDate.txt"), msgDate);
    if (!message.isEmpty())
        online.put(QStringLiteral("MCMessage.rtf"), message);
    Center c(online);
    c.env.settings->setNumber(QStringLiteral("Prefs"), QStringLiteral("MessageDate"), seen);
    QSignalSpy finished(&c.center, &MessageCenter::checkFinished);
    // An argument of 1 asks for a check. With 0 nothing is contacted, as
    // switchedOffOrUnconfiguredContactsNothing shows.
    c.center.CheckMessages(1);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().value<MessageCheckResult>().outcome, outcome);
    QCOMPARE(c.messageDate(), seenAfter);
    // Only a new message leaves the file downloaded and starts the 1500 ms blink. The tooltip has
    // three texts: no new messages, messages waiting, and a plain one for failures.
    const bool fresh = outcome == Outcome::NewMessage;
    QCOMPARE(QFile::exists(online.downloaded(QStringLiteral("MCMessage.rtf"))), fresh);
    QCOMPARE(c.center.blinkTimer()->isActive(), fresh);
    if (fresh)
        QCOMPARE(c.center.blinkTimer()->interval(), 1500);
    if (outcome == Outcome::NoNewMessages)
        QCOMPARE(c.button->toolTip(), QStringLiteral("Pellora Message Center - No New Messages"));
    else if (fresh)
        QCOMPARE(c.button->toolTip(), QStringLiteral("Pellora Message Center - New Messages Waiting"));
    else
        QCOMPARE(c.button->toolTip(), QStringLiteral("Pellora Message Center"));
    // No outcome shows a message to the user, and no ".part" file may stay behind in the download
    // folder.
    QVERIFY(c.env.messages.entries.isEmpty());
    QCOMPARE(QDir(online.downloads.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")),
             QStringList());
}

void TestMessageCenter::switchedOffOrUnconfiguredContactsNothing() {
    OnlineFixture online;
    QVERIFY(online.start());
    online.put(QStringLiteral("MsgDate.txt"), "21\n");
    online.put(QStringLiteral("MCMessage.rtf"), kMessage);
    {
        Center c(online);
        // CheckMessages(0), and a check with an empty OnlineConfig, must both return without
        // opening a connection.
        c.center.CheckMessages(0);
        c.center.loadConfig = [] { return OnlineConfig{}; };
        c.center.CheckMessages(1);
        // And through the main window's start-up tasks with DownloadMsg 0.
        c.env.session->PrefOverdueCheck = 0;
        c.env.session->PrefAutoUpdate = 0;
        c.env.session->PrefDownloadMessages = 0;
        c.env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
        frmmain w(*c.env.session);
        // The main window's own center gets the fixture's settings too, so a check it wrongly
        // started would reach the server.
        w.messageCenter()->loadConfig = [&] { return online.config(); };
        w.messageCenter()->downloadFolder = online.downloads.path();
        // With PrefDownloadMessages 0, the load-event timer's tasks must leave the stamp at 0 and
        // both buttons unlit.
        w.tmrloadevent_Timer();
        QCOMPARE(c.messageDate(), 0);
        QVERIFY(!c.center.blinkTimer()->isActive());
        QVERIFY(!w.messageCenter()->blinkTimer()->isActive());
    }
    // An unreachable server leaves the tooltip as it was and says nothing.
    Center c(online);
    // offline() gives a port with no listener, so the check fails and still finishes.
    c.center.loadConfig = [] { return OnlineFixture::offline(); };
    QSignalSpy finished(&c.center, &MessageCenter::checkFinished);
    c.center.CheckMessages(1);
    QVERIFY(finished.wait(30000));
    QCOMPARE(c.button->toolTip(), QStringLiteral("Pellora Message Center"));
    QVERIFY(c.env.messages.entries.isEmpty());
    // The server's own count comes last: its reports arrive as they come.
    QTest::qWait(0);
    QTRY_COMPARE(online.server.connectionsOpened(), 0);
    QVERIFY(QDir(online.downloads.path()).isEmpty());
}

void TestMessageCenter::blinksUntilOpened() {
    OnlineFixture online;
    QVERIFY(online.start());
    online.put(QStringLiteral("MsgDate.txt"), "21\n");
    online.put(QStringLiteral("MCMessage.rtf"), kMessage);
    Center c(online);
    c.env.settings->setNumber(QStringLiteral("Prefs"), QStringLiteral("MessageDate"), 20);
    // The window's content is another test's business: no office here.
    c.center.toPdf = [](const QString&, const QString&) {
        throw AppError(ErrorNumber::OfficeMissing, QStringLiteral("no office"));
    };
    QSignalSpy finished(&c.center, &MessageCenter::checkFinished);
    c.center.CheckMessages(1);
    QVERIFY(finished.wait(30000));
    // After a new message the button starts unlit. Each timeout flips it, giving lit, unlit, lit,
    // unlit.
    QVERIFY(!c.center.isLit());
    QList<bool> seen;
    for (int i = 0; i < 4; ++i) {
        // Invoking timeout directly avoids waiting 1500 ms for each blink.
        QMetaObject::invokeMethod(c.center.blinkTimer(), "timeout", Qt::DirectConnection);
        seen << c.center.isLit();
    }
    QCOMPARE(seen, (QList<bool>{true, false, true, false}));
    QVERIFY(!c.button->icon().isNull());

    QMetaObject::invokeMethod(c.center.blinkTimer(), "timeout", Qt::DirectConnection); // lit when the user clicks
    QVERIFY(c.center.isLit());
    int opened = 0;
    bool modal = false;
    // The modal dialog blocks in its own event loop, so a zero-delay timer queued on it clicks
    // Close from inside that loop. Opening the dialog stops the timer and leaves the button unlit.
    connect(&c.center, &MessageCenter::messageCenterShown, [&](frmMessageCenter* w) {
        ++opened;
        QTimer::singleShot(0, w, [&modal, w] {
            modal = w->isModal();
            w->closeButton()->click();
        });
    });
    c.button->click();
    QCOMPARE(opened, 1);
    QVERIFY(modal);
    QVERIFY(!c.center.blinkTimer()->isActive());
    QVERIFY(!c.center.isLit());
    QVERIFY(c.env.messages.entries.isEmpty());
}

// The message goes through the real office converter: what the user reads is the RTF's text.
void TestMessageCenter::showsAndPrintsTheMessage() {
    OnlineFixture online;
    QVERIFY(online.start());
    // Stamp 5 is above the stored 0, so the check downloads the message.
    online.put(QStringLiteral("MsgDate.txt"), "5\n");
    online.put(QStringLiteral("MCMessage.rtf"), kMessage);
    Center c(online);
    QSignalSpy finished(&c.center, &MessageCenter::checkFinished);
    c.center.CheckMessages(1);
    QVERIFY(finished.wait(30000));
    QVERIFY(QFile::exists(online.downloaded(QStringLiteral("MCMessage.rtf"))));
    QString shownText;
    bool printable = false;
    connect(&c.center, &MessageCenter::messageCenterShown, [&](frmMessageCenter* w) {
        // Text is read only when the converted PDF has pages, so a failed conversion surfaces as
        // an empty string in the assertion below.
        if (w->document()->pageCount() > 0)
            shownText = w->document()->getAllText(0).text();
        printable = w->printButton()->isEnabled();
        QTimer::singleShot(0, w, &QDialog::accept);
    });
    c.center.ShowMessageCenter();
    QVERIFY2(shownText.contains(QStringLiteral("Spring news")), qPrintable(shownText));
    QVERIFY(shownText.contains(QStringLiteral("Version 3.1 is on its way.")));
    QVERIFY(printable);

    const QString printed = QDir(online.downloads.path()).filePath(QStringLiteral("printed.pdf"));
    // The session's WordProcessor printer is pointed at a PDF file, so the printed result can be
    // loaded and its pages counted.
    QPrinter& printer = c.env.session->WordProcessor->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    // The name is given in a different case from the downloaded file and still prints, with a
    // message naming the output file.
    c.center.DoPrintMessage(QStringLiteral("mcmessage.RTF"));
    QCOMPARE(c.env.messages.texts(),
             QStringList{
                 QStringLiteral("The message was saved as the PDF file %1.").arg(QDir::toNativeSeparators(printed))});
    QPdfDocument out;
    QCOMPARE(out.load(printed), QPdfDocument::Error::None);
    QCOMPARE(out.pageCount(), 1);
    // Printed again to the same printer: a file of its own, the first left as it was.
    c.center.DoPrintMessage(QStringLiteral("mcmessage.RTF"));
    // A second print to the same output name writes printed-2.pdf next to it instead of
    // overwriting the first.
    const QString second = QDir(online.downloads.path()).filePath(QStringLiteral("printed-2.pdf"));
    QVERIFY(c.env.messages.lastText().contains(QDir::toNativeSeparators(second)));
    QVERIFY(QFileInfo::exists(second));
}

void TestMessageCenter::printFailureGoesToTheErrorTrap() {
    OnlineFixture online;
    QVERIFY(online.start());
    Center c(online);
    // No message was downloaded, so printing fails. The failure takes the program's error path:
    // one message naming the calling routine, one row in Errorfile, and no exit code.
    c.center.DoPrintMessage(QStringLiteral("MCMessage.rtf"));
    QCOMPARE(c.env.messages.entries.size(), 1);
    QVERIFY(c.env.messages.lastText().contains(QStringLiteral("Called From: Public Sub DoPrintMessage")));
    QCOMPARE(c.env.db.scalar(QStringLiteral("SELECT count(*) FROM Errorfile")).toInt(), 1);
    QVERIFY(c.env.exitCodes.isEmpty());
}

// kept must appear in the cleaned RTF and gone must not. An empty kept means withoutRemoteContent
// returns nothing. Field instructions are dropped, results and pictures stay, and nested fields
// are handled too.
void TestMessageCenter::cleaningKeepsWhatIsShownAndNothingThatFetches_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QByteArray>("gone");
    QTest::newRow("link keeps its text") << QByteArray("{\\rtf1 See {\\field{\\*\\fldinst HYPERLINK "
                                                       "\"http://example.org/t\"}{\\fldrslt {\\ul the notes}}}.}")
                                         << QByteArray("See {{\\ul the notes}}.}") << QByteArray("example.org");
    QTest::newRow("picture by address")
        << QByteArray("{\\rtf1 {\\field\\fldedit{\\*\\fldinst { INCLUDEPICTURE \"http://example.org/p.png\" \\\\d }}"
                      "{\\fldrslt }}after}")
        << QByteArray("after}") << QByteArray("INCLUDEPICTURE");
    QTest::newRow("field inside a result")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst PAGE}{\\fldrslt 1{\\field{\\*\\fldinst INCLUDETEXT "
                      "\"http://example.org/\"}{\\fldrslt inner}}}}}")
        << QByteArray("inner") << QByteArray("INCLUDETEXT");
    QTest::newRow("linked object keeps its picture")
        << QByteArray("{\\rtf1{\\object\\objautlink{\\*\\objclass Word.Document}{\\*\\objdata 0102}"
                      "{\\*\\linkval http://example.org/}{\\result {\\pict\\pngblip 89}}}}")
        << QByteArray("{\\pict\\pngblip 89}") << QByteArray("example.org");
    QTest::newRow("shape keeps its picture")
        << QByteArray("{\\rtf1{\\shp{\\*\\shpinst{\\sp{\\sn pibName}{\\sv http://example.org/a.png}}}"
                      "{\\shprslt {\\pict\\wmetafile8 01}}}}")
        << QByteArray("{\\pict\\wmetafile8 01}") << QByteArray("example.org");
    // Binary data is passed through as it is, braces and backslashes included.
    QTest::newRow("binary data") << QByteArray("{\\rtf1{\\*\\fldinst X}{\\pict\\bin3 }{\\}text}")
                                 << QByteArray("{\\rtf1{\\pict\\bin3 }{\\}text}") << QByteArray("fldinst");
    // Input that does not begin as RTF is refused instead of cleaned.
    QTest::newRow("not rich text") << QByteArray("<html><img src=\"http://example.org/p.png\"></html>") << QByteArray()
                                   << QByteArray();
    // Nesting 10000 groups deep is refused instead of walked.
    QTest::newRow("nested past any message")
        << QByteArray("{\\rtf1 ") + QByteArray(10000, '{') << QByteArray() << QByteArray();
}

void TestMessageCenter::cleaningKeepsWhatIsShownAndNothingThatFetches() {
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, gone);
    const std::optional<QByteArray> clean = MessageRtf::withoutRemoteContent(rtf);
    QCOMPARE(bool(clean), !kept.isEmpty());
    if (!clean)
        return;
    QVERIFY2(clean->startsWith("{\\rtf1"), clean->constData());
    QVERIFY2(clean->contains(kept), clean->constData());
    QVERIFY2(!clean->contains(gone), clean->constData());
    // Whatever the row, no fldinst destination is left in the output.
    QVERIFY2(!clean->contains("fldinst"), clean->constData());
}

void TestMessageCenter::showingAMessageFetchesNothing_data() {
    QTest::addColumn<QByteArray>("message"); // %1: the address of the test's own server
    QTest::addColumn<QString>("shown");      // empty: the message is refused
    QTest::newRow("picture and link fields")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 Spring news.\\par "
                      "{\\field{\\*\\fldinst { INCLUDEPICTURE \"%1/x.png\" \\\\d }}{\\fldrslt }}\\par "
                      "Read {\\field{\\*\\fldinst { HYPERLINK \"%1/opened\" }}{\\fldrslt {\\ul the release notes}}} "
                      "today.\\par}")
        << "Read the release notes today.";
    // The office goes by the content, not the name: this one it would read as a web page and
    // fetch its style sheet and picture.
    QTest::newRow("web page under the message's name")
        << QByteArray("<html><head><link rel=\"stylesheet\" href=\"%1/s.css\"></head>"
                      "<body>Spring news.<img src=\"%1/x.png\"></body></html>")
        << "";
}

// Through the real office: a message naming pictures, links or style sheets on a server of
// the test's own shows its words or nothing, and nobody calls that server.
void TestMessageCenter::showingAMessageFetchesNothing() {
    QFETCH(QByteArray, message);
    QFETCH(QString, shown);
    QTcpServer tracker;
    QVERIFY(tracker.listen(QHostAddress::LocalHost));
    // %1 becomes the address of tracker, which listens but never accepts. Any fetch would
    // therefore wait among its pending connections.
    message.replace("%1", "http://127.0.0.1:" + QByteArray::number(tracker.serverPort()));
    OnlineFixture online;
    QVERIFY(online.start());
    Center c(online);
    // The file is written straight into the download folder, so ShowMessageCenter reads it without
    // a check having run.
    QFile file(online.downloaded(QStringLiteral("MCMessage.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(message);
    file.close();
    QString shownText;
    QString note;
    connect(&c.center, &MessageCenter::messageCenterShown, [&](frmMessageCenter* w) {
        if (w->document()->pageCount() > 0)
            shownText = w->document()->getAllText(0).text();
        // lblNoMessage carries the note shown when a message is refused.
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("lblNoMessage")))
            note = label->text();
        QTimer::singleShot(0, w, &QDialog::accept);
    });
    c.center.ShowMessageCenter();
    if (shown.isEmpty()) {
        QVERIFY2(note.startsWith(QStringLiteral("The message cannot be shown")), qPrintable(note));
    } else {
        QVERIFY2(shownText.contains(QStringLiteral("Spring news.")), qPrintable(shownText));
        QVERIFY2(shownText.simplified().contains(shown), qPrintable(shownText));
    }
    // Calls that came while the window's event loop ran wait among the pending ones.
    QVERIFY(!tracker.hasPendingConnections());
    // The one-second wait also catches a connection that starts only after the window has closed.
    QVERIFY(!tracker.waitForNewConnection(1000));
    QVERIFY(c.env.messages.entries.isEmpty());
}

QTEST_MAIN(TestMessageCenter)
#include "tst_messagecenter.moc"
