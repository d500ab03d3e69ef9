#include "core/Files.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

// Each write path run in a child process that is killed at random moments, and two
// processes writing at once: the database stays whole, nothing committed is lost, nothing is
// stored twice, and the next start leaves only the user's files.
namespace {

QString writerProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reliability_writer"));
}

int killsPerPath() {
    const int asked = qEnvironmentVariableIntValue("PELLORA_KILLS");
    return asked > 0 ? asked : 20;
}

QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList column(Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList rows(Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        out << fields.join(u'|');
    }
    return out;
}

// The supplements and protocols by name: enough to tell one whole catalogue from another, or
// from a mix of two.
QStringList catalogue(Database& db) {
    return column(db, QStringLiteral("SELECT Vit FROM Vitamins ORDER BY Vit")) + QStringList{QStringLiteral("--")} +
           column(db, QStringLiteral("SELECT ProtocolName FROM Protocols ORDER BY ProtocolName"));
}

QStringList catalogueIn(const QString& file) {
    Database db;
    db.open(file);
    return catalogue(db);
}

// What an import must leave alone, and what a migration must carry whole.
QStringList clinic(Database& db, bool withProtocols) {
    QStringList out;
    for (const char* table : {"ptdata ORDER BY ptsysid", "Survey ORDER BY Sur_ID", "SupSch ORDER BY ID"})
        out << rows(db, QStringLiteral("SELECT * FROM ") + QLatin1String(table));
    if (withProtocols)
        out << rows(db, QStringLiteral("SELECT ID, ProtocolName, length(ProtocolVits) FROM Protocols ORDER BY ID"));
    return out;
}

void makeDatabase(const QString& path, const QStringList& patients) {
    Database db;
    db.create(path);
    Schema::create(db);
    db.transaction([&] {
        for (const QString& name : patients) {
            const QSqlQuery q = db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES (?)"), {name});
            const QVariant patient = db.lastInsertId(q);
            const QSqlQuery survey =
                db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Dat, Surv_Ans) VALUES (?, ?, ?)"),
                        {patient, DateText::toDb(QDateTime(QDate(2026, 6, 1), QTime(9, 0))), QString(224, u'1')});
            db.exec(QStringLiteral("INSERT INTO SupSch (PatID, SurID, Supplement) VALUES (?, ?, ?)"),
                    {patient, db.lastInsertId(survey), QStringLiteral("Supplement of ") + name});
        }
        // A megabyte or so, so that copies take long enough to be caught half-way.
        for (int i = 0; i < 400; ++i)
            db.exec(QStringLiteral("INSERT INTO Protocols (ProtocolName, ProtocolVits) VALUES (?, ?)"),
                    {QStringLiteral("Protocol %1").arg(i), QString(2500, u'v')});
    });
}

struct World {
    QTemporaryDir root;
    QString data = root.filePath(QStringLiteral("data"));
    QString backups = root.filePath(QStringLiteral("backups"));
    QString database = QDir(data).filePath(QStringLiteral("qn.mdb"));
    QString ledger = root.filePath(QStringLiteral("ledger"));
    // Where the writer keeps the catalogues it imports and the layouts it migrates into.
    QString program = root.filePath(QStringLiteral("program"));
    QStringList backupA{QStringLiteral("A")};
    QStringList backupB{QStringLiteral("B1"), QStringLiteral("B2")};

    World() {
        QDir().mkpath(data);
        QDir().mkpath(backups);
        makeDatabase(database, {QStringLiteral("Live")});
        makeDatabase(QDir(backups).filePath(QStringLiteral("a.dbk")), backupA);
        makeDatabase(QDir(backups).filePath(QStringLiteral("b.dbk")), backupB);
    }
};

} // namespace

class TestInterruptedWrites : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void killedWritesLoseNothingAndLeaveNothing_data();
    void killedWritesLoseNothingAndLeaveNothing();
    void twoProcessesWritingLoseNothing();
};

void TestInterruptedWrites::initTestCase() {
    QVERIFY2(QFileInfo(writerProgram()).isExecutable(), qPrintable(writerProgram()));
}

void TestInterruptedWrites::killedWritesLoseNothingAndLeaveNothing_data() {
    QTest::addColumn<QString>("path");
    // The latest moment of a kill, in milliseconds: past one whole write, so every step of it is met.
    QTest::addColumn<int>("latest");
    for (const char* path : {"patient", "survey", "schedule", "backup", "restore", "catalogue"})
        QTest::newRow(path) << QString::fromLatin1(path) << 150;
    QTest::newRow("migration") << QStringLiteral("migration") << 300;
}

void TestInterruptedWrites::killedWritesLoseNothingAndLeaveNothing() {
    QFETCH(QString, path);
    QFETCH(int, latest);
    World w;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString context = QStringLiteral("seed %1").arg(seed);
    const bool migration = path == u"migration";
    QStringList before;
    QStringList initialCatalogue;
    {
        Database db;
        db.open(w.database);
        before = clinic(db, migration);
        initialCatalogue = catalogue(db);
    }

    for (int kill = 0; kill < killsPerPath(); ++kill) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A tag of its own per run, so names of earlier runs are not counted again.
        child.start(writerProgram(), {path, w.data, w.ledger, QStringLiteral("-1"), QStringLiteral("k%1").arg(kill)});
        const auto stop = qScopeGuard([&] {
            child.kill();
            child.waitForFinished();
        });
        QVERIFY(child.waitForStarted());
        QByteArray output;
        while (!output.contains("ready") && child.waitForReadyRead(20000))
            output += child.readAllStandardOutput();
        QVERIFY2(output.contains("ready"), qPrintable(context));
        // The child never ends by itself: this only picks the moment of the kill.
        QVERIFY2(!child.waitForFinished(int(random.bounded(5, latest))), qPrintable(context));
        child.kill();
        QVERIFY(child.waitForFinished());

        // The next start: stale copies go, the database opens (rolling back a half write).
        // The backups go to a folder of the user's choosing, remembered as the last one.
        Backup::removeStaleCopies(w.data, w.backups);
        QVERIFY2(QFileInfo::exists(w.database), qPrintable(context));
        {
            Database db;
            db.open(w.database);
            Schema::upgrade(db);
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const QStringList ledger = readLines(w.ledger);
            for (const QString& line : ledger) {
                const QStringList part = line.split(u' ');
                if (part.size() != 3 ||
                    (part[0] != u"ptdata" && part[0] != u"Survey" && part[0] != u"SupSch" && part[0] != u"Vitamins"))
                    continue;
                // Table and column names are this test's own.
                QVERIFY2(
                    db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(part[0], part[1]), {part[2]})
                            .toInt() == 1,
                    qPrintable(line + u' ' + context));
            }
            const QStringList patients = column(db, QStringLiteral("SELECT ptname FROM ptdata ORDER BY ptsysid"));
            if (path == u"restore")
                QVERIFY2(patients == w.backupA || patients == w.backupB || patients == QStringList{"Live"},
                         qPrintable(patients.join(u',') + u' ' + context));
            if (path == u"backup" && !ledger.isEmpty()) {
                // The backup on disk is whole and holds at least what the last finished one held.
                const QString backup = QDir(w.backups).filePath(QStringLiteral("b.dbk"));
                QCOMPARE(Backup::checkDatabaseFile(backup), Backup::FileCheck::Ok);
                Database copy;
                copy.open(backup);
                const QString last = QStringLiteral("b-") + ledger.last().section(u' ', 1);
                QVERIFY2(copy.scalar(QStringLiteral("SELECT count(*) FROM ptdata WHERE ptname = ?"), {last}).toInt() ==
                             1,
                         qPrintable(last + u' ' + context));
            }
            if (path == u"catalogue" || migration) {
                // Imports and migrations leave the patients' data as it was, row for row.
                QVERIFY2(clinic(db, migration) == before, qPrintable(context));
            }
            if (path == u"catalogue") {
                // One whole catalogue: the one there before, or one of the two imported in turn.
                QList<QStringList> whole{catalogueIn(QDir(w.program).filePath(QStringLiteral("catalogue-a.mdb"))),
                                         catalogueIn(QDir(w.program).filePath(QStringLiteral("catalogue-b.mdb")))};
                if (ledger.filter(QStringLiteral("catalogue ")).isEmpty())
                    whole << initialCatalogue;
                const QStringList now = catalogue(db);
                QVERIFY2(whole.contains(now),
                         qPrintable(
                             QStringLiteral("%1 products, %2 ").arg(now.indexOf(QStringLiteral("--"))).arg(now.size()) +
                             context));
                QVERIFY2(
                    column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE '\\_tmp%' ESCAPE '\\'"))
                        .isEmpty(),
                    qPrintable(context));
            }
        }
        // Besides the database, the files left on purpose for the next start, whole: a catalogue
        // whose import did not finish, imported again then, and the file a migration keeps.
        QStringList data = QDir(w.data).entryList(QDir::Files | QDir::Hidden | QDir::System);
        const QString kept = migration ? QStringLiteral("qn.old") : QStringLiteral("_update.mdb");
        if ((path == u"catalogue" || migration) && data.removeOne(kept))
            QVERIFY2(Backup::checkDatabaseFile(QDir(w.data).filePath(kept)) == Backup::FileCheck::Ok,
                     qPrintable(kept + u' ' + context));
        QVERIFY2(data == QStringList{"qn.mdb"}, qPrintable(data.join(u',') + u' ' + context));
        const QStringList backups = QDir(w.backups).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QVERIFY2(backups == QStringList({"a.dbk", "b.dbk"}), qPrintable(backups.join(u',') + u' ' + context));
    }
}

void TestInterruptedWrites::twoProcessesWritingLoseNothing() {
    World w;
    const QStringList tags{QStringLiteral("one"), QStringLiteral("two")};
    std::vector<std::unique_ptr<QProcess>> children;
    for (const QString& tag : tags) {
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(writerProgram(), {QStringLiteral("patient"), w.data, w.ledger + tag, QStringLiteral("3000"), tag});
        QVERIFY(child->waitForStarted());
        children.push_back(std::move(child));
    }
    for (auto& child : children) {
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
    }
    Database db;
    db.open(w.database);
    for (const QString& tag : tags) {
        QStringList saved;
        int locked = 0;
        for (const QString& line : readLines(w.ledger + tag)) {
            if (line == u"locked")
                ++locked;
            else
                saved << line.section(u' ', 2);
        }
        QVERIFY2(!saved.isEmpty(), qPrintable(tag)); // both really wrote
        // Every save that said so is there once; one that met the lock is not there at all.
        QStringList stored;
        QSqlQuery q = db.exec(QStringLiteral("SELECT ptname FROM ptdata WHERE ptname LIKE ? ORDER BY ptsysid"),
                              {tag + QStringLiteral("-%")});
        while (q.next())
            stored << q.value(0).toString();
        QCOMPARE(stored, saved);
        qInfo("%s: %lld saved, %d met the lock", qPrintable(tag), qlonglong(saved.size()), locked);
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestInterruptedWrites test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interruptedwrites.moc"
