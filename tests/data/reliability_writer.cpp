// A child for the kill and two-process tests: repeats one write path on a database until it
// is killed or its time is up, and after each write that committed appends a line to a
// ledger the parent checks the database against.
//
//   reliability_writer <path> <data folder> <ledger> [milliseconds] [tag]
//
// Paths: patient, survey, schedule, backup, restore, catalogue, migration. The last two use a
// program folder "program" beside the data folder, where the catalogues to import are kept.

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/Backup.h"
#include "data/DataUpdate.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "patients/Patients.h"
#include "supplements/ScheduleStore.h"
#include "support/RecordingMessages.h"
#include "survey/SurveyState.h"
#include "survey/SurveyStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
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

// Made under another name and renamed, so that a file of that name is always whole.
template <typename Fill> void makeDatabaseFile(const QString& path, Fill fill) {
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial + QStringLiteral("-journal"));
    {
        Database db;
        db.create(partial);
        Schema::create(db);
        db.transaction([&] { fill(db); });
    }
    if (!QFile::remove(path) && QFileInfo::exists(path))
        std::exit(3);
    if (!QFile::rename(partial, path))
        std::exit(3);
}

// A delivered catalogue of its own: products and protocols named after it, so that a mix of two
// is seen. Sized so that an import takes long enough to be caught half-way.
void makeCatalogue(const QString& path, const QString& name, int products) {
    if (QFileInfo::exists(path))
        return;
    makeDatabaseFile(path, [&](Database& db) {
        for (int i = 1; i <= products; ++i)
            db.exec(QStringLiteral("INSERT INTO Vitamins (VitID, Vit, VitDesc, AnswerLink, VitsperDay, NumberperDay, "
                                   "TabSheetName, HasChanged, SupType, SupBotQuans, DefBotQuan, UA, BF, TenAM, "
                                   "Lunch, ThreePM, Supper, SevenPM, BS) VALUES (?, ?, ?, '|1|2|', 1, 2, ?, 0, 0, "
                                   "'|90|180|', '90', '1', '0', '0', '1', '0', '0', '0', '0')"),
                    {i, QStringLiteral("%1 product %2").arg(name).arg(i), QString(200, u'd'),
                     QStringLiteral("%1%2.pdf").arg(name).arg(i)});
        for (int i = 1; i <= products / 10; ++i)
            db.exec(QStringLiteral("INSERT INTO Protocols (ID, ProtocolName, ProtocolVits, HasChanged) "
                                   "VALUES (?, ?, ?, 0)"),
                    {i, QStringLiteral("%1 protocol %2").arg(name).arg(i), QString(500, u'v')});
    });
}

// A newly delivered layout, with one product of its own that the migration carries in beside
// the clinic's, under a key the clinic has not used.
QString makeDeliveredDatabase(const QString& path, const QString& database, const QString& product) {
    qlonglong key = 0;
    {
        Database live;
        live.open(database);
        key = live.scalar(QStringLiteral("SELECT coalesce(max(VitID), 0) + 1 FROM Vitamins")).toLongLong();
    }
    makeDatabaseFile(path, [&](Database& db) {
        db.exec(QStringLiteral("DELETE FROM ProgInfo"));
        db.exec(QStringLiteral("INSERT INTO ProgInfo (ProdSelect, progversion) VALUES (0, 'delivered')"));
        db.exec(QStringLiteral("INSERT INTO Vitamins (VitID, Vit) VALUES (?, ?)"), {key, product});
    });
    return product;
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

    const QString program = QDir(args[2] + QStringLiteral("/../program")).absolutePath();
    Settings settings(args[3] + QStringLiteral(".conf"));
    RecordingMessages messages;
    Clock today;
    Services services(settings, messages, today);
    services.DataFolder = data.absolutePath();
    services.ProgramFolder = program;
    const QStringList catalogues{QDir(program).filePath(QStringLiteral("catalogue-a.mdb")),
                                 QDir(program).filePath(QStringLiteral("catalogue-b.mdb"))};
    if (path == QLatin1String("catalogue") || path == QLatin1String("migration"))
        QDir().mkpath(program);
    if (path == QLatin1String("catalogue")) {
        makeCatalogue(catalogues[0], QStringLiteral("A"), 300);
        makeCatalogue(catalogues[1], QStringLiteral("B"), 200);
    }

    Database db;
    if (path != QLatin1String("restore") && path != QLatin1String("catalogue") && path != QLatin1String("migration"))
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
            } else if (path == QLatin1String("catalogue")) {
                // Delivered into the data folder as the start-up does it, then imported.
                const QString update = data.filePath(QStringLiteral("_update.mdb"));
                Files::SideFile side(update);
                {
                    QFile from(catalogues[i % 2]);
                    QFile to(side.path());
                    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly) ||
                        to.write(from.readAll()) != from.size())
                        return 3;
                }
                Files::replace(side.path(), update);
                side.keep();
                messages.answers << RecordingMessages::Answer::Yes << RecordingMessages::Answer::Yes;
                // A refused file is reported and deleted, and the import still says it went well.
                if (!DataUpdate::ImportCatalogue(services, {}) ||
                    std::any_of(messages.entries.cbegin(), messages.entries.cend(),
                                [](const RecordingMessages::Entry& e) { return e.kind == u"show"; })) {
                    std::fprintf(stderr, "%s\n", qPrintable(messages.texts().join(u'\n')));
                    return 1;
                }
                ledger.add(QStringLiteral("catalogue %1").arg(i % 2));
                messages.clear();
            } else if (path == QLatin1String("migration")) {
                const QString product =
                    makeDeliveredDatabase(QDir(program).filePath(QStringLiteral("_qn.mdb")), database,
                                          QStringLiteral("shipped-%1-%2").arg(tag).arg(i));
                if (!DataUpdate::MigrateDatabase(services, {})) {
                    std::fprintf(stderr, "%s\n", qPrintable(messages.texts().join(u'\n')));
                    return 1;
                }
                ledger.add(QStringLiteral("Vitamins Vit ") + product);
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
