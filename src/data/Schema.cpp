#include "data/Schema.h"

#include "data/Database.h"

#include <QStringList>

namespace {

// Integer ids are 32-bit; "auto-number" is an INTEGER PRIMARY KEY AUTOINCREMENT so an id
// is never reused after a delete. Date-times are fixed-width text (DateText).
const char* const kVersion1[] = {
    R"(CREATE TABLE IF NOT EXISTS ptdata (
        ptsysid INTEGER PRIMARY KEY AUTOINCREMENT,
        ptid TEXT,
        ptname TEXT,
        ptphone TEXT,
        ptSex INTEGER,
        ptAgeRef INTEGER,
        ptVegetarian INTEGER))",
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
    "CREATE INDEX IF NOT EXISTS SupSch_PatID ON SupSch(PatID)",
    "CREATE INDEX IF NOT EXISTS SupSch_SurID ON SupSch(SurID)",
    "CREATE INDEX IF NOT EXISTS SupSch_expdate ON SupSch(expdate)",
    R"(CREATE TABLE IF NOT EXISTS CoData (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        CoName TEXT, CoAddress TEXT, CoCity TEXT, CoState TEXT, CoZip TEXT, CoPhone TEXT, CoFax TEXT,
        CoPrac1 TEXT, CoPrac2 TEXT, CoPrac3 TEXT, CoPrac4 TEXT, CoPrac5 TEXT))",
    R"(CREATE TABLE IF NOT EXISTS ProgInfo (
        ProdSelect INTEGER,
        progversion TEXT))",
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

} // namespace

namespace Schema {

void create(Database& db) {
    db.transaction([&] {
        for (const char* statement : kVersion1)
            db.exec(QString::fromUtf8(statement));
        db.setUserVersion(CurrentVersion);
    });
}

void upgrade(Database& db) {
    const int version = db.userVersion();
    if (version >= CurrentVersion)
        return;
    // Version 0: a file from before versioning; the CREATE ... IF NOT EXISTS steps fill any gap.
    create(db);
}

} // namespace Schema
