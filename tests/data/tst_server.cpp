// The database on a server shared by several workstations: the setting, locks, a lost
// connection, the first use of an empty database and the move of a clinic's file onto it.
#include "app/Session.h"
#include "core/ErrorTrap.h"
#include "data/DataUpdate.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerBackup.h"
#include "data/ServerSetup.h"
#include "support/ServerDatabases.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <future>
#include <thread>

class TestServer : public QObject {
    Q_OBJECT
private slots:
    void addressSetting_data();
    void addressSetting();
    void passwordComesFromThePasswordFile();
    void serverCodesMapToTheTrapsNumbers_data();
    void serverCodesMapToTheTrapsNumbers();
    void lockHeldPastFourSecondsIsError3260();
    void deadlockIsError3260();
    void lostConnectionIsToldAndTheNextActionReconnects();
    void failedConnectionSaysWhatHappened_data();
    void failedConnectionSaysWhatHappened();
    void lostConnectionIsWaitedForInSight();
    void emptyDatabaseGetsLayoutAndCatalogue();
    void foreignDatabaseIsRefused();
    void fileMovesOntoTheServerWithItsIds();
    void moveRefusesAServerThatHoldsPatients();
    void backupRestoresTheServersData();
    void refusedBackupLeavesTheDataAlone();
    void archiveIsTakenOnlyAsTheProgramMakesIt_data();
    void archiveIsTakenOnlyAsTheProgramMakesIt();
    void releaseCatalogueReachesTheServerOnce_data();
    void releaseCatalogueReachesTheServerOnce();
};

static long errorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

static QStringList column(Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// An empty schema of the test database, as a new server database would be.
class EmptyServerDatabase {
public:
    EmptyServerDatabase() : m_name(QStringLiteral("e%1_%2").arg(QCoreApplication::applicationPid()).arg(++s_count)) {
        m_admin.openServer(TestEnv::serverAddress());
        m_admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name));
        m_admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_name));
    }
    ~EmptyServerDatabase() { m_admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name)); }
    ServerAddress address() const {
        ServerAddress a = TestEnv::serverAddress();
        a.options.append({QStringLiteral("options"), QStringLiteral("-csearch_path=%1,public").arg(m_name)});
        return a;
    }
    Database& admin() { return m_admin; }
    // The schema that stands for the database: other suites share the server at the same time.
    const QString& schema() const { return m_name; }

private:
    static inline int s_count = 0;
    QString m_name;
    Database m_admin;
};

void TestServer::addressSetting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("user");
    QTest::newRow("empty: the file") << "" << true << ":5432/"
                                     << "";
    QTest::newRow("host and database") << "postgresql://clinic-server/pellora" << true << "clinic-server:5432/pellora"
                                       << "";
    QTest::newRow("user and port") << "postgres://frontdesk@10.0.0.5:5433/pellora?sslmode=require" << true
                                   << "10.0.0.5:5433/pellora"
                                   << "frontdesk";
    QTest::newRow("password in the address") << "postgresql://frontdesk:secret@host/pellora" << false << ""
                                             << "";
    QTest::newRow("password as an option") << "postgresql://host/pellora?password=secret" << false << ""
                                           << "";
    QTest::newRow("not a server address") << "\\\\clinic\\data\\qn.mdb" << false << ""
                                          << "";
    QTest::newRow("no database") << "postgresql://host/" << false << ""
                                 << "";
}

void TestServer::addressSetting() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, display);
    QFETCH(QString, user);
    try {
        const ServerAddress a = ServerAddress::parse(text);
        QVERIFY(accepted);
        QCOMPARE(a.display(), display);
        QCOMPARE(a.user, user);
        QVERIFY(!a.toText().contains(QStringLiteral("secret")));
        if (a.isValid())
            QCOMPARE(ServerAddress::parse(a.toText()).toText(), a.toText());
    } catch (const AppError& e) {
        QVERIFY2(!accepted, qPrintable(e.description()));
        QCOMPARE(e.number(), ErrorNumber::CannotOpenDatabase);
        QVERIFY(!e.description().contains(QStringLiteral("secret")));
    }
}

void TestServer::passwordComesFromThePasswordFile() {
    const ServerAddress address = TestEnv::serverAddress();
    Database db;
    db.openServer(address);
    QCOMPARE(db.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    db.close();
    // Without the password file the server refuses us: nothing else holds the password.
    const QByteArray kept = qgetenv("PGPASSFILE");
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("pgpass"));
    QFile(empty).open(QIODevice::WriteOnly);
    qputenv("PGPASSFILE", empty.toLocal8Bit());
    const long number = errorNumberOf([&] { db.openServer(address); });
    qputenv("PGPASSFILE", kept);
    QCOMPARE(number, ErrorNumber::CannotOpenDatabase);
    QVERIFY(!db.isOpen());
}

void TestServer::serverCodesMapToTheTrapsNumbers_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<long>("number");
    QTest::newRow("lock wait past lock_timeout") << "55P03" << ErrorNumber::RecordLocked;
    QTest::newRow("serialization failure") << "40001" << ErrorNumber::RecordLocked;
    QTest::newRow("deadlock") << "40P01" << ErrorNumber::RecordLocked;
    QTest::newRow("unique violation") << "23505" << ErrorNumber::EngineFailure;
    QTest::newRow("syntax error") << "42601" << ErrorNumber::EngineFailure;
    QTest::newRow("file busy") << "5" << ErrorNumber::RecordLocked;
}

void TestServer::serverCodesMapToTheTrapsNumbers() {
    QFETCH(QString, code);
    QFETCH(long, number);
    const AppError e = Database::toAppError(
        QSqlError(QStringLiteral("driver"), QStringLiteral("db text"), QSqlError::StatementError, code));
    QCOMPARE(e.number(), number);
    if (number == ErrorNumber::RecordLocked)
        QCOMPARE(e.description(), QStringLiteral("Could not update; currently locked."));
}

void TestServer::lockHeldPastFourSecondsIsError3260() {
    TestEnv env;
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')"));
    Database other;
    env.openSecond(other);
    // Another workstation is in the middle of a save.
    other.begin(true);
    other.exec(QStringLiteral("UPDATE ptdata SET ptphone = '1'"));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(errorNumberOf([&] { env.db.exec(QStringLiteral("UPDATE ptdata SET ptphone = '2'")); }),
             ErrorNumber::RecordLocked);
    QVERIFY2(timer.elapsed() >= Database::BusyTimeoutMs - 100, "gave up before the lock timeout");
    // A save of our own waits for the other's write lock in the same way.
    QCOMPARE(errorNumberOf([&] { env.db.immediateTransaction([] {}); }), ErrorNumber::RecordLocked);
    other.commit();
    env.db.exec(QStringLiteral("UPDATE ptdata SET ptphone = '2'"));
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT ptphone FROM ptdata")).toString(), QStringLiteral("2"));
}

void TestServer::deadlockIsError3260() {
    TestEnv env;
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A'), ('B')"));
    Database other;
    env.openSecond(other);
    const ServerAddress address = other.server();
    other.close();
    std::promise<void> holdsB;
    std::promise<void> ourTurn;
    std::future<long> theirs = std::async(std::launch::async, [&] {
        Database db; // a connection belongs to the thread that opens it
        db.openServer(address);
        db.begin();
        db.exec(QStringLiteral("UPDATE ptdata SET ptphone = 'b' WHERE ptname = 'B'"));
        holdsB.set_value();
        ourTurn.get_future().wait();
        const long n =
            errorNumberOf([&] { db.exec(QStringLiteral("UPDATE ptdata SET ptphone = 'a' WHERE ptname = 'A'")); });
        db.rollback();
        return n;
    });
    holdsB.get_future().wait();
    env.db.begin();
    env.db.exec(QStringLiteral("UPDATE ptdata SET ptphone = 'a' WHERE ptname = 'A'"));
    ourTurn.set_value();
    const long ours =
        errorNumberOf([&] { env.db.exec(QStringLiteral("UPDATE ptdata SET ptphone = 'b' WHERE ptname = 'B'")); });
    env.db.rollback();
    const long other_ = theirs.get();
    // One of the two is chosen as the victim; both only ever hear "locked".
    QVERIFY(ours == ErrorNumber::RecordLocked || other_ == ErrorNumber::RecordLocked);
    for (long n : {ours, other_})
        QVERIFY(n == 0 || n == ErrorNumber::RecordLocked);
}

void TestServer::lostConnectionIsToldAndTheNextActionReconnects() {
    TestEnv env;
    Database& admin = *new Database; // closed below
    admin.openServer(TestEnv::serverAddress());
    auto dropOurConnection = [&] {
        const QVariant pid = env.db.scalar(QStringLiteral("SELECT pg_backend_pid()"));
        admin.exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    };
    dropOurConnection();
    QString told;
    try {
        env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')"));
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::ConnectionLost);
        told = e.description();
        ErrorTrap::ReportError(*env.session, e, QStringLiteral("frmptenroll"), QStringLiteral("cmdSave_Click"));
    }
    QCOMPARE(told, Database::connectionLostText());
    QCOMPARE(env.messages.texts(), QStringList{Database::connectionLostText()});
    QVERIFY(env.exitCodes.isEmpty()); // told, not ended
    // The next action connects again and works.
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('B')"));
    QCOMPARE(column(env.db, QStringLiteral("SELECT ptname FROM ptdata")), QStringList{"B"});

    // Lost inside a transaction: the transaction is gone, nothing of it is kept, and the
    // connection comes back once it has been rolled back.
    QVERIFY_THROWS_EXCEPTION(AppError, env.db.transaction([&] {
        env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('C')"));
        dropOurConnection();
        env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('D')"));
    }));
    QCOMPARE(column(env.db, QStringLiteral("SELECT ptname FROM ptdata")), QStringList{"B"});
    admin.close();
    delete &admin;
}

void TestServer::emptyDatabaseGetsLayoutAndCatalogue() {
    EmptyServerDatabase server;
    const QString delivered = QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb"));
    Database file;
    file.open(delivered);
    const int vitamins = file.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt();
    const int protocols = file.scalar(QStringLiteral("SELECT count(*) FROM Protocols")).toInt();
    const int amounts = file.scalar(QStringLiteral("SELECT count(*) FROM VitNutrient")).toInt();
    const int limits = file.scalar(QStringLiteral("SELECT count(*) FROM NutrientLimit")).toInt();
    const QString firstName = file.scalar(QStringLiteral("SELECT Vit FROM Vitamins ORDER BY VitID")).toString();
    QVERIFY(vitamins > 0 && protocols > 0 && amounts > 0 && limits > 0);

    Database db;
    db.openServer(server.address());
    ServerSetup::prepare(db, delivered);
    QCOMPARE(db.userVersion(), Schema::CurrentVersion);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt(), vitamins);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Protocols")).toInt(), protocols);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM VitNutrient")).toInt(), amounts);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM NutrientLimit")).toInt(), limits);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Vit FROM Vitamins ORDER BY VitID")).toString(), firstName);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ProgInfo")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt(), 0);
    // A new supplement gets an id past the delivered ones.
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES ('Own')"));
    QVERIFY(db.lastInsertId(q) > file.scalar(QStringLiteral("SELECT max(VitID) FROM Vitamins")).toLongLong());
    // The second start changes nothing.
    ServerSetup::prepare(db, delivered);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt(), vitamins + 1);
}

void TestServer::foreignDatabaseIsRefused() {
    EmptyServerDatabase server;
    Database db;
    db.openServer(server.address());
    db.exec(QStringLiteral("CREATE TABLE invoices (id INTEGER)"));
    QCOMPARE(errorNumberOf([&] { ServerSetup::prepare(db, QString()); }), ErrorNumber::CannotOpenDatabase);
    QVERIFY(!db.isOpen());
    QCOMPARE(column(server.admin(), QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                                   "table_name = 'ptdata' AND table_schema = '%1'")
                                        .arg(server.schema())),
             QStringList{"0"});
}

// A clinic's file with a gap in its ids: patient 2 was deleted, and its survey with it.
void TestServer::fileMovesOntoTheServerWithItsIds() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qn.mdb"));
    {
        Database clinic;
        clinic.create(path);
        Schema::create(clinic);
        clinic.exec(QStringLiteral("INSERT INTO ProgInfo (ProdSelect, progversion) VALUES (2, '1.0.0')"));
        for (const char* name : {"Ann", "Deleted", "Carl"})
            clinic.exec(QStringLiteral("INSERT INTO ptdata (ptname, ptphone, ptSex) VALUES (?, '555-0100', 1)"),
                        {QString::fromLatin1(name)});
        for (int patient : {1, 2, 3})
            clinic.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Dat, Surv_Ans, qmaj1) VALUES (?, "
                                       "'2026-01-05 10:00:00', ?, 'Headache')"),
                        {patient, QString(224, u'1')});
        clinic.exec(QStringLiteral("INSERT INTO Vitamins (Vit, AnswerLink) VALUES ('Alpha Complex', '|1|')"));
        clinic.exec(QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement, expdate, BotCount) VALUES (3, 3, "
                                   "'Alpha Complex', '2026-02-01 00:00:00', '')"));
        clinic.exec(QStringLiteral("INSERT INTO CoData (CoName) VALUES ('Clinic')"));
        for (int patient : {2, 3})
            clinic.exec(QStringLiteral("INSERT INTO PtSafety (PatID, Item, AsOf) VALUES (?, 'statins', "
                                       "'2026-01-05 00:00:00')"),
                        {patient});
        clinic.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = 2"));
    }
    EmptyServerDatabase server;
    Database db;
    db.openServer(server.address());
    QCOMPARE(ServerSetup::moveFileToServer(path, db), ServerSetup::MoveResult::Moved);

    QCOMPARE(column(db, QStringLiteral("SELECT ptsysid || ':' || ptname FROM ptdata ORDER BY ptsysid")),
             QStringList({"1:Ann", "3:Carl"}));
    QCOMPARE(column(db, QStringLiteral("SELECT Sur_ID || ':' || PT_ID FROM Survey ORDER BY Sur_ID")),
             QStringList({"1:1", "3:3"})); // the deleted patient's survey went with it
    QCOMPARE(column(db, QStringLiteral("SELECT PatID || ':' || SurID || ':' || coalesce(BotCount, -1) FROM SupSch")),
             QStringList{"3:3:-1"});
    QCOMPARE(column(db, QStringLiteral("SELECT ProdSelect FROM ProgInfo")), QStringList{"2"});
    QCOMPARE(column(db, QStringLiteral("SELECT CoName FROM CoData")), QStringList{"Clinic"});
    QCOMPARE(column(db, QStringLiteral("SELECT ID || ':' || PatID || ':' || Item || ':' || AsOf FROM PtSafety")),
             QStringList{"2:3:statins:2026-01-05 00:00:00"});
    // New rows get ids past every id the file gave out, the deleted ones included.
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('New')"));
    QCOMPARE(db.lastInsertId(q), 4);
    q = db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (4, ?)"), {QString(224, u'-')});
    QCOMPARE(db.lastInsertId(q), 4);
}

void TestServer::moveRefusesAServerThatHoldsPatients() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qn.mdb"));
    {
        Database clinic;
        clinic.create(path);
        Schema::create(clinic);
        clinic.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('From the file')"));
    }
    EmptyServerDatabase server;
    Database db;
    db.openServer(server.address());
    ServerSetup::prepare(db, QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb")));
    db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Already here')"));
    const int vitamins = db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt();
    QCOMPARE(ServerSetup::moveFileToServer(path, db), ServerSetup::MoveResult::ServerHoldsPatients);
    QCOMPARE(column(db, QStringLiteral("SELECT ptname FROM ptdata")), QStringList{"Already here"});
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt(), vitamins);
}

void TestServer::backupRestoresTheServersData() {
    ClinicServerDatabase server;
    const QString delivered = QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb"));
    Database db;
    db.openServer(server.address());
    ServerSetup::prepare(db, delivered);
    db.exec(QStringLiteral("INSERT INTO ptdata (ptname, ptnamefold) VALUES ('Ærø Before', 'ærø before')"));
    db.exec(QStringLiteral("INSERT INTO PtSafety (PatID, Item, Detail, AsOf) SELECT ptsysid, 'other', 'St John''s "
                           "wort', '2026-01-05 00:00:00' FROM ptdata"));
    db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Deleted')"));
    db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptname = 'Deleted'"));
    const int vitamins = db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt();

    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("clinic.dbk"));
    ServerBackup::dump(server.address(), archive);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"clinic.dbk"});
    QCOMPARE(ServerBackup::check(server.address(), archive), Backup::FileCheck::Ok);

    db.exec(QStringLiteral("DELETE FROM ptdata"));
    db.exec(QStringLiteral("DELETE FROM Vitamins"));
    db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('After')"));
    db.close();
    ServerBackup::restore(server.address(), archive);

    db.openServer(server.address());
    QCOMPARE(column(db, QStringLiteral("SELECT ptname FROM ptdata")), QStringList{"Ærø Before"});
    QCOMPARE(column(db, QStringLiteral("SELECT Detail FROM PtSafety")), QStringList{"St John's wort"});
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt(), vitamins);
    QCOMPARE(db.userVersion(), Schema::CurrentVersion);
    // Ids go on past those given out before the backup, the deleted one's included.
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Next')"));
    QCOMPARE(db.lastInsertId(q), 3);
    // The catalogue stamp and the foreign keys came back with the tables.
    const qint64 stamp = db.scalar(QStringLiteral("SELECT CatalogueStamp FROM ProgInfo")).toLongLong();
    db.exec(QStringLiteral("UPDATE Protocols SET ProtocolName = ProtocolName || ' ' WHERE ID = (SELECT min(ID) "
                           "FROM Protocols)"));
    QVERIFY(db.scalar(QStringLiteral("SELECT CatalogueStamp FROM ProgInfo")).toLongLong() != stamp);
    QCOMPARE(errorNumberOf([&] { db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (999, '')")); }),
             ErrorNumber::EngineFailure);
}

void TestServer::refusedBackupLeavesTheDataAlone() {
    ClinicServerDatabase server;
    Database db;
    db.openServer(server.address());
    ServerSetup::prepare(db, QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb")));
    db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Kept')"));

    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.dbk"));
    {
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PGDMP not really an archive");
    }
    // A database file backup is not the server's kind of backup either.
    const QString fileBackup = dir.filePath(QStringLiteral("file.dbk"));
    {
        Database file;
        file.create(fileBackup);
        Schema::create(file);
    }
    // The archive of some other program's database.
    ClinicServerDatabase other;
    {
        Database foreign;
        foreign.openServer(other.address());
        foreign.exec(QStringLiteral("CREATE TABLE invoices (id INTEGER)"));
    }
    // Made by hand: the program itself refuses to write such an archive.
    const QString foreignArchive = dir.filePath(QStringLiteral("foreign.dbk"));
    QCOMPARE(QProcess::execute(QStringLiteral("pg_dump"),
                               {QStringLiteral("--format=custom"), QStringLiteral("--file=") + foreignArchive,
                                QStringLiteral("--dbname=") + other.address().toText()}),
             0);
    QCOMPARE(errorNumberOf([&] { ServerBackup::dump(other.address(), dir.filePath(QStringLiteral("no.dbk"))); }),
             ErrorNumber::FileAccess);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("no.dbk"))));

    const ServerAddress at = server.address();
    QCOMPARE(ServerBackup::check(at, dir.filePath(QStringLiteral("missing.dbk"))), Backup::FileCheck::Missing);
    QCOMPARE(ServerBackup::check(at, junk), Backup::FileCheck::NotADatabase);
    QCOMPARE(ServerBackup::check(at, fileBackup), Backup::FileCheck::NotADatabase);
    QCOMPARE(ServerBackup::check(at, foreignArchive), Backup::FileCheck::NotPellora);
    // Even past the check, a restore that fails changes nothing.
    db.close();
    QCOMPARE(errorNumberOf([&] { ServerBackup::restore(server.address(), junk); }), ErrorNumber::FileAccess);
    db.openServer(server.address());
    QCOMPARE(column(db, QStringLiteral("SELECT ptname FROM ptdata")), QStringList{"Kept"});
}

void TestServer::archiveIsTakenOnlyAsTheProgramMakesIt_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("taken");
    QTest::newRow("as the program makes it") << "" << true;
    QTest::newRow("older, without the complaint protocols")
        << "ALTER TABLE survey DROP COLUMN qprot1, DROP COLUMN qprot2, DROP COLUMN qprot3, DROP COLUMN qprot4, "
           "DROP COLUMN qprot5; DROP TABLE ptsafety; UPDATE pellora_version SET version = 6"
        << true;
    QTest::newRow("older, without the safety profiles")
        << "DROP TABLE ptsafety; UPDATE pellora_version SET version = 8" << true;
    QTest::newRow("trigger emptying the patients")
        << "CREATE FUNCTION wipe() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN DELETE FROM ptdata; RETURN NULL; "
           "END $$; CREATE TRIGGER wipe AFTER INSERT ON survey FOR EACH ROW EXECUTE FUNCTION wipe()"
        << false;
    QTest::newRow("the program's trigger function doing something else")
        << "CREATE OR REPLACE FUNCTION pellora_catalogue_stamp() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "DELETE FROM ptdata; RETURN NULL; END $$"
        << false;
    QTest::newRow("view") << "CREATE VIEW everyone AS SELECT * FROM ptdata" << false;
    QTest::newRow("rule") << "CREATE RULE keep AS ON INSERT TO survey DO ALSO DELETE FROM ptdata" << false;
    QTest::newRow("column of another type") << "ALTER TABLE ptdata ALTER COLUMN ptsex TYPE text" << false;
    QTest::newRow("column the program does not know")
        << "ALTER TABLE ptdata ADD COLUMN extra integer NOT NULL DEFAULT 0" << false;
    QTest::newRow("NOT NULL the program does not set")
        << "ALTER TABLE ptdata ALTER COLUMN ptname SET NOT NULL" << false;
    QTest::newRow("no primary key") << "ALTER TABLE ptdata DROP CONSTRAINT ptdata_pkey CASCADE" << false;
    QTest::newRow("CHECK") << "ALTER TABLE ptdata ADD CONSTRAINT young CHECK (ptageref < 5)" << false;
    QTest::newRow("table of its own") << "CREATE TABLE notes (id integer)" << false;
}

// An archive is read, never run: what it defines must be what the program makes on the server,
// and only its rows are taken. Refused, the server's data and definitions stay as they were.
void TestServer::archiveIsTakenOnlyAsTheProgramMakesIt() {
    QFETCH(QString, change);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("clinic.dbk"));
    {
        ClinicServerDatabase source;
        Database db;
        db.openServer(source.address());
        Schema::create(db);
        db.exec(QStringLiteral("INSERT INTO ptdata (ptname, ptnamefold, ptageref) VALUES ('From the backup', "
                               "'from the backup', 1)"));
        db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) SELECT ptsysid, '' FROM ptdata"));
        if (!change.isEmpty())
            db.exec(change);
        db.close();
        // Made by hand: the program itself only writes archives of its own tables.
        QCOMPARE(QProcess::execute(QStringLiteral("pg_dump"),
                                   {QStringLiteral("--format=custom"), QStringLiteral("--file=") + archive,
                                    QStringLiteral("--dbname=") + source.address().toText()}),
                 0);
    }
    ClinicServerDatabase server;
    Database db;
    db.openServer(server.address());
    Schema::create(db);
    db.exec(QStringLiteral("INSERT INTO ptdata (ptname, ptnamefold) VALUES ('Kept', 'kept')"));
    const QStringList definitions =
        column(db, QStringLiteral("SELECT tgname FROM pg_trigger WHERE NOT tgisinternal UNION ALL SELECT conname FROM "
                                  "pg_constraint WHERE connamespace = 'public'::regnamespace ORDER BY 1"));

    QCOMPARE(ServerBackup::check(server.address(), archive) == Backup::FileCheck::Ok, taken);
    db.close();
    const long error = errorNumberOf([&] { ServerBackup::restore(server.address(), archive); });
    QCOMPARE(error, taken ? 0 : long(ErrorNumber::FileAccess));

    db.openServer(server.address());
    QCOMPARE(column(db, QStringLiteral("SELECT ptname FROM ptdata")),
             QStringList{taken ? QStringLiteral("From the backup") : QStringLiteral("Kept")});
    QCOMPARE(column(db, QStringLiteral("SELECT tgname FROM pg_trigger WHERE NOT tgisinternal UNION ALL SELECT "
                                       "conname FROM pg_constraint WHERE connamespace = 'public'::regnamespace "
                                       "ORDER BY 1")),
             definitions);
    if (!taken)
        return;
    // The next start brings an older backup's rows up to date; surveys and patients stay together.
    Schema::upgrade(db);
    QCOMPARE(db.userVersion(), Schema::CurrentVersion);
    db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans, qprot1) SELECT ptsysid, '', 'x' FROM ptdata"));
    db.exec(QStringLiteral("INSERT INTO PtSafety (PatID, Item, AsOf) SELECT ptsysid, 'pregnant', '' FROM ptdata"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Survey")).toInt(), 2);
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Next')"));
    QCOMPARE(db.lastInsertId(q), 2);
}

// A release's catalogue: two supplements (ids 101, 102) and one protocol, with a nutrient amount.
static void makeReleaseCatalogue(const QString& path) {
    Database db;
    db.create(path);
    Schema::create(db);
    const QString vit =
        QStringLiteral("INSERT INTO Vitamins (VitID, Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, "
                       "NumberperDay, HasChanged, SupType, SupBotQuans, DefBotQuan, UA, BF, TenAM, "
                       "Lunch, ThreePM, Supper, SevenPM, BS) VALUES (?, ?, 'Delivered', '|1|', '|5|', "
                       "1, 2, 0, 0, '|90|', '90', '1', '0', '0', '1', '0', '0', '0', '0')");
    db.exec(vit, {101, QStringLiteral("Ærø Complex")});
    db.exec(vit, {102, QStringLiteral("Beta Enzyme")});
    db.exec(QStringLiteral("INSERT INTO Protocols (ID, ProtocolName, ProtocolVits, HasChanged) VALUES (51, 'Fatigue', "
                           "'Beta Enzyme', 0)"));
    db.exec(QStringLiteral("INSERT INTO VitNutrient VALUES (101, 'zinc_mg', 30)"));
    db.exec(QStringLiteral("INSERT INTO NutrientLimit VALUES ('zinc_mg', 'Zinc', 'mg', 40)"));
}

void TestServer::releaseCatalogueReachesTheServerOnce_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QStringList>("protocols");
    QTest::newRow("overwrite") << true << QStringList{"101:Ærø Complex", "102:Beta Enzyme"} << QStringList{"Fatigue"};
    QTest::newRow("keep the clinic's own")
        << false << QStringList{"7:Own Blend", "Ærø Complex", "Beta Enzyme"} << QStringList{"Own Protocol", "Fatigue"};
}

void TestServer::releaseCatalogueReachesTheServerOnce() {
    QFETCH(bool, overwrite);
    QFETCH(QStringList, products);
    QFETCH(QStringList, protocols);
    TestEnv env;
    QTemporaryDir program;
    env.session->ProgramFolder = program.path();
    env.db.exec(QStringLiteral("UPDATE ProgInfo SET progversion = '1.0.0'"));
    env.db.exec(QStringLiteral("INSERT INTO Vitamins (VitID, Vit, HasChanged) VALUES (7, 'Own Blend', 1), "
                               "(8, 'Old Delivered', 0)"));
    env.db.exec(QStringLiteral("INSERT INTO Protocols (ProtocolName, HasChanged) VALUES ('Own Protocol', 1), "
                               "('Old Protocol', 0)"));
    const QString release = QDir(program.path()).filePath(QStringLiteral("_update.mdb"));
    makeReleaseCatalogue(release);
    const auto answer = overwrite ? Messages::Answer::Yes : Messages::Answer::No;
    env.messages.answers << answer << answer;

    DataUpdate::StartServerUpdate(*env.session, env.db, QStringLiteral("2.0.0"), {});

    QCOMPARE(env.messages.entries.size(), 2); // the two questions, nothing shown
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT progversion FROM ProgInfo")).toString(), QStringLiteral("2.0.0"));
    QStringList got = column(env.db, QStringLiteral("SELECT CASE WHEN VitID = 7 OR %1 THEN VitID || ':' ELSE '' "
                                                    "END || Vit FROM Vitamins ORDER BY VitID")
                                         .arg(overwrite ? QStringLiteral("true") : QStringLiteral("false")));
    QCOMPARE(got, products);
    QCOMPARE(column(env.db, QStringLiteral("SELECT ProtocolName FROM Protocols ORDER BY ID")), protocols);
    // Searches find the new names; the nutrient amount and limit came along.
    QCOMPARE(column(env.db, QStringLiteral("SELECT Vitfold FROM Vitamins WHERE Vit = 'ÆRØ COMPLEX'")),
             QStringList{"ærø complex"});
    QCOMPARE(column(env.db, QStringLiteral("SELECT n.Amount FROM VitNutrient n JOIN Vitamins v ON v.VitID = n.VitID")),
             QStringList{"30"});
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM NutrientLimit")).toInt(), 1);
    // A product the clinic adds next gets an id past every one given out.
    const qint64 highest = env.db.scalar(QStringLiteral("SELECT max(VitID) FROM Vitamins")).toLongLong();
    QSqlQuery q = env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES ('Next')"));
    QVERIFY(env.db.lastInsertId(q) > highest);
    // The release's file stays for other servers; the next start asks nothing.
    QVERIFY(QFile::exists(release));
    DataUpdate::StartServerUpdate(*env.session, env.db, QStringLiteral("2.0.0"), {});
    QCOMPARE(env.messages.entries.size(), 2);
}

void TestServer::failedConnectionSaysWhatHappened_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no such database") << "database"
                                      << "The database pellora_nowhere does not exist on %1. ";
    // The password file has no line for this user.
    QTest::newRow("unknown login") << "user"
                                   << "The server refused the login for nobody_here. The password file ";
    QTest::newRow("nothing listening") << "port"
                                       << "The database server %1 cannot be reached. ";
}

// Each way a connection fails is told in its own words, never as a data folder to locate.
void TestServer::failedConnectionSaysWhatHappened() {
    QFETCH(QString, change);
    QFETCH(QString, expected);
    ServerAddress address = TestEnv::serverAddress();
    if (change == QLatin1String("database"))
        address.database = QStringLiteral("pellora_nowhere");
    else if (change == QLatin1String("user"))
        address.user = QStringLiteral("nobody_here");
    else
        address.port = 1;
    Database db;
    try {
        db.openServer(address);
        QFAIL("connected");
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::CannotOpenDatabase);
        const QString start = expected.arg(address.host.isEmpty() ? QStringLiteral("localhost") : address.host);
        QVERIFY2(e.description().startsWith(start), qPrintable(e.description()));
    }
}

// With the program's reconnect hook, a lost server is waited for where the user sees it, and
// the program goes on once it is back.
void TestServer::lostConnectionIsWaitedForInSight() {
    TestEnv env;
    env.session->reconnectDatabase = [&env] { return env.db.tryReconnect(); };
    Database admin;
    admin.openServer(TestEnv::serverAddress());
    admin.exec(QStringLiteral("SELECT pg_terminate_backend(?)"),
               {env.db.scalar(QStringLiteral("SELECT pg_backend_pid()"))});
    ErrorTrap::guard(*env.session, QStringLiteral("frmptenroll"), QStringLiteral("cmdSave_Click"),
                     [&] { env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')")); });
    QCOMPARE(env.messages.texts(),
             (QStringList{Database::connectionLostText() + QStringLiteral("\r\rWaiting for the database server..."),
                          QStringLiteral("The database server can be reached again. Please try again what you were "
                                         "doing.")}));
    QCOMPARE(env.messages.entries.first().kind, QStringLiteral("wait"));
    QVERIFY(env.exitCodes.isEmpty());
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('B')"));
    QCOMPARE(column(env.db, QStringLiteral("SELECT ptname FROM ptdata")), QStringList{"B"});
}

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
