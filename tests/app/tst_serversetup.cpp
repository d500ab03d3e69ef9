// Setting up several workstations on the clinic's server as an administrator meets it: the
// address in boxes with a connection test, a move that says what to put right and keeps the
// address, a file put aside once moved, the way back to a file, and open workstations told of
// a restore.
#include "app/ListBar.h"
#include "app/Main.h"
#include "app/Session.h"
#include "app/frmmain.h"
#include "controls/ServerAddressForm.h"
#include "core/ErrorTrap.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerBackup.h"
#include "data/ServerSetup.h"
#include "maintenance/frmMoveToServer.h"
#include "prefs/frmUseServer.h"
#include "support/ServerDatabases.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

// Each private slot is run by Qt Test as one case, in the order declared; a slot ending in _data
// supplies the rows for the case of the same name, which then runs once per row.
class TestServerSetup : public QObject {
    Q_OBJECT
private slots:
    void connectionTestSaysWhatToPutRight_data();
    void connectionTestSaysWhatToPutRight();
    void refusedMoveKeepsTheAddressAndSaysWhy();
    void moveStartsAgainOnTheServerAndPutsTheFileAside();
    void anotherWorkstationChoosesTheServer();
    void moveIsOfferedFromWhereTheDataIs();
    void serverWorkstationMakesNoFileOfItsOwn();
    void serverDataMovesBackIntoAFile();
    void openWorkstationLearnsOfARestore();
};

namespace {

// One recorded request to start a program, so a test can check that a restart was asked for
// without anything being launched.
struct Started {
    QString program;
    QStringList arguments;
};

// Replaces the session's way of starting programs with one that only appends to the list and
// reports success; the list is captured by reference, so it must stay alive for as long as the
// session may start something.
void recordStarts(TestEnv& env, QList<Started>& starts) {
    env.session->startProgram = [&starts](const QString& program, const QStringList& arguments) {
        starts << Started{program, arguments};
        return true;
    };
}

// A workstation's own file with one patient.
void makeClinicFile(const QString& path, const QString& patient) {
    // The file is created before the schema is laid down so the tables land in it; the patient
    // name is bound as a parameter, not pasted into the statement.
    Database file;
    file.create(path);
    Schema::create(file);
    file.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES (?)"), {patient});
}

// Patient names ordered by ptsysid, so the comparisons against fixed lists do not depend on the
// order rows come back in; no rows gives an empty list.
QStringList names(Database& db) {
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ptname FROM ptdata ORDER BY ptsysid"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Reads the line a screen shows after a connection test, found by its object name.
QString connectionText(QWidget* screen) {
    return screen->findChild<QLabel*>(QStringLiteral("lblConnection"))->text();
}

} // namespace

// Each row names the situation the test builds, whether the address should be judged usable, and a
// piece that the result text must contain somewhere, not the whole text.
void TestServerSetup::connectionTestSaysWhatToPutRight_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("says");
    QTest::newRow("empty database") << "empty" << true << "The database is empty; Pellora will set it up.";
    QTest::newRow("a clinic's data") << "patients" << true << "It holds Pellora's data with 1 patient(s).";
    QTest::newRow("another program's tables") << "foreign" << false << "holds another program's tables";
    QTest::newRow("no such database") << "database" << false << "The database pellora_nowhere does not exist on";
    QTest::newRow("no password file") << "no file" << false << "does not exist. Create it with the line";
    QTest::newRow("password file others can read") << "open file" << false << "may be read by other users";
    QTest::newRow("password file without the line") << "no line" << false << "has no line for this address";
    QTest::newRow("wrong password") << "wrong password" << false << "is not the one the server has";
    QTest::newRow("nothing listening") << "port" << false << "cannot be reached";
}

// Each row changes exactly one thing before a single connection test: what the server holds, a
// part of the address, or the password file that PGPASSFILE points to.
void TestServerSetup::connectionTestSaysWhatToPutRight() {
    QFETCH(QString, situation);
    QFETCH(bool, ok);
    QFETCH(QString, says);
    ClinicServerDatabase server;
    ServerAddress address = server.address();
    // The real password file's path is kept so it can be put back once the test has run.
    const QByteArray passwordFile = qgetenv("PGPASSFILE");
    QFile real(QString::fromLocal8Bit(passwordFile));
    QVERIFY(real.open(QIODevice::ReadOnly));
    // The whole file, trimmed, is taken as the one line that the bad-file cases copy or alter.
    const QString line = QString::fromUtf8(real.readAll()).trimmed();
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("pgpass"));
    // Writes the text with a closing newline, sets the permissions only after the file is closed,
    // then points PGPASSFILE at it; a failed QVERIFY here returns from this lambda only.
    auto writePasswords = [&](const QString& text, QFileDevice::Permissions mode) {
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8() + '\n');
        f.close();
        f.setPermissions(mode);
        qputenv("PGPASSFILE", other.toLocal8Bit());
    };
    // Owner read and write only; the open-file case adds group and other read on top of this.
    const auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The connection is opened inside this block and dropped at its end, so the server already
    // holds the data when the form connects.
    if (situation == QLatin1String("patients") || situation == QLatin1String("foreign")) {
        Database db;
        db.openServer(address);
        if (situation == QLatin1String("foreign")) {
            // A table that is not part of the schema, so the database is neither empty nor holding
            // the program's data.
            db.exec(QStringLiteral("CREATE TABLE invoices (id integer)"));
        } else {
            Schema::create(db);
            db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Here')"));
        }
    } else if (situation == QLatin1String("database")) {
        // The database name is changed to one the server does not have; everything else stays
        // right.
        address.database = QStringLiteral("pellora_nowhere");
    } else if (situation == QLatin1String("port")) {
        // Port 1, where the test expects nothing to be listening.
        address.port = 1;
    } else if (situation == QLatin1String("no file")) {
        // Points at a path inside the temporary folder that is never written.
        qputenv("PGPASSFILE", dir.filePath(QStringLiteral("missing")).toLocal8Bit());
    } else if (situation == QLatin1String("open file")) {
        writePasswords(line, privateMode | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    } else if (situation == QLatin1String("no line")) {
        // A line for another host, so nothing in the file matches the address.
        writePasswords(QStringLiteral("elsewhere:5432:*:*:secret"), privateMode);
    } else if (situation == QLatin1String("wrong password")) {
        // In the host:port:database:user:password layout of the password file, sections 0 to 3
        // keep everything but the password, which is then replaced.
        writePasswords(line.section(u':', 0, 3) + QStringLiteral(":not-the-password"), privateMode);
    }

    ServerAddressForm form;
    form.setAddress(address);
    const bool usable = form.testConnection();
    // Put back before any comparison, because a failing QCOMPARE returns at once and would
    // otherwise leave later rows and tests on the altered file.
    qputenv("PGPASSFILE", passwordFile);
    QCOMPARE(usable, ok);
    QVERIFY2(form.resultText().contains(says), qPrintable(form.resultText()));
    // Only the row whose server was given a patient may report patients found.
    QCOMPARE(form.lastTestFoundPatients(), situation == QLatin1String("patients"));
    // What a failure names is what the user typed, the user included.
    QCOMPARE(form.address().user, address.user);
}

void TestServerSetup::refusedMoveKeepsTheAddressAndSaysWhy() {
    TestEnv env;
    QList<Started> starts;
    recordStarts(env, starts);
    const QString file = QDir(env.folder()).filePath(QStringLiteral("qn.mdb"));
    makeClinicFile(file, QStringLiteral("Kept Here"));
    // Counts calls of the shutdown callback, which a refused move must never make.
    int shutDowns = 0;
    // This server is given a patient of its own first, so a move onto it has to be refused.
    ClinicServerDatabase occupied;
    {
        Database db;
        db.openServer(occupied.address());
        Schema::create(db);
        db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Other Clinic')"));
    }
    // Same server, but a database name that does not exist on it.
    ServerAddress wrong = occupied.address();
    wrong.database = QStringLiteral("pellora_nowhere");

    frmMoveToServer screen(*env.session, [&] { ++shutDowns; });
    // Both refusals run on the same screen, the missing database first, so the second attempt also
    // shows the screen takes a new try after a refusal.
    for (const ServerAddress& address : {wrong, occupied.address()}) {
        screen.form()->setAddress(address);
        screen.cmdMove_Click();
        // The screen stays with the address as typed, and says what stands in the way.
        QCOMPARE(screen.form()->address().toText(), address.toText());
        // Both labels are joined because the reason may be shown in either of them.
        const QString said =
            connectionText(&screen) + u' ' + screen.findChild<QLabel*>(QStringLiteral("lblOutcome"))->text();
        QVERIFY2(said.contains(address.database == QLatin1String("pellora_nowhere")
                                   ? QStringLiteral("does not exist")
                                   : QStringLiteral("already holds patients. Nothing has been copied.")),
                 qPrintable(said));
    }
    QVERIFY(env.messages.texts().isEmpty()); // never asked: nothing could be moved
    // No shutdown, no server address saved and no restart: every step of the move is undone or
    // never begun.
    QCOMPARE(shutDowns, 0);
    QVERIFY(env.settings->text(QStringLiteral("Path"), QStringLiteral("Server")).isEmpty());
    QVERIFY(starts.isEmpty());
    // The workstation's file and the occupied server both still hold only what they held before.
    Database kept;
    kept.open(file);
    QCOMPARE(names(kept), QStringList{"Kept Here"});
    Database other;
    other.openServer(occupied.address());
    QCOMPARE(names(other), QStringList{"Other Clinic"});
}

void TestServerSetup::moveStartsAgainOnTheServerAndPutsTheFileAside() {
    TestEnv env;
    QList<Started> starts;
    recordStarts(env, starts);
    const QString file = QDir(env.folder()).filePath(QStringLiteral("qn.mdb"));
    makeClinicFile(file, QStringLiteral("Moving Patient"));
    // A file already put aside that day is not overwritten.
    QFile(file).copy(QDir(env.folder()).filePath(QStringLiteral("qn (moved to server 2026-06-15).mdb")));
    ClinicServerDatabase server;
    // The program lets go of its file before the file is put aside: nothing writes to it after.
    int shutDowns = 0;
    frmMoveToServer screen(*env.session, [&] { ++shutDowns; });
    screen.form()->setAddress(server.address());
    // Queues the Yes answer to the confirmation the move asks for.
    env.messages.answers << Messages::Answer::Yes;
    // A successful move ends the program, which the test environment surfaces as a ProgramEnded
    // exception instead of an exit.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, screen.cmdMove_Click());

    // One exit with code 0, one shutdown and one start of a program whose path ends in the name
    // checked here.
    QCOMPARE(env.exitCodes, QList<int>{0});
    QCOMPARE(shutDowns, 1);
    QCOMPARE(starts.size(), 1);
    QVERIFY(starts[0].program.endsWith(QLatin1String("pellora")));
    QCOMPARE(env.settings->text(QStringLiteral("Path"), QStringLiteral("Server")), server.address().toText());
    // The original file is gone; because the plain aside name is already taken, " 2" is added
    // before the extension.
    QVERIFY(!QFile::exists(file));
    const QString aside = QDir(env.folder()).filePath(QStringLiteral("qn (moved to server 2026-06-15) 2.mdb"));
    QVERIFY(QFile::exists(aside));
    // The last message names the file put aside, in the platform's separators, and ends with the
    // restart notice.
    const QString told = env.messages.texts().last();
    QVERIFY2(told.contains(QDir::toNativeSeparators(aside)) && told.endsWith(QLatin1String("Pellora will now close "
                                                                                           "and start again.")),
             qPrintable(told));
    // The patient from the file is now on the server.
    Database db;
    db.openServer(server.address());
    QCOMPARE(names(db), QStringList{"Moving Patient"});
}

void TestServerSetup::anotherWorkstationChoosesTheServer() {
    TestEnv env;
    QList<Started> starts;
    recordStarts(env, starts);
    ClinicServerDatabase server;
    frmUseServer screen(*env.session);
    // The user part is offered: the password file's line names it.
    QCOMPARE(screen.form()->address().user, QStringLiteral("pellora"));
    // A refused address leaves nothing saved and ends nothing: no exception, and the reason is
    // shown on the screen.
    ServerAddress wrong = server.address();
    wrong.port = 1;
    screen.form()->setAddress(wrong);
    screen.cmdUse_Click();
    QVERIFY(env.settings->text(QStringLiteral("Path"), QStringLiteral("Server")).isEmpty());
    QVERIFY(connectionText(&screen).contains(QLatin1String("cannot be reached")));

    // With a reachable address the choice is saved and the program restarts exactly once.
    screen.form()->setAddress(server.address());
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, screen.cmdUse_Click());
    QCOMPARE(env.settings->text(QStringLiteral("Path"), QStringLiteral("Server")), server.address().toText());
    QCOMPARE(starts.size(), 1);
}

// On the server, the menu offers the way back to a file, not a move onto the server, and the
// main window says which database is live.
void TestServerSetup::moveIsOfferedFromWhereTheDataIs() {
    TestEnv env;
    // Tips are turned off so that showing the window brings up nothing else.
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    frmmain w(*env.session);
    const QStringList keys = w.navigationBar()->keys(1);
    QVERIFY(keys.contains(QStringLiteral("MoveToWorkstation")));
    QVERIFY(!keys.contains(QStringLiteral("MoveToServer")));
    w.show();
    // The label may only be filled once events are processed after show, so the check is retried
    // until it holds or times out.
    QTRY_VERIFY(w.findChild<QLabel*>(QStringLiteral("lblDataInUse"))
                    ->text()
                    .startsWith(QLatin1String("Data: the clinic's server, ")));
}

// A file beside the server would leave it unclear which database is live.
void TestServerSetup::serverWorkstationMakesNoFileOfItsOwn() {
    TestEnv env;
    // The address is kept and the connection closed, so the start has to open the server from the
    // saved setting alone.
    const ServerAddress server = env.db.server();
    env.db.close();
    env.settings->setText(QStringLiteral("Path"), QStringLiteral("Server"), server.toText());
    // A fresh, empty folder, so any file the start made would show up in the listing.
    QTemporaryDir dataFolder;
    QVERIFY(Program::Start(*env.session, dataFolder.path()));
    QVERIFY(env.db.isServer());
    QVERIFY(QDir(dataFolder.path()).entryList(QDir::Files).isEmpty());
}

void TestServerSetup::serverDataMovesBackIntoAFile() {
    TestEnv env;
    QList<Started> starts;
    recordStarts(env, starts);
    ClinicServerDatabase server;
    Database db;
    db.openServer(server.address());
    // The server is prepared using the qn.mdb in the built program folder.
    ServerSetup::prepare(db, QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb")));
    // On a fresh table Stays gets id 1 and Deleted id 2; after the delete the highest id left is
    // 1, yet the file must go on from 3.
    db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Stays'), ('Deleted')"));
    db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptname = 'Deleted'"));
    // One survey row per remaining patient, so the file should end up with exactly one.
    db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) SELECT ptsysid, '' FROM ptdata"));
    // The Vitamins row count is taken from the server to compare with the file afterwards.
    const int vitamins = db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt();
    // The workstation is set to use the server, the source of the move.
    env.settings->setText(QStringLiteral("Path"), QStringLiteral("Server"), server.address().toText());

    // A file of the workstation's own that holds patients is never replaced.
    const QString file = QDir(env.folder()).filePath(QStringLiteral("qn.mdb"));
    makeClinicFile(file, QStringLiteral("Local"));
    // This refusal returns normally after the message, with no restart.
    env.messages.answers << Messages::Answer::Yes;
    ServerSetup::MoveDataToWorkstation(*env.session);
    QVERIFY(env.messages.texts().last().contains(QLatin1String("already holds patients")));
    {
        Database local;
        local.open(file);
        QCOMPARE(names(local), QStringList{"Local"});
    }

    // Once the file is gone the same move goes through and ends the program.
    QVERIFY(QFile::remove(file));
    env.messages.answers << Messages::Answer::Yes;
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, ServerSetup::MoveDataToWorkstation(*env.session));
    // The server setting is cleared and one restart is asked for.
    QVERIFY(env.settings->text(QStringLiteral("Path"), QStringLiteral("Server")).isEmpty());
    QCOMPARE(starts.size(), 1);
    Database local;
    local.open(file);
    QCOMPARE(names(local), QStringList{"Stays"});
    QCOMPARE(local.scalar(QStringLiteral("SELECT count(*) FROM Survey")).toInt(), 1);
    QCOMPARE(local.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt(), vitamins);
    // Ids go on past every one the server gave out, the deleted patient's included.
    QSqlQuery q = local.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Next')"));
    QCOMPARE(local.lastInsertId(q), 3);
    // The server keeps its data for the workstations still on it.
    QCOMPARE(names(db), QStringList{"Stays"});
}

void TestServerSetup::openWorkstationLearnsOfARestore() {
    TestEnv env;
    QList<Started> starts;
    recordStarts(env, starts);
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Before')"));
    // Every guarded action first runs this watch, which starts from the restore mark the database
    // has now.
    env.session->beforeAction = ServerSetup::restoreWatch(*env.session, env.db, ServerSetup::restoredAt(env.db), 0);
    int ran = 0;
    // No restore yet, so the action runs.
    ErrorTrap::guard(*env.session, QStringLiteral("test"), QStringLiteral("act"), [&] { ++ran; });
    QCOMPARE(ran, 1);

    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("clinic.dbk"));
    // The data is dumped and restored unchanged, yet the restore mark changes.
    ServerBackup::dump(env.db.server(), archive);
    ServerBackup::restore(env.db.server(), archive);
    QVERIFY(!ServerSetup::restoredAt(env.db).isEmpty());

    // The next action is not done on data that changed under it: Pellora reloads.
    QVERIFY_THROWS_EXCEPTION(
        ProgramEnded, ErrorTrap::guard(*env.session, QStringLiteral("test"), QStringLiteral("act"), [&] { ++ran; }));
    // The action did not run a second time; the program ended before it.
    QCOMPARE(ran, 1);
    QVERIFY2(env.messages.texts().last().startsWith(QLatin1String("The clinic's data was restored from a backup at ")),
             qPrintable(env.messages.texts().last()));
    QVERIFY(env.messages.texts().last().endsWith(QLatin1String(". Pellora will reload.")));
    // Exactly one restart, and one exit with code 0.
    QCOMPARE(starts.size(), 1);
    QCOMPARE(env.exitCodes, QList<int>{0});
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestServerSetup)
#include "tst_serversetup.moc"
