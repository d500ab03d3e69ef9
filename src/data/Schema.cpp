#include "data/Schema.h"

#include "core/AppError.h"
#include "data/Database.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Integer ids are 32-bit; "auto-number" is an INTEGER PRIMARY KEY AUTOINCREMENT so an id
// is never reused after a delete. Date-times are fixed-width text (DateText).
//
// The patient table's columns. Names compare without regard to letter case, like the
// other name columns; files before version 2 lack the COLLATE and get the table rebuilt.
const QString kPatientColumns = QStringLiteral(R"(
        ptsysid INTEGER PRIMARY KEY AUTOINCREMENT,
        ptid TEXT,
        ptname TEXT COLLATE NOCASE,
        ptphone TEXT,
        ptSex INTEGER,
        ptAgeRef INTEGER,
        ptVegetarian INTEGER)");
const QString kPatientColumnNames = QStringLiteral("ptsysid, ptid, ptname, ptphone, ptSex, ptAgeRef, ptVegetarian");

const char* const kTables[] = {
    R"(CREATE TABLE IF NOT EXISTS Survey (
        Sur_ID INTEGER PRIMARY KEY AUTOINCREMENT,
        PT_ID INTEGER REFERENCES ptdata(ptsysid) ON DELETE CASCADE,
        Surv_Dat TEXT,
        Surv_Ans TEXT,
        qmaj1 TEXT, qmaj2 TEXT, qmaj3 TEXT, qmaj4 TEXT, qmaj5 TEXT,
        ForReview INTEGER DEFAULT 0,
        Display INTEGER DEFAULT 0))",
    "CREATE INDEX IF NOT EXISTS Survey_PT_ID ON Survey(PT_ID)",
    R"(CREATE TABLE IF NOT EXISTS Vitamins (
        VitID INTEGER PRIMARY KEY AUTOINCREMENT,
        Vit TEXT COLLATE NOCASE,
        VitDesc TEXT,
        AnswerLink TEXT,
        AnswerLinkS TEXT,
        TmpCount INTEGER DEFAULT 0,
        TmpCountS INTEGER DEFAULT 0,
        VitsperDay INTEGER,
        NumberperDay INTEGER,
        VitSugestions TEXT,
        TabSheetName TEXT,
        Alert INTEGER,
        AlertText TEXT,
        HasChanged INTEGER,
        Vegetarian INTEGER,
        SupType INTEGER,
        SupBotQuans TEXT,
        DefBotQuan TEXT,
        CRGInfo TEXT,
        UA TEXT, BF TEXT, TenAM TEXT, Lunch TEXT, ThreePM TEXT, Supper TEXT, SevenPM TEXT, BS TEXT))",
    R"(CREATE TABLE IF NOT EXISTS Protocols (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        ProtocolName TEXT COLLATE NOCASE,
        ProtocolVits TEXT,
        ProtocolHits TEXT,
        Add_Comments TEXT,
        Alert INTEGER,
        AlertText TEXT,
        HasChanged INTEGER))",
    R"(CREATE TABLE IF NOT EXISTS SupSch (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        PatID INTEGER REFERENCES ptdata(ptsysid) ON DELETE CASCADE,
        SurID INTEGER,
        Supplement TEXT,
        VitInfo TEXT,
        BotCount INTEGER,
        Numperday INTEGER,
        Timesperday INTEGER,
        Instructions TEXT,
        expdate TEXT,
        Tabsheet TEXT,
        UA TEXT, BF TEXT, TenAM TEXT, Lunch TEXT, ThreePM TEXT, Supper TEXT, SevenPM TEXT, BS TEXT))",
    // A patient's schedule by refill date (the schedule browser); also serves PatID alone.
    "CREATE INDEX IF NOT EXISTS SupSch_PatID_expdate ON SupSch(PatID, expdate)",
    "CREATE INDEX IF NOT EXISTS SupSch_SurID ON SupSch(SurID)",
    "CREATE INDEX IF NOT EXISTS SupSch_expdate ON SupSch(expdate)",
    R"(CREATE TABLE IF NOT EXISTS CoData (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        CoName TEXT, CoAddress TEXT, CoCity TEXT, CoState TEXT, CoZip TEXT, CoPhone TEXT, CoFax TEXT,
        CoPrac1 TEXT, CoPrac2 TEXT, CoPrac3 TEXT, CoPrac4 TEXT, CoPrac5 TEXT))",
    R"(CREATE TABLE IF NOT EXISTS ProgInfo (
        ProdSelect INTEGER,
        progversion TEXT,
        CatalogueStamp INTEGER NOT NULL DEFAULT 0))", // added to older files as kCatalogueStampColumn
    R"(CREATE TABLE IF NOT EXISTS Documents (
        artname TEXT COLLATE NOCASE,
        artdesc TEXT))",
    R"(CREATE TABLE IF NOT EXISTS Errorfile (
        ErrTimeStamp TEXT,
        ErrNum INTEGER,
        ErrDesc TEXT,
        ErrFormName TEXT,
        ErrCallfrm TEXT,
        erruser TEXT))",
    // Work tables: kept for compatibility; analysis runs in memory and leaves them empty.
    R"(CREATE TABLE IF NOT EXISTS Groups (
        groupname TEXT,
        GroupTotal INTEGER))",
    R"(CREATE TABLE IF NOT EXISTS _grouptmp (
        groupname TEXT,
        GroupTotal INTEGER,
        GRank INTEGER))",
    R"(CREATE TABLE IF NOT EXISTS _surveytmp (
        Vit TEXT, VitDesc TEXT, TmpCount INTEGER, TmpCountS INTEGER DEFAULT 0,
        VitsperDay INTEGER, NumberperDay INTEGER, VitSugestions TEXT, TabSheetName TEXT,
        Alert INTEGER, AlertText TEXT, Vegetarian INTEGER, SupType INTEGER, SupBotQuans TEXT,
        DefBotQuan TEXT, CRGInfo TEXT,
        UA TEXT, BF TEXT, TenAM TEXT, Lunch TEXT, ThreePM TEXT, Supper TEXT, SevenPM TEXT, BS TEXT))",
    R"(CREATE TABLE IF NOT EXISTS _CompTotals (
        Surv_date TEXT,
        GroupOne TEXT,
        GroupOneScore INTEGER,
        GroupTwo TEXT,
        GroupTwoScore INTEGER))",
};

// Every statement is CREATE ... IF NOT EXISTS, so this also fills the gaps of an older file.
void createMissing(Database& db) {
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ptdata (%1)").arg(kPatientColumns));
    for (const char* statement : kTables)
        db.exec(QString::fromUtf8(statement));
}

// Every write to the catalogue gives ProgInfo.CatalogueStamp a new random value, so a reader
// on any connection can tell whether its copy is still current. Triggers, so that no writer
// can forget it; random rather than counted, so that a rolled-back write or a restored file
// never brings back a value some reader already holds for a different catalogue. TmpCount
// and TmpCountS are work columns an older workflow writes during analysis, not catalogue.
const char* const kCatalogueStampColumn = "CatalogueStamp INTEGER NOT NULL DEFAULT 0";
const char* const kCatalogueTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS Vitamins_stamp_insert AFTER INSERT ON Vitamins "
    "BEGIN UPDATE ProgInfo SET CatalogueStamp = random(); END",
    "CREATE TRIGGER IF NOT EXISTS Vitamins_stamp_update AFTER UPDATE OF VitID, Vit, VitDesc, AnswerLink, "
    "AnswerLinkS, VitsperDay, NumberperDay, VitSugestions, TabSheetName, Alert, AlertText, HasChanged, Vegetarian, "
    "SupType, SupBotQuans, DefBotQuan, CRGInfo, UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS ON Vitamins "
    "BEGIN UPDATE ProgInfo SET CatalogueStamp = random(); END",
    "CREATE TRIGGER IF NOT EXISTS Vitamins_stamp_delete AFTER DELETE ON Vitamins "
    "BEGIN UPDATE ProgInfo SET CatalogueStamp = random(); END",
    "CREATE TRIGGER IF NOT EXISTS Protocols_stamp_insert AFTER INSERT ON Protocols "
    "BEGIN UPDATE ProgInfo SET CatalogueStamp = random(); END",
    "CREATE TRIGGER IF NOT EXISTS Protocols_stamp_update AFTER UPDATE ON Protocols "
    "BEGIN UPDATE ProgInfo SET CatalogueStamp = random(); END",
    "CREATE TRIGGER IF NOT EXISTS Protocols_stamp_delete AFTER DELETE ON Protocols "
    "BEGIN UPDATE ProgInfo SET CatalogueStamp = random(); END",
};

// The nutrients of each product with an adult upper limit, and the limits: the combined-dose
// check of a schedule reads them. Filled from the catalogue sources; empty tables mean no check.
const char* const kNutrientTables[] = {
    R"(CREATE TABLE IF NOT EXISTS VitNutrient (
        VitID INTEGER NOT NULL REFERENCES Vitamins(VitID) ON DELETE CASCADE,
        Nutrient TEXT NOT NULL,
        Amount REAL NOT NULL,
        PRIMARY KEY (VitID, Nutrient)))",
    R"(CREATE TABLE IF NOT EXISTS NutrientLimit (
        Nutrient TEXT PRIMARY KEY,
        Caption TEXT NOT NULL,
        Unit TEXT NOT NULL,
        UpperLimit REAL NOT NULL))",
};

void addNutrientTables(Database& db) {
    for (const char* statement : kNutrientTables)
        db.exec(QString::fromLatin1(statement));
}

QStringList column(Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Read before anything is written, so a file that is not ours stays as it was.
void refuseForeignFile(Database& db) {
    if (Schema::holdsPermanentTables(column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))))
        return;
    const QString path = db.filePath();
    // Closed, so that nothing done on the way out (emptying the work tables) can touch it.
    db.close();
    throw Database::notAPelloraDatabase(path);
}

// A ProgInfo table that createMissing made has the column already; one from before version 3 lacks it.
void addCatalogueStamp(Database& db) {
    const QString present = QStringLiteral(
        "SELECT count(*) FROM pragma_table_info('ProgInfo') WHERE name = 'CatalogueStamp' COLLATE NOCASE");
    if (db.scalar(present).toInt() == 0)
        db.exec(QStringLiteral("ALTER TABLE ProgInfo ADD COLUMN %1").arg(QLatin1String(kCatalogueStampColumn)));
    for (const char* statement : kCatalogueTriggers)
        db.exec(QString::fromLatin1(statement));
}

// Article names are document file names: one row per name whatever its letter case, stored
// in lower case. Older files may hold the same name twice; the first row stays.
void uniqueArticleNames(Database& db) {
    db.exec(QStringLiteral("UPDATE Documents SET artname = lower(artname)"));
    db.exec(QStringLiteral("DELETE FROM Documents WHERE rowid NOT IN "
                           "(SELECT min(rowid) FROM Documents GROUP BY lower(artname))"));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS Documents_artname ON Documents(artname COLLATE NOCASE)"));
}

bool patientNamesIgnoreCase(Database& db) {
    static const QRegularExpression nocase(QStringLiteral(R"(\bptname\s+TEXT\s+COLLATE\s+NOCASE\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString sql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND "
                                                 "name = 'ptdata' COLLATE NOCASE"))
                            .toString();
    return nocase.match(sql).hasMatch();
}

int foreignKeyViolations(Database& db) {
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA foreign_key_check"));
    int count = 0;
    while (q.next())
        ++count;
    return count;
}

// SQLite cannot change a column's collation: the table is copied into a new one, ids and
// all. Surveys and schedules refer to ptdata by name and keep their rows, because dropping
// the old table with foreign keys on would delete them by cascade.
void rebuildPatientTable(Database& db) {
    if (db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt() != 0)
        throw AppError(ErrorNumber::EngineFailure,
                       QStringLiteral("The patient table cannot be rebuilt while foreign keys are enforced."));
    const int violationsBefore = foreignKeyViolations(db);
    const QStringList dependents =
        column(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND "
                                  "tbl_name = 'ptdata' COLLATE NOCASE AND sql IS NOT NULL"));
    const QVariant sequence =
        db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'ptdata' COLLATE NOCASE"));

    db.exec(QStringLiteral("CREATE TABLE ptdata_v2 (%1)").arg(kPatientColumns));
    db.exec(QStringLiteral("INSERT INTO ptdata_v2 (%1) SELECT %1 FROM ptdata").arg(kPatientColumnNames));
    db.exec(QStringLiteral("DROP TABLE ptdata"));
    db.exec(QStringLiteral("ALTER TABLE ptdata_v2 RENAME TO ptdata"));
    for (const QString& sql : dependents)
        db.exec(sql);
    // The copy only knows the highest id still present; ids of deleted patients must not
    // be given out again.
    db.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'ptdata'"));
    db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) "
                           "SELECT 'ptdata', max(coalesce(?, 0), coalesce(max(ptsysid), 0)) FROM ptdata"),
            {sequence});

    if (foreignKeyViolations(db) > violationsBefore)
        throw AppError(ErrorNumber::EngineFailure,
                       QStringLiteral("Rebuilding the patient table would leave surveys or schedules without "
                                      "their patient."));
}

// Name searches ignore letter case in every language: each searched name column has a copy
// folded by Qt, indexed, which every writer of this program sets with the name; a search
// folds a row some other writer left without it on the fly. Triggers
// could not do it: a connection without the casefold() function (an older version, a tool)
// could then write no name at all.
struct FoldedName {
    const char* table;
    const char* column;
    const char* folded;
};
const FoldedName kFoldedNames[] = {
    {"ptdata", "ptname", "ptnamefold"},
    {"Vitamins", "Vit", "Vitfold"},
    {"Protocols", "ProtocolName", "ProtocolNamefold"},
};

void addFoldedNames(Database& db) {
    for (const FoldedName& f : kFoldedNames) {
        const QString table = QLatin1String(f.table);
        const QString folded = QLatin1String(f.folded);
        const QString present =
            QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name = '%2' COLLATE NOCASE")
                .arg(table, folded);
        if (db.scalar(present).toInt() == 0)
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(table, folded));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1(%2)").arg(table, folded));
    }
    Schema::refreshFoldedNames(db);
}

// PRAGMA foreign_keys is ignored inside a transaction, so it is switched around one.
class ForeignKeysOff {
public:
    explicit ForeignKeysOff(Database& db) : m_db(db) { m_db.exec(QStringLiteral("PRAGMA foreign_keys=OFF")); }
    ~ForeignKeysOff() {
        try {
            if (m_db.isOpen())
                m_db.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        } catch (const AppError&) {
            // Nothing to add to the failure already on its way.
        }
    }
    ForeignKeysOff(const ForeignKeysOff&) = delete;
    ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

private:
    Database& m_db;
};

} // namespace

namespace Schema {

const QStringList& permanentTables() {
    static const QStringList tables{
        QStringLiteral("ptdata"),    QStringLiteral("survey"),    QStringLiteral("vitamins"),
        QStringLiteral("protocols"), QStringLiteral("supsch"),    QStringLiteral("codata"),
        QStringLiteral("proginfo"),  QStringLiteral("documents"), QStringLiteral("errorfile")};
    return tables;
}

bool holdsPermanentTables(const QStringList& tableNames) {
    QSet<QString> present;
    for (const QString& name : tableNames)
        present.insert(name.toLower());
    for (const QString& table : permanentTables())
        if (!present.contains(table))
            return false;
    return true;
}

bool addedByUpgrade(const QString& table, const QString& column) {
    static const QSet<QString> added{QStringLiteral("proginfo.cataloguestamp"), QStringLiteral("ptdata.ptnamefold"),
                                     QStringLiteral("vitamins.vitfold"), QStringLiteral("protocols.protocolnamefold")};
    return added.contains(table + u'.' + column);
}

void refreshFoldedNames(Database& db) {
    // casefold() is Qt's folding, registered on every connection this program opens.
    for (const FoldedName& f : kFoldedNames)
        db.exec(QStringLiteral("UPDATE %1 SET %3 = casefold(%2) WHERE %3 IS NOT casefold(%2)")
                    .arg(QLatin1String(f.table), QLatin1String(f.column), QLatin1String(f.folded)));
}

void create(Database& db) {
    db.transaction([&] {
        createMissing(db);
        addCatalogueStamp(db);
        addNutrientTables(db);
        addFoldedNames(db);
        uniqueArticleNames(db);
        db.setUserVersion(CurrentVersion);
    });
}

void upgrade(Database& db) {
    refuseForeignFile(db);
    db.useRollbackJournal();
    if (db.userVersion() >= CurrentVersion)
        return;
    ForeignKeysOff off(db);
    // The write lock first: two workstations starting on an old file must not both upgrade it.
    db.immediateTransaction([&] {
        if (db.userVersion() >= CurrentVersion)
            return;
        // Version 0 is a file from before versioning; version 1 compares names by letter case;
        // version 2 has no catalogue stamp; version 3 lacks the schedule's date index.
        createMissing(db);
        if (!patientNamesIgnoreCase(db))
            rebuildPatientTable(db);
        addCatalogueStamp(db);
        // Version 3 indexed SupSch by PatID alone; the two-column index replaces it.
        db.exec(QStringLiteral("DROP INDEX IF EXISTS SupSch_PatID"));
        // Version 4 has no nutrient tables; the next catalogue update fills them.
        addNutrientTables(db);
        // Version 4 lacks the case-folded name columns.
        addFoldedNames(db);
        // Version 4 allowed an article name twice.
        uniqueArticleNames(db);
        db.setUserVersion(CurrentVersion);
    });
}

} // namespace Schema
