/*
 * Loads the catalogue delivered as text into an open database: vitamin and protocol records from
 * JSON arrays, nutrient amounts per product from a JSON object, and upper limits from a
 * bar-separated text file. Vitamins and protocols share one table-driven importer, whose field
 * table fixes both the column order of the INSERT and how each JSON value is converted. Each
 * import runs inside one database transaction, and the first bad value throws an AppError whose
 * text names the file, the 1-based record and the field. importFolder runs the four imports in a
 * fixed order, because nutrient amounts find their product's VitID by name in Vitamins.
 */
#include "data/CatalogueSource.h"

#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Kind says how a JSON value becomes a column value. Text joins an array of strings into one text
// with line breaks. QuestionList and BottleList are texts that must also be pipe lists, and a
// QuestionList may only hold numbers 1..224. Integer must be a whole JSON number. WholeText takes
// a whole number, given either as a number or as digits, and stores it as text.
enum class Kind { Text, Integer, WholeText, QuestionList, BottleList };

struct Field {
    const char* name;
    Kind kind;
};

// The first entry is the record's name, which importTable requires to be non-blank, and the order
// of the entries is the order of the columns and placeholders in the generated INSERT.
const Field kVitaminFields[] = {
    {"Vit", Kind::Text},
    {"VitDesc", Kind::Text},
    {"AnswerLink", Kind::QuestionList},
    {"AnswerLinkS", Kind::QuestionList},
    {"VitsperDay", Kind::Integer},
    {"NumberperDay", Kind::Integer},
    {"VitSugestions", Kind::Text},
    {"TabSheetName", Kind::Text},
    {"Alert", Kind::Integer},
    {"AlertText", Kind::Text},
    {"Vegetarian", Kind::Integer},
    {"SupType", Kind::Integer},
    {"SupBotQuans", Kind::BottleList},
    {"DefBotQuan", Kind::WholeText},
    {"CRGInfo", Kind::Text},
    {"UA", Kind::WholeText},
    {"BF", Kind::WholeText},
    {"TenAM", Kind::WholeText},
    {"Lunch", Kind::WholeText},
    {"ThreePM", Kind::WholeText},
    {"Supper", Kind::WholeText},
    {"SevenPM", Kind::WholeText},
    {"BS", Kind::WholeText},
};

// ProtocolName comes first, so it is the field that must not be blank.
const Field kProtocolFields[] = {
    {"ProtocolName", Kind::Text}, {"ProtocolVits", Kind::Text}, {"ProtocolHits", Kind::Text},
    {"Add_Comments", Kind::Text}, {"Alert", Kind::Integer},     {"AlertText", Kind::Text},
};

// The highest question number a QuestionList may hold.
constexpr int kQuestionCount = 224;

// Builds the location from the file's last path component, the record shown 1-based (index 0 is
// "record 1", and -1 leaves the record out) and the field if one is given, e.g. "vitamins.json,
// record 3, field UA: expected a whole number".
[[noreturn]] void fail(const QString& file, int record, const QString& field, const QString& why) {
    QString where = QDir(file).dirName();
    if (record >= 0)
        where += QStringLiteral(", record %1").arg(record + 1);
    if (!field.isEmpty())
        where += QStringLiteral(", field %1").arg(field);
    throw AppError(ErrorNumber::EngineFailure, where + QStringLiteral(": ") + why);
}

// Returns the array stored under key in the file's top-level object. An unreadable file is
// FileNotFound, while bad JSON or a different shape goes through fail with the parser's message
// and byte offset.
QJsonArray readArray(const QString& file, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("Cannot read %1").arg(file));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (doc.isNull())
        fail(file, -1, {}, QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject() || !doc.object().value(key).isArray())
        fail(file, -1, {}, QStringLiteral("expected an object with the array \"%1\"").arg(key));
    return doc.object().value(key).toArray();
}

// JSON null or a missing key gives a null QVariant, so the column is written as NULL whatever its
// kind.
QVariant convert(const QJsonValue& v, Kind kind, const QString& file, int record, const QString& field) {
    if (v.isNull() || v.isUndefined())
        return QVariant();
    switch (kind) {
    case Kind::Text:
    case Kind::QuestionList:
    case Kind::BottleList: {
        QString text;
        if (v.isString()) {
            text = v.toString();
        } else if (v.isArray()) {
            QStringList lines;
            for (const QJsonValue& line : v.toArray()) {
                if (!line.isString())
                    fail(file, record, field, QStringLiteral("every line must be a string"));
                lines << line.toString();
            }
            text = lines.join(u'\n');
        } else {
            fail(file, record, field, QStringLiteral("expected a string"));
        }
        if (kind == Kind::QuestionList && !CatalogueSource::isPipeList(text, kQuestionCount))
            fail(file, record, field, QStringLiteral("not a pipe list of questions 1..224: %1").arg(text));
        if (kind == Kind::BottleList && !CatalogueSource::isPipeList(text))
            fail(file, record, field, QStringLiteral("not a pipe list: %1").arg(text));
        return text;
    }
    case Kind::Integer:
        // A number counts as whole when converting it to int and back gives the same value. 3.0
        // passes; 3.5 fails, because toInt gives 0 for it.
        if (!v.isDouble() || v.toDouble() != double(v.toInt()))
            fail(file, record, field, QStringLiteral("expected a whole number"));
        return v.toInt();
    // The result is stored as text: 12 and "12" both become "12", while 12.5 or "twelve" fails.
    case Kind::WholeText: {
        bool ok = true;
        int n = 0;
        if (v.isDouble()) {
            ok = v.toDouble() == double(v.toInt());
            n = v.toInt();
        } else if (v.isString()) {
            n = v.toString().toInt(&ok);
        } else {
            ok = false;
        }
        if (!ok)
            fail(file, record, field, QStringLiteral("expected a whole number"));
        return QString::number(n);
    }
    }
    return QVariant();
}

// Generates one INSERT that names every field and sets HasChanged to 0, then checks and inserts
// each record in array order inside a single transaction. A record holding a key that is not in
// fields is refused, and a field the record lacks is written as NULL.
template <size_t N>
void importTable(Database& db, const QString& file, const QString& table, const Field (&fields)[N]) {
    const QJsonArray records = readArray(file, table);
    QStringList names;
    QStringList marks;
    for (const Field& f : fields) {
        names << QString::fromLatin1(f.name);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, HasChanged) VALUES (%3, 0)")
                            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    db.transaction([&] {
        for (int i = 0; i < records.size(); ++i) {
            if (!records.at(i).isObject())
                fail(file, i, {}, QStringLiteral("expected an object"));
            const QJsonObject record = records.at(i).toObject();
            for (auto it = record.begin(); it != record.end(); ++it) {
                if (!names.contains(it.key()))
                    fail(file, i, it.key(), QStringLiteral("unknown field"));
            }
            QVariantList values;
            for (const Field& f : fields) {
                const QString name = QString::fromLatin1(f.name);
                values << convert(record.value(name), f.kind, file, i, name);
            }
            // The first field is the name. A missing or whitespace-only name fails here, after
            // every field has already been converted.
            if (values.first().toString().trimmed().isEmpty())
                fail(file, i, names.first(), QStringLiteral("a name is required"));
            db.exec(sql, values);
        }
    });
}

} // namespace

namespace CatalogueSource {

// The form requires a leading bar and a bar after each number, so "|1|22|" passes while "", "|"
// and "1|2|" fail. A number too long for int converts to 0 and so fails the range check whenever
// maxValue is set.
bool isPipeList(const QString& text, int maxValue) {
    static const QRegularExpression form(QStringLiteral("^\\|(\\d+\\|)+$"));
    if (!form.match(text).hasMatch())
        return false;
    if (maxValue <= 0)
        return true;
    const QStringList parts = text.split(u'|', Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        const int n = p.toInt();
        if (n < 1 || n > maxValue)
            return false;
    }
    return true;
}

void importVitamins(Database& db, const QString& jsonFile) {
    importTable(db, jsonFile, QStringLiteral("Vitamins"), kVitaminFields);
}

void importProtocols(Database& db, const QString& jsonFile) {
    importTable(db, jsonFile, QStringLiteral("Protocols"), kProtocolFields);
}

// Only these codes are accepted as nutrient keys in nutrients.json and as the first part of a line
// in nutrient-limits.txt.
const QStringList& nutrientCodes() {
    static const QStringList codes{
        QStringLiteral("vitamin_a_ug"),   QStringLiteral("vitamin_d_ug"),  QStringLiteral("vitamin_e_mg"),
        QStringLiteral("vitamin_c_mg"),   QStringLiteral("vitamin_b6_mg"), QStringLiteral("nicotinic_acid_mg"),
        QStringLiteral("niacinamide_mg"), QStringLiteral("folic_acid_ug"), QStringLiteral("choline_mg"),
        QStringLiteral("zinc_mg"),        QStringLiteral("copper_mg"),     QStringLiteral("selenium_ug"),
        QStringLiteral("iodine_ug"),      QStringLiteral("iron_mg"),       QStringLiteral("magnesium_mg"),
        QStringLiteral("calcium_mg"),     QStringLiteral("phosphorus_mg"), QStringLiteral("manganese_mg"),
        QStringLiteral("boron_mg"),       QStringLiteral("molybdenum_ug")};
    return codes;
}

// Each product key is looked up by its exact spelling in Vitamins, and when several rows share
// that name the lowest VitID gets the amounts. Every amount inserts one VitNutrient row, all
// inside one transaction.
void importNutrients(Database& db, const QString& jsonFile) {
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("Cannot read %1").arg(jsonFile));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (doc.isNull())
        fail(jsonFile, -1, {}, QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject() || !doc.object().value(QStringLiteral("Nutrients")).isObject())
        fail(jsonFile, -1, {}, QStringLiteral("expected an object with the object \"Nutrients\""));
    const QJsonObject products = doc.object().value(QStringLiteral("Nutrients")).toObject();
    db.transaction([&] {
        for (auto product = products.begin(); product != products.end(); ++product) {
            const QString name = product.key();
            // Spelt exactly as the product's Vit: the name column itself ignores letter case.
            const QVariant id = db.scalar(
                QStringLiteral("SELECT VitID FROM Vitamins WHERE Vit = ? COLLATE BINARY ORDER BY VitID LIMIT 1"),
                {name});
            if (!id.isValid() || id.isNull())
                fail(jsonFile, -1, {}, QStringLiteral("unknown product \"%1\"").arg(name));
            if (!product.value().isObject())
                fail(jsonFile, -1, {}, QStringLiteral("product \"%1\": expected an object of amounts").arg(name));
            const QJsonObject amounts = product.value().toObject();
            for (auto it = amounts.begin(); it != amounts.end(); ++it) {
                if (!nutrientCodes().contains(it.key()))
                    fail(jsonFile, -1, {},
                         QStringLiteral("product \"%1\": unknown nutrient \"%2\"").arg(name, it.key()));
                // JSON integers are numbers too, so 0, 2 and 0.5 pass, while negatives, strings
                // and null fail.
                if (!it.value().isDouble() || it.value().toDouble() < 0)
                    fail(jsonFile, -1, {},
                         QStringLiteral("product \"%1\", nutrient %2: expected an amount of 0 or more")
                             .arg(name, it.key()));
                db.exec(QStringLiteral("INSERT INTO VitNutrient (VitID, Nutrient, Amount) VALUES (?, ?, ?)"),
                        {id, it.key(), it.value().toDouble()});
            }
        }
    });
}

// Line numbers in messages are 1-based. Trimming also strips a trailing carriage return from
// Windows line ends, and blank lines and lines starting with "#" are skipped.
void importNutrientLimits(Database& db, const QString& textFile) {
    QFile f(textFile);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("Cannot read %1").arg(textFile));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    db.transaction([&] {
        for (int n = 0; n < lines.size(); ++n) {
            const QString line = lines[n].trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const QString where = QStringLiteral("line %1").arg(n + 1);
            const QStringList parts = line.split(u'|');
            // "zinc_mg|Zinc|mg|40" splits into four parts, while a caption containing a bar would
            // give five parts and fail.
            if (parts.size() != 4)
                fail(textFile, -1, {}, where + QStringLiteral(": expected <code>|<caption>|<unit>|<limit>"));
            const QString code = parts[0].trimmed();
            if (!nutrientCodes().contains(code))
                fail(textFile, -1, {}, where + QStringLiteral(": unknown nutrient \"%1\"").arg(code));
            bool ok = false;
            const double limit = parts[3].trimmed().toDouble(&ok);
            if (!ok || limit <= 0 || parts[1].trimmed().isEmpty() || parts[2].trimmed().isEmpty())
                fail(textFile, -1, {}, where + QStringLiteral(": a caption, a unit and a limit above 0 are needed"));
            db.exec(
                QStringLiteral("INSERT INTO NutrientLimit (Nutrient, Caption, Unit, UpperLimit) VALUES (?, ?, ?, ?)"),
                {code, parts[1].trimmed(), parts[2].trimmed(), limit});
        }
    });
}

// Products are imported before nutrients, which look up VitID by product name, and a throw from
// any import stops the ones after it.
void importFolder(Database& db, const QString& folder) {
    const QDir dir(folder);
    importVitamins(db, dir.filePath(QStringLiteral("vitamins.json")));
    importProtocols(db, dir.filePath(QStringLiteral("protocols.json")));
    importNutrients(db, dir.filePath(QStringLiteral("nutrients.json")));
    importNutrientLimits(db, dir.filePath(QStringLiteral("nutrient-limits.txt")));
}

} // namespace CatalogueSource
