#include "data/CatalogueSource.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void everyTableExists();
    void storeDefaultsAreZero();
    void deletingAPatientCascades();
    void idsAreNotLimitedTo16Bits();
    void upgradeIsIdempotent();
    void dateTextSortsAsTime();
    void pipeLists_data();
    void pipeLists();
    void catalogueSourceNamesTheFault_data();
    void catalogueSourceNamesTheFault();
    void deliveredDatabaseHoldsCatalogue();
};

static QStringList tablesOf(Database& db) {
    QStringList names;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'"));
    while (q.next())
        names << q.value(0).toString();
    names.sort(Qt::CaseInsensitive);
    return names;
}

static const QStringList kTables = {"_CompTotals", "_grouptmp", "_surveytmp", "CoData",    "Documents",
                                    "Errorfile",   "Groups",    "ProgInfo",   "Protocols", "ptdata",
                                    "SupSch",      "Survey",    "Vitamins"};

void TestSchema::everyTableExists() {
    TestEnv env;
    QStringList expected = kTables;
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(tablesOf(env.db), expected);
    QCOMPARE(env.db.userVersion(), Schema::CurrentVersion);
}

void TestSchema::storeDefaultsAreZero() {
    TestEnv env;
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('A')"));
    env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (1, ?)"), {QString(224, u'-')});
    const QSqlRecord survey = env.db.requireRow(QStringLiteral("SELECT ForReview, Display, qmaj1 FROM Survey"));
    QCOMPARE(survey.value(0).toInt(), 0);
    QCOMPARE(survey.value(1).toInt(), 0);
    QVERIFY(survey.value(2).isNull()); // complaints left empty stay Null
    env.db.exec(QStringLiteral("INSERT INTO _surveytmp (Vit, TmpCount) VALUES ('X', 2)"));
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT TmpCountS FROM _surveytmp")).toInt(), 0);
}

void TestSchema::deletingAPatientCascades() {
    TestEnv env;
    for (const char* name : {"Keep Me", "Delete Me"})
        env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES (?)"), {QString::fromLatin1(name)});
    for (int patient : {1, 2}) {
        env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (?, ?)"),
                    {patient, QString(224, u'-')});
        env.db.exec(QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement) VALUES (?, ?, 'X')"),
                    {patient, patient});
        env.db.exec(QStringLiteral("INSERT INTO SupSch (PatID, Supplement) VALUES (?, 'Wizard row')"), {patient});
    }
    env.db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = ?"), {2});
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Survey WHERE PT_ID = 2")).toInt(), 0);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM SupSch WHERE PatID = 2")).toInt(), 0);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Survey WHERE PT_ID = 1")).toInt(), 1);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM SupSch WHERE PatID = 1")).toInt(), 2);
}

void TestSchema::idsAreNotLimitedTo16Bits() {
    TestEnv env;
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptsysid, ptname) VALUES (40000, 'Big')"));
    QSqlQuery q = env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Next')"));
    QCOMPARE(env.db.lastInsertId(q), 40001);
    env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (40001, '')"));
    env.db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = 40001"));
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Survey")).toInt(), 0);
}

void TestSchema::upgradeIsIdempotent() {
    TestEnv env;
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Kept')"));
    env.db.setUserVersion(0);
    Schema::upgrade(env.db);
    Schema::upgrade(env.db);
    QCOMPARE(env.db.userVersion(), Schema::CurrentVersion);
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT ptname FROM ptdata")).toString(), QStringLiteral("Kept"));
}

void TestSchema::dateTextSortsAsTime() {
    const QDateTime a(QDate(2026, 9, 1), QTime(9, 5, 0));
    const QDateTime b(QDate(2026, 10, 1), QTime(8, 0, 0));
    QCOMPARE(DateText::toDb(a), QStringLiteral("2026-09-01 09:05:00"));
    QVERIFY(DateText::toDb(a) < DateText::toDb(b));
    QCOMPARE(DateText::fromDb(DateText::toDb(a)), a);
    QCOMPARE(DateText::toDb(QDateTime()), QStringLiteral("1899-12-30 00:00:00"));
    QCOMPARE(DateText::fromDb(QStringLiteral("2026-09-01")), QDate(2026, 9, 1).startOfDay());
}

void TestSchema::pipeLists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("valid");
    QTest::newRow("two questions") << "|21|25|" << 224 << true;
    QTest::newRow("loose product") << "|0|" << 0 << true;
    QTest::newRow("question 0") << "|0|" << 224 << false;
    QTest::newRow("question 225") << "|225|" << 224 << false;
    QTest::newRow("no closing bar") << "|21|25" << 224 << false;
    QTest::newRow("empty entry") << "|21||25|" << 224 << false;
    QTest::newRow("spaces") << "| 21|" << 224 << false;
    QTest::newRow("empty") << "" << 224 << false;
}

void TestSchema::pipeLists() {
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(bool, valid);
    QCOMPARE(CatalogueSource::isPipeList(text, max), valid);
}

void TestSchema::catalogueSourceNamesTheFault_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("typo in a field") << QByteArray(R"({"Vitamins":[{"Vit":"A"},{"Vit":"B","VitDsc":"x"}]})")
                                     << "record 2, field VitDsc: unknown field";
    QTest::newRow("bad pipe list") << QByteArray(R"({"Vitamins":[{"Vit":"A","AnswerLink":"|1|300|"}]})")
                                   << "record 1, field AnswerLink";
    QTest::newRow("text for a number") << QByteArray(R"({"Vitamins":[{"Vit":"A","SupType":"one"}]})")
                                       << "field SupType: expected a whole number";
    QTest::newRow("no name") << QByteArray(R"({"Vitamins":[{"VitDesc":"A"}]})") << "field Vit: a name is required";
    QTest::newRow("broken json") << QByteArray(R"({"Vitamins":[)") << "vitamins.json";
}

void TestSchema::catalogueSourceNamesTheFault() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    TestEnv env;
    const QString file = QDir(env.folder()).filePath(QStringLiteral("vitamins.json"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(json);
    f.close();
    try {
        CatalogueSource::importVitamins(env.db, file);
        QFAIL("a faulty source was accepted");
    } catch (const AppError& e) {
        QVERIFY2(e.description().contains(message), qPrintable(e.description()));
    }
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt(), 0);
}

void TestSchema::deliveredDatabaseHoldsCatalogue() {
    Database db;
    db.open(QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb")));
    QStringList expected = kTables;
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(tablesOf(db), expected);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ProgInfo")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT ProdSelect FROM ProgInfo")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT progversion FROM ProgInfo")).toString(), QStringLiteral(PELLORA_VERSION));
    for (int line : {0, 1})
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins WHERE SupType = ?"), {line}).toInt() >= 6);
    QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Protocols")).toInt() >= 3);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins WHERE HasChanged <> 0")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
