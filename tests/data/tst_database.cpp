/*
 * Qt Test cases for the Database wrapper and DateText. Each slot builds a database, either a bare
 * temporary folder or a TestEnv with its own connection env.db, and checks one behaviour through
 * the error number an AppError carries. errorNumberOf runs a call and returns that number, or 0
 * when nothing was thrown, so one QCOMPARE can check the outcome. Several tests open a second
 * Database on the same file to act as another workstation. The order of calls on the two
 * connections decides which locks are held.
 */
#include "data/Database.h"
#include "data/DateText.h"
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
    void storedDateTimesReadBack_data();
    void storedDateTimesReadBack();
};

// Only AppError is caught; any other exception passes through and fails the test. A result of 0
// means the call returned normally, so a test that expects an error number sees 0 instead.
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
    // The path is named inside the new temporary folder but never written. open must fail with
    // CannotOpenDatabase and leave no file behind.
    QCOMPARE(errorNumberOf([&] { db.open(path); }), ErrorNumber::CannotOpenDatabase);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!db.isOpen());
}

void TestDatabase::openRefusesAFileThatIsNoDatabase() {
    QTemporaryDir dir;
    // Two contents are tried at the same path: an empty file and plain text. Truncate makes the
    // second pass overwrite the first file, and neither may open as a database.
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
    // Timing starts just before the blocked insert, so elapsed measures only the wait.
    QElapsedTimer timer;
    timer.start();
    const long number = errorNumberOf([&] { env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')")); });
    QCOMPARE(number, ErrorNumber::RecordLocked);
    // The 100 ms of slack allows for timer granularity. An error well before BusyTimeoutMs means
    // the connection did not wait.
    QVERIFY2(timer.elapsed() >= Database::BusyTimeoutMs - 100, "gave up before the busy timeout");
    // Once the other connection rolls back, the same insert must succeed. This shows the lock was
    // the only obstacle.
    other.exec(QStringLiteral("ROLLBACK"));
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')"));
}

void TestDatabase::missingRowIsError3021() {
    TestEnv env;
    // ptdata is empty in a fresh TestEnv. requireRow reports a query with no row as
    // NoCurrentRecord, while firstRow returns an empty optional for the same case.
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
    // Each row pairs what was typed with the only name a leading-wildcard LIKE may find. The
    // decoys inserted below (Ann 500, x axb, y cd) would also match if %, _ or backslash kept
    // their pattern meaning.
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
    // The pattern is % plus the escaped text with no trailing %, so only names ending in the typed
    // text match. The query names backslash as the escape character, and the expected results
    // depend on likeEscape escaping with it.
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
    // The second statement fails on a missing table. transaction must throw AppError and undo the
    // first insert, leaving zero rows in ptdata.
    QVERIFY_THROWS_EXCEPTION(AppError, env.db.transaction([&] {
        env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('kept?')"));
        env.db.exec(QStringLiteral("INSERT INTO nosuchtable VALUES (1)"));
    }));
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt(), 0);
}

void TestDatabase::keptStatementHoldsNoLock() {
    TestEnv env;
    const QString count = QStringLiteral("SELECT count(*) FROM ptdata");
    // This first call prepares the count statement and keeps it on env.db. The insert below then
    // tests whether the kept statement still holds a lock.
    QCOMPARE(env.db.keptScalar(count).toInt(), 0);
    Database other;
    other.open(env.dbPath());
    // A kept statement still holding its read lock would make this wait and fail.
    other.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')"));
    QCOMPARE(env.db.keptScalar(count).toInt(), 1);
    // A statement that cannot be prepared is reported as EngineFailure.
    QCOMPARE(errorNumberOf([&] { env.db.keptScalar(QStringLiteral("SELECT nosuchcolumn FROM ptdata")); }),
             ErrorNumber::EngineFailure);
    // Kept statements belong to one connection: the next one prepares its own.
    env.db.close();
    other.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('B')"));
    env.db.open(env.dbPath());
    // The count of 2 includes B, which was inserted while env.db was closed. The reopened
    // connection therefore reads fresh data rather than an old result.
    QCOMPARE(env.db.keptScalar(count).toInt(), 2);
}

void TestDatabase::storedDateTimesReadBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    // A default QDateTime is invalid and marks the rows where fromDb must fail.
    const QDateTime none;
    QTest::newRow("as stored") << "2026-03-09 14:05:59" << QDateTime(QDate(2026, 3, 9), QTime(14, 5, 59));
    QTest::newRow("leap day") << "2024-02-29 00:00:00" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("the zero date") << DateText::ZeroDate << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // Worked cases: fractional seconds after the seconds are dropped. An impossible hour or a T
    // separator falls back to the date at the start of the day. An impossible date such as 30
    // February fails outright.
    QTest::newRow("more after the seconds")
        << "2026-03-09 14:05:59.250" << QDateTime(QDate(2026, 3, 9), QTime(14, 5, 59));
    QTest::newRow("a bare date") << "2026-03-09" << QDate(2026, 3, 9).startOfDay();
    QTest::newRow("no such day: the date alone fails too") << "2026-02-30 10:00:00" << none;
    QTest::newRow("no such hour: the day") << "2026-03-09 25:00:00" << QDate(2026, 3, 9).startOfDay();
    QTest::newRow("other separator: the day") << "2026-03-09T14:05:59" << QDate(2026, 3, 9).startOfDay();
    QTest::newRow("not a number") << "2026-0x-09 14:05:59" << none;
    QTest::newRow("empty") << "" << none;
}

// The stored form is read without the general parser; both must agree.
void TestDatabase::storedDateTimesReadBack() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime got = DateText::fromDb(text);
    // Validity is compared first, so an invalid expected value needs no equality check against the
    // invalid value fromDb returns.
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
