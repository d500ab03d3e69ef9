// Two workstations save surveys at the same time against one database server: every
// saved survey is there once, and a conflict only ever says "currently locked".
#include "support/TestEnv.h"
#include "survey/SurveyState.h"
#include "survey/SurveyStore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace {

const char* const kStation = "PELLORA_WORKSTATION";
const char* const kSchema = "PELLORA_WORKSTATION_SCHEMA";
const int kRunMs = 3000;

// One workstation: new surveys, and every third time a rewrite of the survey both share.
int workstation() {
    const QString station = qEnvironmentVariable(kStation);
    ServerAddress address = TestEnv::serverAddress();
    address.options.append(
        {QStringLiteral("options"), QStringLiteral("-csearch_path=%1,public").arg(qEnvironmentVariable(kSchema))});
    const int patient = qEnvironmentVariableIntValue("PELLORA_WORKSTATION_PATIENT");
    const int shared = qEnvironmentVariableIntValue("PELLORA_WORKSTATION_SURVEY");
    QTextStream out(stdout);
    Database db;
    db.openServer(address);
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; timer.elapsed() < kRunMs; ++n) {
        SurveyState survey;
        survey.SurveyAnswers.setAnswer(n % 224, QStringLiteral("2"));
        const bool rewrite = n % 3 == 2;
        const QString marker = QStringLiteral("%1-%2").arg(station).arg(n);
        survey.SurveyAnswers.setComplaint(0, marker);
        if (rewrite) {
            survey.CurrentSurveyId = shared;
            survey.SurveyChanged = true;
        }
        try {
            SaveSurvey(db, QDateTime::currentDateTime(), patient, survey, rewrite, false);
            out << (rewrite ? "rewrote " : "saved ") << marker << ' ' << survey.CurrentSurveyId << '\n';
        } catch (const AppError& e) {
            if (e.number() != ErrorNumber::RecordLocked) {
                out << "error " << e.number() << ' ' << e.description() << '\n';
                return 1;
            }
            out << "locked " << e.description() << '\n';
        }
        out.flush();
    }
    return 0;
}

} // namespace

class TestTwoWorkstations : public QObject {
    Q_OBJECT
private slots:
    void everySavedSurveyIsThereOnce();
};

void TestTwoWorkstations::everySavedSurveyIsThereOnce() {
    TestEnv env;
    env.db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES ('Shared Patient')"));
    const int patient = env.db.scalar(QStringLiteral("SELECT max(ptsysid) FROM ptdata")).toInt();
    env.db.exec(QStringLiteral("INSERT INTO Survey (PT_ID, Surv_Ans) VALUES (?, ?)"), {patient, QString(224, u'-')});
    const int shared = env.db.scalar(QStringLiteral("SELECT max(Sur_ID) FROM Survey")).toInt();
    const QString schema = env.db.scalar(QStringLiteral("SELECT current_schema()")).toString();

    QList<QProcess*> stations;
    for (const char* name : {"A", "B"}) {
        auto* p = new QProcess(this);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QString::fromLatin1(kStation), QString::fromLatin1(name));
        e.insert(QString::fromLatin1(kSchema), schema);
        e.insert(QStringLiteral("PELLORA_WORKSTATION_PATIENT"), QString::number(patient));
        e.insert(QStringLiteral("PELLORA_WORKSTATION_SURVEY"), QString::number(shared));
        p->setProcessEnvironment(e);
        p->start(QCoreApplication::applicationFilePath(), {});
        stations << p;
    }
    QStringList saved;
    QSet<QString> rewrites;
    int locked = 0;
    for (QProcess* p : stations) {
        QVERIFY(p->waitForFinished(kRunMs + 60000));
        const QString output = QString::fromUtf8(p->readAllStandardOutput());
        QVERIFY2(p->exitCode() == 0, qPrintable(output + QString::fromUtf8(p->readAllStandardError())));
        int ownSaves = 0;
        for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(u' ');
            if (words[0] == QLatin1String("saved")) {
                saved << words[1];
                ++ownSaves;
            } else if (words[0] == QLatin1String("rewrote")) {
                rewrites.insert(words[1]);
            } else {
                QCOMPARE(line, QStringLiteral("locked Could not update; currently locked."));
                ++locked;
            }
        }
        QVERIFY2(ownSaves > 0, "a workstation saved nothing");
    }
    qInfo("%lld new surveys, %lld rewrites, %d locked", qlonglong(saved.size()), qlonglong(rewrites.size()), locked);

    QStringList stored;
    QSqlQuery q = env.db.exec(QStringLiteral("SELECT qmaj1 FROM Survey WHERE Sur_ID <> ? ORDER BY qmaj1"), {shared});
    while (q.next())
        stored << q.value(0).toString();
    saved.sort();
    QCOMPARE(stored, saved); // each one there, none twice, nothing unsaved
    // The shared survey holds the last rewrite of one of the two.
    const QString last =
        env.db.scalar(QStringLiteral("SELECT qmaj1 FROM Survey WHERE Sur_ID = ?"), {shared}).toString();
    QVERIFY(rewrites.isEmpty() || rewrites.contains(last));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kStation))
        return workstation();
    TestTwoWorkstations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twoworkstations.moc"
