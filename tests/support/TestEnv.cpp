/*
 * Builds one isolated test world. The database is either a file in a temporary folder or, when the
 * engine variable selects the server, a fresh schema in a shared server database reached through
 * one process-wide admin connection. Both paths then create the schema, add the ProgInfo row, and
 * wire a Session to a settings file in the folder, recording messages, a fixed clock and a
 * recording word processor. The destructor drops the server schema, and the temporary folder takes
 * the file with it.
 */
#include "support/TestEnv.h"

#include "data/Schema.h"
#include "support/RecordingEngine.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// This folder holds the "server" address file and the "pgpass" file that serverAddress reads.
QString serverState() {
    return qEnvironmentVariable("PELLORA_TEST_SERVER_STATE");
}

// The cluster's maintenance connection, on the database the tests share.
Database& admin() {
    // Never destroyed: the driver's registry is gone by the time statics are.
    static Database* db = new Database;
    // One connection serves every TestEnv in the process. It is opened on first use and reopened
    // if found closed.
    if (!db->isOpen())
        db->openServer(TestEnv::serverAddress());
    return *db;
}

ServerAddress withSchema(ServerAddress a, const QString& schema) {
    // This adds an "options" connection parameter that sets search_path to the test schema first,
    // so unqualified tables are created and found there while public stays reachable.
    a.options.append({QStringLiteral("options"), QStringLiteral("-csearch_path=%1,public").arg(schema)});
    return a;
}

// A process-wide counter that gives each TestEnv a distinct schema number. For example, with pid
// 4321 the third environment gets t4321_2.
QAtomicInt g_schemas;

} // namespace

bool TestEnv::onServer() {
    return qEnvironmentVariable("PELLORA_TEST_ENGINE") == QLatin1String("postgresql");
}

ServerAddress TestEnv::serverAddress() {
    QFile f(QDir(serverState()).filePath(QStringLiteral("server")));
    // qFatal ends the whole test run, not just the current test, when the address file is missing.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("the test database server is not running (no %s)", qPrintable(f.fileName()));
    // The password is where a user keeps it, never in the address.
    qputenv("PGPASSFILE", QDir(serverState()).filePath(QStringLiteral("pgpass")).toLocal8Bit());
    return ServerAddress::parse(QString::fromUtf8(f.readAll()).trimmed());
}

void TestEnv::openSecond(Database& other) const {
    // An empty m_schema means file mode, so the second connection opens the same file.
    if (m_schema.isEmpty())
        other.open(dbPath());
    else
        other.openServer(withSchema(serverAddress(), m_schema));
}

TestEnv::TestEnv() {
    if (!m_dir.isValid())
        qFatal("cannot create a temporary folder");
    if (onServer()) {
        // A schema of its own per test: as empty as a new database, and far quicker to make.
        m_schema =
            QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(g_schemas.fetchAndAddRelaxed(1));
        // The drop first clears a schema with the same name left over by an earlier run.
        admin().exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        admin().exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
        db.openServer(withSchema(serverAddress(), m_schema));
    } else {
        db.create(dbPath());
    }
    // The schema and the ProgInfo row are created the same way on both backends, after the
    // connection is open.
    Schema::create(db);
    db.exec(QStringLiteral("INSERT INTO ProgInfo (ProdSelect, progversion) VALUES (0, '1.0.0')"));
    // The settings file sits in the temporary folder, so no test reads or changes the user's real
    // settings.
    settings = std::make_unique<Settings>(QDir(folder()).filePath(QStringLiteral("Pellora.conf")));
    settings->setDefaultDataFolder(folder());
    // A fixed clock makes time-dependent output identical on every run.
    clock.setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
    session = std::make_unique<Session>(db, *settings, messages, clock);
    session->ProgramFolder = builtProgramFolder();
    session->MediaFolder = QDir(session->ProgramFolder).filePath(QStringLiteral("media"));
    session->DataFolder = folder();
    session->DraftFolder = QDir(folder()).filePath(QStringLiteral("drafts"));
    // Exit requests are recorded in exitCodes instead of ending the process. The hook captures
    // this, so the session must not outlive the TestEnv.
    session->exitHook = [this](int code) { exitCodes << code; };
    session->errorLog = &errorLog;
    // No test starts an office or reaches a printer unless it brings its own word processor.
    session->WordProcessor = std::make_shared<RecordingEngine>();
    // No system printer dialog in a test: the printer as it stands is taken.
    session->PrinterDialog = [](QPrinter&, QWidget*) { return true; };
}

TestEnv::~TestEnv() {
    db.close();
    // Only server mode has a schema to drop. In file mode the database goes away with the
    // temporary folder.
    if (!m_schema.isEmpty())
        admin().exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
}

QString TestEnv::dbPath() const {
    return QDir(folder()).filePath(QStringLiteral("qn.mdb"));
}

// Inserts four catalogue rows in one transaction. Each dose count fills BF, Lunch and Supper in
// turn with perDose and leaves the rest "0". For example, Beta Enzyme (2 per dose, 2 doses) gives
// BF "2", Lunch "2", Supper "0". AlertText is NULL whenever alert is 0.
void TestEnv::loadSmallCatalogue() {
    const QString sql = QStringLiteral(
        "INSERT INTO Vitamins (Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, NumberperDay, VitSugestions, "
        "TabSheetName, Alert, AlertText, HasChanged, Vegetarian, SupType, SupBotQuans, DefBotQuan, CRGInfo, "
        "UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, '0', ?, '0', ?, '0', ?, '0', '0')");
    struct Row {
        const char* name;
        const char* link;
        const char* linkS;
        int perDose, doses, alert, vegetarian, type;
        const char* bottles;
        const char* defBottle;
    };
    const Row rows[] = {
        {"Alpha Complex", "|1|2|3|", "|4|", 1, 3, 0, 1, 0, "|90|180|", "90"},
        {"Beta Enzyme", "|1|11|21|", "|2|", 2, 2, 1, 0, 0, "|60|", "60"},
        {"Gamma Herb", "|2|3|", "|1|", 1, 2, 0, 1, 1, "|100|", "100"},
        {"Delta Root", "|224|", "|223|", 1, 1, 0, 0, 1, "|0|", "0"},
    };
    db.transaction([&] {
        for (const Row& r : rows) {
            const QString name = QString::fromLatin1(r.name);
            db.exec(sql, {name, name + QStringLiteral(" description"), QString::fromLatin1(r.link),
                          QString::fromLatin1(r.linkS), r.perDose, r.doses,
                          QStringLiteral("Take %1 supplement(s) %2 times per day.").arg(r.perDose).arg(r.doses),
                          name + QStringLiteral(".pdf"), r.alert,
                          r.alert ? QVariant(QStringLiteral("A clinical note.")) : QVariant(), r.vegetarian, r.type,
                          QString::fromLatin1(r.bottles), QString::fromLatin1(r.defBottle), QStringLiteral("Reference"),
                          QString::number(r.doses >= 1 ? r.perDose : 0), QString::number(r.doses >= 2 ? r.perDose : 0),
                          QString::number(r.doses >= 3 ? r.perDose : 0)});
        }
    });
}

// These are empty strings when the variables are unset.
QString builtProgramFolder() {
    return qEnvironmentVariable("PELLORA_PROGRAM_DIR");
}
QString sourceFolder() {
    return qEnvironmentVariable("PELLORA_SOURCE_DIR");
}
