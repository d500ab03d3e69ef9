#include "data/Database.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void openNeverCreatesAMissingFile();
    void openRefusesAFileThatIsNoDatabase();
    void lockedDatabaseIsError3260();
    void missingRowIsError3021();
    void foreignKeysAreOnForEveryConnection();
    void likeEscapeMatchesTheTextItself_data();
    void likeEscapeMatchesTheTextItself();
    void failedTransactionLeavesNothing();
    void keptStatementHoldsNoLock();
};

static long errorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

void TestDatabase::openNeverCreatesAMissingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qn.mdb"));
    Database db;
    QCOMPARE(errorNumberOf([&] { db.open(path); }), ErrorNumber::CannotOpenDatabase);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!db.isOpen());
}

void TestDatabase::openRefusesAFileThatIsNoDatabase() {
    QTemporaryDir dir;
    for (const QByteArray& content : {QByteArray(), QByteArray("not a database at all, just some text")}) {
        const QString path = dir.filePath(QStringLiteral("qn.mdb"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        Database db;
        QCOMPARE(errorNumberOf([&] { db.open(path); }), ErrorNumber::CannotOpenDatabase);
        QVERIFY(!db.isOpen());
    }
}

void TestDatabase::lockedDatabaseIsError3260() {
    TestEnv env;
    Database other;
    other.open(env.dbPath());
    // Another workstation holds a write lock; ours gives up after the busy timeout.
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    QElapsedTimer timer;
    timer.start();
    const long number = errorNumberOf([&] { env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')")); });
    QCOMPARE(number, ErrorNumber::RecordLocked);
    QVERIFY2(timer.elapsed() >= Database::BusyTimeoutMs - 100, "gave up before the busy timeout");
    other.exec(QStringLiteral("ROLLBACK"));
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')"));
}

void TestDatabase::missingRowIsError3021() {
    TestEnv env;
    QCOMPARE(errorNumberOf([&] { env.db.requireRow(QStringLiteral("SELECT * FROM ptdata WHERE ptsysid = ?"), {42}); }),
             ErrorNumber::NoCurrentRecord);
    QVERIFY(!env.db.firstRow(QStringLiteral("SELECT * FROM ptdata")).has_value());
}

void TestDatabase::foreignKeysAreOnForEveryConnection() {
    TestEnv env;
    Database second;
    second.open(env.dbPath());
    QCOMPARE(second.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    QCOMPARE(second.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
}

void TestDatabase::likeEscapeMatchesTheTextItself_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("apostrophe") << "O'Brien" << QStringList{"Pat O'Brien"};
    QTest::newRow("percent is literal") << "50%" << QStringList{"Ann 50%"};
    QTest::newRow("underscore is literal") << "a_b" << QStringList{"x a_b"};
    QTest::newRow("backslash is literal") << "c\\d" << QStringList{"y c\\d"};
}

void TestDatabase::likeEscapeMatchesTheTextItself() {
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    TestEnv env;
    for (const char* name : {"Pat O'Brien", "Ann 50%", "Ann 500", "x a_b", "x axb", "y c\\d", "y cd"})
        env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES (?)"), {QString::fromLatin1(name)});
    QSqlQuery q =
        env.db.exec(QStringLiteral("SELECT ptname FROM ptdata WHERE ptname LIKE ? ESCAPE '\\' ORDER BY ptname"),
                    {QStringLiteral("%") + Database::likeEscape(typed)});
    QStringList found;
    while (q.next())
        found << q.value(0).toString();
    QCOMPARE(found, expected);
}

void TestDatabase::failedTransactionLeavesNothing() {
    TestEnv env;
    QVERIFY_THROWS_EXCEPTION(AppError, env.db.transaction([&] {
        env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('kept?')"));
        env.db.exec(QStringLiteral("INSERT INTO nosuchtable VALUES (1)"));
    }));
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt(), 0);
}

void TestDatabase::keptStatementHoldsNoLock() {
    TestEnv env;
    const QString count = QStringLiteral("SELECT count(*) FROM ptdata");
    QCOMPARE(env.db.keptScalar(count).toInt(), 0);
    Database other;
    other.open(env.dbPath());
    // A kept statement still holding its read lock would make this wait and fail.
    other.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')"));
    QCOMPARE(env.db.keptScalar(count).toInt(), 1);
    QCOMPARE(errorNumberOf([&] { env.db.keptScalar(QStringLiteral("SELECT nosuchcolumn FROM ptdata")); }),
             ErrorNumber::EngineFailure);
    // Kept statements belong to one connection: the next one prepares its own.
    env.db.close();
    other.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('B')"));
    env.db.open(env.dbPath());
    QCOMPARE(env.db.keptScalar(count).toInt(), 2);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
