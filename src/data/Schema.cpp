#include "data/Schema.h"

#include "core/AppError.h"
#include "data/Database.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace {

using Engine = Database::Engine;

// The layout, written once for both engines. Integer ids are 32-bit; an Id is assigned by
// the store and never reused after a delete. Date-times are fixed-width text (DateText).
// NoCase text compares and sorts without regard to letter case on both engines.
// Entry is a server's stand-in for a file's rowid where the table has a key of its own.
enum class Type { Id, Entry, Int, Stamp, Real, Text, NoCase };

struct Column {
    const char* name;
    Type type;
    const char* extra = nullptr; // DEFAULT, NOT NULL or REFERENCES, the same on both engines
    bool serverOnly = false;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    const char* constraint = nullptr; // a table constraint, the same on both engines
};

struct Index {
    const char* name;
    const char* table;
    const char* columns;
    bool serverOnly = false;
};

const char* const kCascadeToPatient = "REFERENCES ptdata(ptsysid) ON DELETE CASCADE";

std::vector<Column> timesOfDay() {
    std::vector<Column> out;
    for (const char* name : {"UA", "BF", "TenAM", "Lunch", "ThreePM", "Supper", "SevenPM", "BS"})
        out.push_back({name, Type::Text});
    return out;
}

std::vector<Column> operator+(std::vector<Column> a, const std::vector<Column>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The patient table first: the others refer to it. Files before version 2 lack the
// case-insensitive ptname and get the table rebuilt.
const std::vector<Table>& tables() {
    static const std::vector<Table> all{
        {"ptdata",
         {{"ptsysid", Type::Id},
          {"ptid", Type::Text},
          {"ptname", Type::NoCase},
          {"ptphone", Type::Text},
          {"ptSex", Type::Int},
          {"ptAgeRef", Type::Int},
          {"ptVegetarian", Type::Int},
          {"ptnamefold", Type::Text}}}, // added to older files by addFoldedNames
        {"Survey",
         {{"Sur_ID", Type::Id},
          {"PT_ID", Type::Int, kCascadeToPatient},
          {"Surv_Dat", Type::Text},
          {"Surv_Ans", Type::Text},
          {"qmaj1", Type::Text},
          {"qmaj2", Type::Text},
          {"qmaj3", Type::Text},
          {"qmaj4", Type::Text},
          {"qmaj5", Type::Text},
          {"ForReview", Type::Int, "DEFAULT 0"},
          {"Display", Type::Int, "DEFAULT 0"},
          // The supplements of the protocol attached to each complaint line, added by
          // addComplaintProtocols to older databases.
          {"qprot1", Type::Text},
          {"qprot2", Type::Text},
          {"qprot3", Type::Text},
          {"qprot4", Type::Text},
          {"qprot5", Type::Text}}},
        {"Vitamins", std::vector<Column>{{"VitID", Type::Id},
                                         {"Vit", Type::NoCase},
                                         {"VitDesc", Type::Text},
                                         {"AnswerLink", Type::Text},
                                         {"AnswerLinkS", Type::Text},
                                         {"TmpCount", Type::Int, "DEFAULT 0"},
                                         {"TmpCountS", Type::Int, "DEFAULT 0"},
                                         {"VitsperDay", Type::Int},
                                         {"NumberperDay", Type::Int},
                                         {"VitSugestions", Type::Text},
                                         {"TabSheetName", Type::Text},
                                         {"Alert", Type::Int},
                                         {"AlertText", Type::Text},
                                         {"HasChanged", Type::Int},
                                         {"Vegetarian", Type::Int},
                                         {"SupType", Type::Int},
                                         {"SupBotQuans", Type::Text},
                                         {"DefBotQuan", Type::Text},
                                         {"CRGInfo", Type::Text}} +
                         timesOfDay() + std::vector<Column>{{"Vitfold", Type::Text}}},
        {"Protocols",
         {{"ID", Type::Id},
          {"ProtocolName", Type::NoCase},
          {"ProtocolVits", Type::Text},
          {"ProtocolHits", Type::Text},
          {"Add_Comments", Type::Text},
          {"Alert", Type::Int},
          {"AlertText", Type::Text},
          {"HasChanged", Type::Int},
          {"ProtocolNamefold", Type::Text}}},
        // The nutrients of each product with an adult upper limit, and the limits: the combined-dose
        // check of a schedule reads them. Filled from the catalogue sources; empty tables mean no check.
        {"VitNutrient",
         {{"VitID", Type::Int, "NOT NULL REFERENCES Vitamins(VitID) ON DELETE CASCADE"},
          {"Nutrient", Type::Text, "NOT NULL"},
          {"Amount", Type::Real, "NOT NULL"}},
         "PRIMARY KEY (VitID, Nutrient)"},
        {"NutrientLimit",
         {{"Nutrient", Type::Text, "PRIMARY KEY"},
          {"Caption", Type::Text, "NOT NULL"},
          {"Unit", Type::Text, "NOT NULL"},
          {"UpperLimit", Type::Real, "NOT NULL"},
          {"rowid", Type::Entry, nullptr, true}}},
        {"SupSch", std::vector<Column>{{"ID", Type::Id},
                                       {"PatID", Type::Int, kCascadeToPatient},
                                       {"SurID", Type::Int},
                                       {"Supplement", Type::Text},
                                       {"VitInfo", Type::Text},
                                       {"BotCount", Type::Int},
                                       {"Numperday", Type::Int},
                                       {"Timesperday", Type::Int},
                                       {"Instructions", Type::Text},
                                       {"expdate", Type::Text},
                                       {"Tabsheet", Type::Text}} +
                       timesOfDay()},
        // A patient's safety profile, one row per item: a class code from the short list the
        // patient screens offer, or "other" with the clinician's own words in Detail. Every row of a
        // profile carries the day it was last confirmed.
        {"PtSafety",
         {{"ID", Type::Id},
          {"PatID", Type::Int, "NOT NULL REFERENCES ptdata(ptsysid) ON DELETE CASCADE"},
          {"Item", Type::Text, "NOT NULL"},
          {"Detail", Type::Text},
          {"AsOf", Type::Text, "NOT NULL"}}},
        {"CoData",
         {{"ID", Type::Id},
          {"CoName", Type::Text},
          {"CoAddress", Type::Text},
          {"CoCity", Type::Text},
          {"CoState", Type::Text},
          {"CoZip", Type::Text},
          {"CoPhone", Type::Text},
          {"CoFax", Type::Text},
          {"CoPrac1", Type::Text},
          {"CoPrac2", Type::Text},
          {"CoPrac3", Type::Text},
          {"CoPrac4", Type::Text},
          {"CoPrac5", Type::Text}}},
        // A file's tables have a rowid of their own, which readers of the one ProgInfo row and the
        // lists kept in entry order (articles, nutrient limits) use; a server's get it as a column.
        {"ProgInfo",
         {{"ProdSelect", Type::Int},
          {"progversion", Type::Text},
          {"CatalogueStamp", Type::Stamp, "NOT NULL DEFAULT 0"}, // added to older files by addCatalogueStamp
          {"rowid", Type::Id, nullptr, true},
          // When a backup last replaced a server's data, so that open workstations learn of it.
          {"RestoredAt", Type::Text, nullptr, true}}},
        {"Documents", {{"artname", Type::NoCase}, {"artdesc", Type::Text}, {"rowid", Type::Id, nullptr, true}}},
        {"Errorfile",
         {{"ErrTimeStamp", Type::Text},
          {"ErrNum", Type::Int},
          {"ErrDesc", Type::Text},
          {"ErrFormName", Type::Text},
          {"ErrCallfrm", Type::Text},
          {"erruser", Type::Text}}},
        // Work tables: kept for compatibility; analysis runs in memory and leaves them empty.
        {"Groups", {{"groupname", Type::Text}, {"GroupTotal", Type::Int}}},
        {"_grouptmp", {{"groupname", Type::Text}, {"GroupTotal", Type::Int}, {"GRank", Type::Int}}},
        {"_surveytmp", std::vector<Column>{{"Vit", Type::Text},
                                           {"VitDesc", Type::Text},
                                           {"TmpCount", Type::Int},
                                           {"TmpCountS", Type::Int, "DEFAULT 0"},
                                           {"VitsperDay", Type::Int},
                                           {"NumberperDay", Type::Int},
                                           {"VitSugestions", Type::Text},
                                           {"TabSheetName", Type::Text},
                                           {"Alert", Type::Int},
                                           {"AlertText", Type::Text},
                                           {"Vegetarian", Type::Int},
                                           {"SupType", Type::Int},
                                           {"SupBotQuans", Type::Text},
                                           {"DefBotQuan", Type::Text},
                                           {"CRGInfo", Type::Text}} +
                           timesOfDay()},
        {"_CompTotals",
         {{"Surv_date", Type::Text},
          {"GroupOne", Type::Text},
          {"GroupOneScore", Type::Int},
          {"GroupTwo", Type::Text},
          {"GroupTwoScore", Type::Int}}},
    };
    return all;
}

const Index kIndexes[] = {
    // A patient's surveys by date: the survey pickers, the comparison, PT_ID alone.
    {"Survey_PT_ID_Surv_Dat", "Survey", "PT_ID, Surv_Dat"},
    // The overdue list: the surveys not yet dismissed, oldest first, read from the index alone
    // (the answers make a survey's row long).
    {"Survey_Display_Surv_Dat", "Survey", "Display, Surv_Dat, Sur_ID, PT_ID"},
    // A patient's schedule by refill date (the schedule browser); also serves PatID alone.
    {"SupSch_PatID_expdate", "SupSch", "PatID, expdate"},
    {"SupSch_SurID", "SupSch", "SurID"},
    {"SupSch_expdate", "SupSch", "expdate"},
    {"PtSafety_PatID", "PtSafety", "PatID"},
    // The server sorts patients by name through it; a file's case-folded name index comes with
    // its own upgrade step.
    {"ptdata_ptname", "ptdata", "ptname", true},
};

QString typeText(Type type, Engine engine) {
    const bool server = engine == Engine::PostgreSQL;
    switch (type) {
    case Type::Id:
        return server ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                      : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case Type::Entry:
        return server ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY") : QStringLiteral("INTEGER");
    case Type::Int:
        return QStringLiteral("INTEGER");
    case Type::Stamp:
        return server ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    case Type::Real:
        return server ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case Type::Text:
        return QStringLiteral("TEXT");
    case Type::NoCase:
        return server ? QStringLiteral("CITEXT") : QStringLiteral("TEXT COLLATE NOCASE");
    }
    return {};
}

bool present(const Column& c, Engine engine) {
    return !c.serverOnly || engine == Engine::PostgreSQL;
}

QString columnText(const Column& c, Engine engine) {
    QString out = QLatin1String(c.name) + u' ' + typeText(c.type, engine);
    if (c.extra)
        out += u' ' + QLatin1String(c.extra);
    return out;
}

const Table& table(const char* name) {
    for (const Table& t : tables())
        if (qstrcmp(t.name, name) == 0)
            return t;
    Q_UNREACHABLE();
}

QString columnDefinitions(const Table& t, Engine engine) {
    QStringList out;
    for (const Column& c : t.columns)
        if (present(c, engine))
            out << columnText(c, engine);
    if (t.constraint)
        out << QLatin1String(t.constraint);
    return out.join(QStringLiteral(", "));
}

QString createTable(const Table& t, Engine engine) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(QLatin1String(t.name), columnDefinitions(t, engine));
}

const QString kPatientColumnNames = QStringLiteral("ptsysid, ptid, ptname, ptphone, ptSex, ptAgeRef, ptVegetarian");

// Every statement is CREATE ... IF NOT EXISTS, so this also fills the gaps of an older database.
void createMissing(Database& db) {
    const Engine engine = db.engine();
    for (const Table& t : tables())
        db.exec(createTable(t, engine));
    for (const Index& i : kIndexes)
        if (!i.serverOnly || engine == Engine::PostgreSQL)
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                        .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.columns)));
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

QStringList column(Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList tableNames(Database& db) {
    if (db.isServer())
        return column(db, QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                         "current_schema() AND table_type = 'BASE TABLE'"));
    return column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
}

// Read before anything is written, so a database that is not ours stays as it was.
void refuseForeignFile(Database& db) {
    if (Schema::holdsPermanentTables(tableNames(db)))
        return;
    const QString path = db.location();
    // Closed, so that nothing done on the way out (emptying the work tables) can touch it.
    db.close();
    throw Database::notAPelloraDatabase(path);
}

// The server's catalogue stamp: one function, one statement trigger per catalogue table.
void addServerCatalogueStamp(Database& db) {
    db.exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION pellora_catalogue_stamp() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "UPDATE ProgInfo SET CatalogueStamp = floor(random() * 9007199254740991)::bigint; RETURN NULL; END $$"));
    const QString vitaminColumns = QStringLiteral(
        "VitID, Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, NumberperDay, VitSugestions, TabSheetName, Alert, "
        "AlertText, HasChanged, Vegetarian, SupType, SupBotQuans, DefBotQuan, CRGInfo, UA, BF, TenAM, Lunch, ThreePM, "
        "Supper, SevenPM, BS");
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS Vitamins_stamp ON Vitamins"));
    db.exec(QStringLiteral("CREATE TRIGGER Vitamins_stamp AFTER INSERT OR DELETE OR UPDATE OF %1 ON Vitamins "
                           "FOR EACH STATEMENT EXECUTE FUNCTION pellora_catalogue_stamp()")
                .arg(vitaminColumns));
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS Protocols_stamp ON Protocols"));
    db.exec(QStringLiteral("CREATE TRIGGER Protocols_stamp AFTER INSERT OR DELETE OR UPDATE ON Protocols "
                           "FOR EACH STATEMENT EXECUTE FUNCTION pellora_catalogue_stamp()"));
}

// Adds a column an older database lacks; the definition starts with the column's name.
void addColumnIfMissing(Database& db, const QString& table, const QString& definition) {
    if (db.isServer()) {
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2").arg(table, definition));
        return;
    }
    const QString column = definition.section(u' ', 0, 0);
    if (!db.firstRow(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                     {table, column}))
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition));
}

// A ProgInfo table that createMissing made has the column already; one from before version 3 lacks it.
void addCatalogueStamp(Database& db) {
    addColumnIfMissing(db, QStringLiteral("ProgInfo"), QLatin1String(kCatalogueStampColumn));
    for (const char* statement : kCatalogueTriggers)
        db.exec(QString::fromLatin1(statement));
}

// Article names are document file names: one row per name whatever its letter case, stored
// in lower case. Older files may hold the same name twice; the first row stays. A server's
// names compare without letter case by their type.
void uniqueArticleNames(Database& db) {
    if (db.isServer()) {
        db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS Documents_artname ON Documents(artname)"));
        return;
    }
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

    db.exec(QStringLiteral("CREATE TABLE ptdata_v2 (%1)").arg(columnDefinitions(table("ptdata"), Engine::SQLite)));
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
    if (db.isServer()) {
        // The server's stand-in for the folding a file's connection registers; it only fills
        // names some other writer left unfolded (see refreshFoldedNames).
        db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION casefold(text) RETURNS text LANGUAGE sql IMMUTABLE "
                               "STRICT PARALLEL SAFE AS 'SELECT lower($1)'"));
    }
    for (const FoldedName& f : kFoldedNames) {
        const QString table = QLatin1String(f.table);
        const QString folded = QLatin1String(f.folded);
        if (db.isServer()) {
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1(%2)").arg(table, folded));
            continue;
        }
        addColumnIfMissing(db, table, folded + QStringLiteral(" TEXT"));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1(%2)").arg(table, folded));
    }
    Schema::refreshFoldedNames(db);
}

// Version 6 kept a complaint line's protocol only in memory, so a reprint lost it.
void addComplaintProtocols(Database& db) {
    for (int line = 1; line <= 5; ++line)
        addColumnIfMissing(db, QStringLiteral("Survey"), QStringLiteral("qprot%1 TEXT").arg(line));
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

// The server's layout: created in an empty database, gaps filled in an older one.
void serverLayout(Database& db) {
    createMissing(db);
    addServerCatalogueStamp(db);
    addFoldedNames(db);
    uniqueArticleNames(db);
    addComplaintProtocols(db);
    // Version 7 servers did not note restores.
    addColumnIfMissing(db, QStringLiteral("ProgInfo"), QStringLiteral("RestoredAt TEXT"));
    db.exec(QStringLiteral("DROP INDEX IF EXISTS Survey_PT_ID"));
    db.setUserVersion(Schema::CurrentVersion);
}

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
    static const QSet<QString> added{
        QStringLiteral("proginfo.cataloguestamp"), QStringLiteral("ptdata.ptnamefold"),
        QStringLiteral("vitamins.vitfold"),        QStringLiteral("protocols.protocolnamefold"),
        QStringLiteral("survey.qprot1"),           QStringLiteral("survey.qprot2"),
        QStringLiteral("survey.qprot3"),           QStringLiteral("survey.qprot4"),
        QStringLiteral("survey.qprot5"),           QStringLiteral("proginfo.restoredat")};
    return added.contains(table + u'.' + column);
}

void refreshFoldedNames(Database& db) {
    if (db.isServer()) {
        // The server's lower() is not Qt's folding: only names left without a copy get one,
        // so the copies this program's writers made stay as they are.
        for (const FoldedName& f : kFoldedNames)
            db.exec(QStringLiteral("UPDATE %1 SET %3 = casefold(%2) WHERE %3 IS NULL AND %2 IS NOT NULL")
                        .arg(QLatin1String(f.table), QLatin1String(f.column), QLatin1String(f.folded)));
        return;
    }
    // casefold() is Qt's folding, registered on every connection this program opens.
    for (const FoldedName& f : kFoldedNames)
        db.exec(QStringLiteral("UPDATE %1 SET %3 = casefold(%2) WHERE %3 IS NOT casefold(%2)")
                    .arg(QLatin1String(f.table), QLatin1String(f.column), QLatin1String(f.folded)));
}

void create(Database& db) {
    if (db.isServer()) {
        // Case-insensitive text; a trusted extension the database's owner may add.
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        db.immediateTransaction([&] { serverLayout(db); });
        return;
    }
    db.transaction([&] {
        createMissing(db);
        addCatalogueStamp(db);
        addFoldedNames(db);
        uniqueArticleNames(db);
        db.setUserVersion(CurrentVersion);
    });
}

QList<TableColumns> copyableTables() {
    QList<TableColumns> out;
    for (const Table& t : tables()) {
        TableColumns c{QLatin1String(t.name), {}, {}};
        for (const Column& col : t.columns) {
            if (col.serverOnly)
                continue;
            c.columns << QLatin1String(col.name);
            if (col.type == Type::Id)
                c.idColumn = QLatin1String(col.name);
        }
        out << c;
    }
    return out;
}

bool holdsPermanentTables(Database& db) {
    return holdsPermanentTables(tableNames(db));
}

bool isEmpty(Database& db) {
    return tableNames(db).isEmpty();
}

void upgrade(Database& db) {
    if (db.isServer()) {
        refuseForeignFile(db);
        if (db.userVersion() >= CurrentVersion)
            return;
        // The server's write lock: two workstations starting on an old layout must not both upgrade it.
        db.immediateTransaction([&] {
            if (db.userVersion() < CurrentVersion)
                serverLayout(db);
        });
        return;
    }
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
        // version 2 has no catalogue stamp; version 3 lacks the schedule's date index; version 5
        // lacks the surveys' indexes by patient and date and for the
        // overdue list; version 6 lacks the complaint lines' protocols; version 7 differs from 8
        // only on a server; version 8 lacks the patients' safety profiles (createMissing adds them).
        createMissing(db);
        if (!patientNamesIgnoreCase(db))
            rebuildPatientTable(db);
        addCatalogueStamp(db);
        // Version 3 indexed SupSch by PatID alone; the two-column index replaces it.
        db.exec(QStringLiteral("DROP INDEX IF EXISTS SupSch_PatID"));
        // Version 4 has no nutrient tables (createMissing made them; the next catalogue
        // update fills them) and lacks the case-folded name columns.
        addFoldedNames(db);
        // Version 4 allowed an article name twice.
        uniqueArticleNames(db);
        // Version 5 indexed Survey by PT_ID alone; the index by patient and date replaces it.
        db.exec(QStringLiteral("DROP INDEX IF EXISTS Survey_PT_ID"));
        addComplaintProtocols(db);
        db.setUserVersion(CurrentVersion);
    });
}

} // namespace Schema
