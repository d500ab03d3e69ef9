// A child for the kill and two-process tests: repeats one write path on a database until it
// is killed or its time is up, and after each write that committed appends a line to a
// ledger the parent checks the database against.
//
//   reliability_writer <path> <data folder> <ledger> [milliseconds] [tag]
//
// Paths: patient, survey, schedule, backup, restore.

#include "core/AppError.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "patients/Patients.h"
#include "supplements/ScheduleStore.h"
#include "survey/SurveyState.h"
#include "survey/SurveyStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

// Every line reaches the kernel before the next write starts, so a kill loses none.
class Ledger {
public:
    explicit Ledger(const QString& path) : m_file(path) {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            std::exit(3);
    }
    void add(const QString& line) { m_file.write((line + u'\n').toUtf8()); }

private:
    QFile m_file;
};

int firstPatient(Database& db) {
    const QVariant id = db.scalar(QStringLiteral("SELECT min(ptsysid) FROM ptdata"));
    if (!id.isNull())
        return id.toInt();
    PatientRecord p;
    p.ptname = QStringLiteral("Writer Patient");
    return Patients::AddPatient(db, p);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString path = args[1];
    const QDir data(args[2]);
    const QString database = data.filePath(QStringLiteral("qn.mdb"));
    Ledger ledger(args[3]);
    const qint64 runFor = args.size() > 4 ? args[4].toLongLong() : -1;
    const QString tag = args.size() > 5 ? args[5] : QStringLiteral("k");

    Database db;
    if (path != QLatin1String("restore"))
        db.open(database);
    const int patient = path == QLatin1String("survey") || path == QLatin1String("schedule") ? firstPatient(db) : 0;
    const QString backups = QDir(args[2] + QStringLiteral("/../backups")).absolutePath();

    std::printf("ready\n");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; runFor < 0 || clock.elapsed() < runFor; ++i) {
        try {
            if (path == QLatin1String("patient")) {
                PatientRecord p;
                p.ptname = QStringLiteral("%1-%2").arg(tag).arg(i);
                Patients::AddPatient(db, p);
                ledger.add(QStringLiteral("ptdata ptname ") + p.ptname);
            } else if (path == QLatin1String("survey")) {
                SurveyState survey;
                survey.SurveyAnswers.setComplaint(0, QStringLiteral("%1-%2").arg(tag).arg(i));
                SaveSurvey(db, QDateTime::currentDateTime(), patient, survey, false, false);
                ledger.add(QStringLiteral("Survey Sur_ID %1").arg(survey.CurrentSurveyId));
            } else if (path == QLatin1String("schedule")) {
                QList<ScheduleRecord> rows;
                for (int r = 0; r < 3; ++r) {
                    ScheduleRecord row;
                    row.PatID = patient;
                    row.Supplement = QStringLiteral("%1-%2-%3").arg(tag).arg(i).arg(r);
                    rows << row;
                }
                for (const int id : ScheduleStore::Store(db, rows))
                    ledger.add(QStringLiteral("SupSch ID %1").arg(id));
            } else if (path == QLatin1String("backup")) {
                const QString name = QStringLiteral("%1-%2").arg(tag).arg(i);
                db.exec(QStringLiteral("INSERT INTO ptdata (ptname) VALUES (?)"), {QStringLiteral("b-") + name});
                Backup::copyLiveDatabase(database, QDir(backups).filePath(QStringLiteral("b.dbk")));
                ledger.add(QStringLiteral("backup ") + name);
            } else if (path == QLatin1String("restore")) {
                const QString from = QDir(backups).filePath(i % 2 ? QStringLiteral("a.dbk") : QStringLiteral("b.dbk"));
                Backup::commitRestore(Backup::stageRestore(from, database), database);
                ledger.add(QStringLiteral("restore %1").arg(i % 2));
            } else {
                return 2;
            }
        } catch (const AppError& e) {
            if (e.number() != ErrorNumber::RecordLocked) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
            ledger.add(QStringLiteral("locked"));
        }
    }
    return 0;
}
