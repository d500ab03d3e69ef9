// What every caller relies on from the database, on a file and on a server alike.
#include "data/Database.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QTest>

// Each slot builds its own TestEnv and reaches the database only through env.db, so the slots can
// run in any order.
class TestEngine : public QObject {
    Q_OBJECT
private slots:
    void idsFollowOnAndAreNeverReused();
    void defaultsAndNulls();
    void deletingAPatientCascades();
    void namesIgnoreLetterCase_data();
    void namesIgnoreLetterCase();
    void failedTransactionLeavesNothing();
    void missingRowIsError3021();
    void upgradeOfACurrentDatabaseChangesNothing();
    void olderSurveysGainComplaintProtocols();
};

// Runs the SQL with its bound values and returns the first column of every row as text, in the
// order the query gives them. A query with no rows returns an empty list, and ids come back as
// their decimal text.
static QStringList column(Database& db, const QString& sql, const QVariantList& values = {}) {
    QStringList out;
    QSqlQuery q = db.exec(sql, values);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Inserts only the name, so every other patient column takes its default, and returns the id that
// lastInsertId reports for this insert, narrowed to int.
static int addPatient(Database& db, const QString& name) {
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES (?)"), {name});
    return int(db.lastInsertId(q));
}

void TestEngine::idsFollowOnAndAreNeverReused() {
    TestEnv env;
    const int first = addPatient(env.db, QStringLiteral("A"));
    const int second = addPatient(env.db, QStringLiteral("B"));
    QCOMPARE(second, first + 1);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT max(ptsysid) FROM ptdata")).toInt(), second);
    env.db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = ?"), {second});
    // Worked case: if A gets 1 and B gets 2, deleting 2 must not free it. C must get 3.
    QCOMPARE(addPatient(env.db, QStringLiteral("C")), second + 1);
    // The id of a survey is its own table's, not the patient table's.
    QSqlQuery q =
        env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (?, ?)"), {first, QString(224, u'-')});
    // Comparing with 1 relies on Survey having no earlier rows in this env, while ptdata has
    // already given out at least three ids.
    QCOMPARE(env.db.lastInsertId(q), 1);
}

void TestEngine::defaultsAndNulls() {
    TestEnv env;
    const int patient = addPatient(env.db, QStringLiteral("A"));
    // Only PT_ID and the 224-character Surv_Ans are supplied, so ForReview, Display and qmaj1 show
    // their defaults.
    env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (?, ?)"), {patient, QString(224, u'-')});
    const QSqlRecord survey = env.db.requireRow(QStringLiteral("SELECT ForReview, Display, qmaj1 FROM Survey"));
    QCOMPARE(survey.value(QStringLiteral("ForReview")).toInt(), 0);
    QCOMPARE(survey.value(QStringLiteral("Display")).toInt(), 0);
    // A column with no default must read as null, not as 0 or an empty string.
    QVERIFY(survey.value(QStringLiteral("qmaj1")).isNull());
    env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES ('X')"));
    const QSqlRecord vit = env.db.requireRow(QStringLiteral("SELECT TmpCount, TmpCountS FROM Vitamins"));
    // Read by index, so the order follows the SELECT list: TmpCount, then TmpCountS.
    QCOMPARE(vit.value(0).toInt(), 0);
    QCOMPARE(vit.value(1).toInt(), 0);
}

void TestEngine::deletingAPatientCascades() {
    TestEnv env;
    const int keep = addPatient(env.db, QStringLiteral("Keep Me"));
    const int gone = addPatient(env.db, QStringLiteral("Delete Me"));
    // Both patients get a survey and a schedule row, so the check after the delete can tell
    // removed rows from kept ones.
    for (int patient : {keep, gone}) {
        env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (?, ?)"),
                    {patient, QString(224, u'-')});
        env.db.exec(QStringLiteral("INSERT INTO SupSch (PatID, Supplement) VALUES (?, 'X')"), {patient});
    }
    env.db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = ?"), {gone});
    // The expected list holds exactly one id, so a leftover row for the deleted patient fails this
    // check, and so does a lost row for the kept one.
    QCOMPARE(column(env.db, QStringLiteral("SELECT PT_ID FROM Survey")), QStringList{QString::number(keep)});
    QCOMPARE(column(env.db, QStringLiteral("SELECT PatID FROM SupSch")), QStringList{QString::number(keep)});
    // A survey for a patient that does not exist is refused.
    QVERIFY_THROWS_EXCEPTION(AppError, env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID) VALUES (?)"), {gone}));
}

void TestEngine::namesIgnoreLetterCase_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("expected");
    const QString select = QStringLiteral("SELECT ptname FROM ptdata ");
    // A byte-order sort would give "Ann Carlson-Smith", "Bob 50%", "CAROL", "ann carlson", "bob".
    // Ignoring case puts "ann carlson" before its longer form and puts "CAROL" last.
    QTest::newRow("sort") << select + QStringLiteral("ORDER BY ptname") << QVariantList{}
                          << QStringList{"ann carlson", "Ann Carlson-Smith", "bob", "Bob 50%", "CAROL"};
    QTest::newRow("equal") << select + QStringLiteral("WHERE ptname = ?") << QVariantList{QStringLiteral("CAROL")}
                           << QStringList{"CAROL"};
    QTest::newRow("equal, other case") << select + QStringLiteral("WHERE ptname = ?")
                                       << QVariantList{QStringLiteral("carol")} << QStringList{"CAROL"};
    QTest::newRow("starts with") << select + QStringLiteral("WHERE ptname LIKE ? ESCAPE '\\' ORDER BY ptname")
                                 << QVariantList{QStringLiteral("ANN%")}
                                 << QStringList{"ann carlson", "Ann Carlson-Smith"};
    // "B 50%" is found inside "Bob 50%" only when case is ignored ("b 50%"). The search text goes
    // through likeEscape before the outer wildcards are added.
    QTest::newRow("contains, escaped") << select + QStringLiteral("WHERE ptname LIKE ? ESCAPE '\\'")
                                       << QVariantList{QStringLiteral("%") +
                                                       Database::likeEscape(QStringLiteral("B 50%")) + u'%'}
                                       << QStringList{"Bob 50%"};
    // The catalogue is searched the same way: lowercase "zinc" must find "ZINC Plus" and not
    // "Iron".
    QTest::newRow("catalogue name") << QStringLiteral("SELECT Vit FROM Vitamins WHERE Vit LIKE '%' || ? || '%' ESCAPE "
                                                      "'\\'")
                                    << QVariantList{QStringLiteral("zinc")} << QStringList{"ZINC Plus"};
}

void TestEngine::namesIgnoreLetterCase() {
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, expected);
    TestEnv env;
    // The names are inserted out of sorted order, so the "sort" row proves that ORDER BY does the
    // sorting.
    for (const char* name : {"bob", "CAROL", "Ann Carlson-Smith", "ann carlson", "Bob 50%"})
        addPatient(env.db, QString::fromLatin1(name));
    env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES ('ZINC Plus'), ('Iron')"));
    QCOMPARE(column(env.db, sql, values), expected);
}

void TestEngine::failedTransactionLeavesNothing() {
    TestEnv env;
    // The same body runs under both kinds of transaction. The first insert succeeds, the second
    // fails on a missing table, and the AppError must reach the caller.
    for (bool immediate : {false, true}) {
        auto body = [&] {
            env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('kept?')"));
            env.db.exec(QStringLiteral("INSERT INTO nosuchtable VALUES (1)"));
        };
        QVERIFY_THROWS_EXCEPTION(AppError, immediate ? env.db.immediateTransaction(body) : env.db.transaction(body));
        // The count is checked after each kind, so a row left by the first pass would also fail
        // the second.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt(), 0);
    }
    // The connection is usable again afterwards.
    addPatient(env.db, QStringLiteral("After"));
    // A count of exactly 1 shows that neither failed body's row came back later.
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt(), 1);
}

void TestEngine::missingRowIsError3021() {
    TestEnv env;
    try {
        // No patient has been added, so no id matches. requireRow must throw instead of returning
        // an empty record, and QFAIL catches the case where it returns.
        env.db.requireRow(QStringLiteral("SELECT * FROM ptdata WHERE ptsysid = ?"), {42});
        QFAIL("no error");
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::NoCurrentRecord);
    }
}

void TestEngine::upgradeOfACurrentDatabaseChangesNothing() {
    TestEnv env;
    const int patient = addPatient(env.db, QStringLiteral("A"));
    Schema::upgrade(env.db);
    // The second call meets a database already at CurrentVersion and must leave both the version
    // and the patient's id as they were.
    Schema::upgrade(env.db);
    QCOMPARE(env.db.userVersion(), Schema::CurrentVersion);
    QCOMPARE(column(env.db, QStringLiteral("SELECT ptsysid FROM ptdata")), QStringList{QString::number(patient)});
    // The catalogue stamp changes with every catalogue write on both engines.
    const QVariant before = env.db.scalar(QStringLiteral("SELECT CatalogueStamp FROM ProgInfo"));
    env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES ('New')"));
    // Any change in the stored value counts, because the comparison is a QVariant inequality.
    QVERIFY(env.db.scalar(QStringLiteral("SELECT CatalogueStamp FROM ProgInfo")) != before);
}

// A version 6 database kept no protocol per complaint line: the upgrade adds the columns and
// keeps every survey.
void TestEngine::olderSurveysGainComplaintProtocols() {
    TestEnv env;
    const int patient = addPatient(env.db, QStringLiteral("A"));
    // The survey is written before the columns are dropped, so the upgrade has a row with qmaj1 to
    // carry over.
    env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans, qmaj1) VALUES (?, 'x', 'knee')"), {patient});
    // Dropping qprot1 to qprot5 and then stamping version 6 rebuilds the older layout by hand.
    for (int line = 1; line <= 5; ++line)
        env.db.exec(QStringLiteral("ALTER TABLE Survey DROP COLUMN qprot%1").arg(line));
    env.db.setUserVersion(6);
    Schema::upgrade(env.db);
    QCOMPARE(env.db.userVersion(), Schema::CurrentVersion);
    // Writing the first and the last of the new columns shows that the whole range was added.
    env.db.exec(QStringLiteral("UPDATE Survey SET qprot1 = 'Joint Ease', qprot5 = 'Calm Night'"));
    QCOMPARE(column(env.db, QStringLiteral("SELECT qmaj1 || ':' || qprot1 || ':' || qprot5 FROM Survey")),
             QStringList{"knee:Joint Ease:Calm Night"});
    // A second upgrade, now at the current version, must keep the values just written.
    Schema::upgrade(env.db);
    QCOMPARE(column(env.db, QStringLiteral("SELECT qprot1 FROM Survey")), QStringList{"Joint Ease"});
}

// Builds main on QCoreApplication, so the tests run without a GUI.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
