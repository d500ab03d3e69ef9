// Checks the delivered content as a whole: the survey captions, the catalogue and
// protocols in the built qn.mdb, the guidance paragraphs and the small program-folder
// texts. Each check collects every fault it finds, so one run lists them all.
#include "data/CatalogueSource.h"
#include "protocols/ProtocolSearch.h"
#include "support/TestEnv.h"
#include "survey/ReferralSigns.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

namespace {

// The fifteen group codes whose guidance paragraphs must exist. G7a to G7f are expected to share
// the G7a paragraph and its piece count.
const QStringList kGroupCodes = {"G1",  "G2",  "G3",  "G4",  "G5", "G6", "G7a", "G7b",
                                 "G7c", "G7d", "G7e", "G7f", "G8", "GF", "GM"};
// These are the eight time-of-day column names, in the same order as columns 15 to 22 of the
// Vitamins query. dosageFieldsAgree indexes Product::times by position, so this order must follow
// the SELECT in initTestCase.
const QStringList kTimesOfDay = {"UA", "BF", "TenAM", "Lunch", "ThreePM", "Supper", "SevenPM", "BS"};

// Holds one Vitamins row as read by initTestCase. line holds SupType: 0 is counted as Corvane and
// 1 as Phytora.
struct Product {
    // These are the stored texts, unparsed. Pipe lists such as answerLink and bottles are only
    // checked through pipeNumbers.
    QString name, answerLink, answerLinkS, instructions, tabSheet, alertText, bottles, defaultBottle;
    QString description, reference;
    int perDose = 0, doses = 0, alert = 0, vegetarian = 0, line = 0;
    // These are the eight time-of-day values as text, so dosageFieldsAgree can report a value that
    // is not a number rather than silently reading it as zero.
    QStringList times;
};

// Holds one Protocols row. products is a list of catalogue names separated by comma and blank,
// with a trailing '*' on Phytora items.
struct Protocol {
    QString name, products, keywords, comments;
};

// A pipe list of whole numbers, each in 1..maxValue when maxValue > 0; empty on a fault.
QList<int> pipeNumbers(const QString& text, int maxValue) {
    // The form needs a leading and a trailing pipe around at least one digit run. "|3|17|" passes,
    // while "3|17" and "||" fail. Because only digits are allowed, no negative value can reach the
    // range check.
    static const QRegularExpression form(QStringLiteral("^\\|(\\d+\\|)+$"));
    if (!form.match(text).hasMatch())
        return {};
    // Repeats are kept, so a caller can detect a question named twice. The form guarantees at
    // least one number, so an empty result always means a fault.
    QList<int> numbers;
    for (const QString& part : text.split(u'|', Qt::SkipEmptyParts)) {
        const int n = part.toInt();
        // With a maxValue of 224, "|0|" and "|225|" are rejected. With a maxValue of 0, "|0|"
        // gives {0}, which is how bottle lists mark a loose product.
        if (maxValue > 0 && (n < 1 || n > maxValue))
            return {};
        numbers << n;
    }
    return numbers;
}

// Returns an empty string when the file cannot be opened. Callers treat empty as missing, so an
// existing but empty file reads the same as a missing one.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The program looks files up without regard to case; so does this test.
QString findNoCase(const QString& folder, const QString& name) {
    // Directories are listed too, so helpLinksResolve can find the help folder. The first entry
    // that matches without regard to case wins, and a missing folder gives an empty result.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(entry);
    }
    return {};
}

// Only the first 40 faults are shown, followed by a count. For example, 45 faults print 40 lines
// and then "... and 5 more".
QString faultsText(const QStringList& faults) {
    return faults.mid(0, 40).join(QStringLiteral("\n")) +
           (faults.size() > 40 ? QStringLiteral("\n... and %1 more").arg(faults.size() - 40) : QString());
}

} // namespace

// QtTest runs the private slots one after another. initTestCase loads the database rows, captions,
// warning signs and guidance once into the members, and every other check only reads them.
class TestContent : public QObject {
    Q_OBJECT
private slots:
    // A failing QVERIFY here makes QtTest skip every check, since the members they read would be
    // incomplete.
    void initTestCase();
    void cleanupTestCase();

    void captionsNumberedInOrder();
    void quotedCaptionsVerbatim_data();
    void quotedCaptionsVerbatim();
    void catalogueIsFull();
    void databaseMatchesSources_data();
    void databaseMatchesSources();
    void pipeListsWellFormed();
    void everyQuestionButWarningSignsLinkedInBothLines();
    void warningSignsListed();
    void linksStayInTheirGroups();
    void sexSpecificProductsStayWithTheirSex();
    void measuredFormsCarryServings();
    void nutrientAmountsNameCatalogueProducts();
    void dosageFieldsAgree();
    void clinicalNotesHaveText();
    void tabSheetNamesUniqueAndPresent();
    void protocolProductsExist();
    void protocolSynonymsNameProtocolWords();
    void pregnancyCautionsWhereNeeded();
    void fixedGuidanceVerbatim_data();
    void fixedGuidanceVerbatim();
    void guidanceCoversEveryGroup();
    void wellnessLanguageOnly();
    void programFolderTexts();
    void helpLinksResolve();

private:
    // A named connection keeps this test's database apart from the default one.
    // databaseMatchesSources reopens it by this name, and cleanupTestCase removes only it.
    QString m_connection = QStringLiteral("tst_content");
    QList<Product> m_products;
    QList<Protocol> m_protocols;
    QStringList m_captionLines;
    // Filled with insert, so a question listed twice in the file leaves a single entry.
    // warningSignsListed detects that by counting lines.
    QHash<int, QString> m_warningSigns; // question -> the sign as the patient reads it
    // Maps a group code to an array of text pieces. guidanceText joins them.
    QJsonObject m_guidance;
    // Joins the pieces with no separator, so a piece's own trailing blanks separate the sentences.
    // An unknown code gives an empty string.
    QString guidanceText(const QString& code) const;
};

void TestContent::initTestCase() {
    const QString share = QDir(sourceFolder()).filePath(QStringLiteral("share"));
    // sourceFolder() must lead to a tree that holds share/. Without it, every file read below
    // would come back empty.
    QVERIFY2(QDir(share).exists(), "PELLORA_SOURCE_DIR does not point at the source tree");
    const QString dbPath = QDir(builtProgramFolder()).filePath(QStringLiteral("qn.mdb"));
    QVERIFY2(QFile::exists(dbPath), qPrintable(dbPath + QStringLiteral(" has not been built")));

    {
        // The block scope ends the local database handle and query before cleanupTestCase calls
        // removeDatabase. The connection stays registered for databaseMatchesSources.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(dbPath);
        // Opened read-only, so no check can alter the built database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // ORDER BY VitID keeps m_products in ID order. The value indexes 0 to 22 below follow this
        // column order exactly, so adding or moving a column means renumbering them.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, NumberperDay, VitSugestions, TabSheetName, "
            "Alert, AlertText, Vegetarian, SupType, SupBotQuans, DefBotQuan, CRGInfo, "
            "UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS FROM Vitamins ORDER BY VitID")));
        while (q.next()) {
            Product p;
            p.name = q.value(0).toString();
            p.description = q.value(1).toString();
            p.answerLink = q.value(2).toString();
            p.answerLinkS = q.value(3).toString();
            p.perDose = q.value(4).toInt();
            p.doses = q.value(5).toInt();
            p.instructions = q.value(6).toString();
            p.tabSheet = q.value(7).toString();
            p.alert = q.value(8).toInt();
            p.alertText = q.value(9).toString();
            p.vegetarian = q.value(10).toInt();
            p.line = q.value(11).toInt();
            p.bottles = q.value(12).toString();
            p.defaultBottle = q.value(13).toString();
            p.reference = q.value(14).toString();
            // Columns 15 to 22 are UA through BS, appended in kTimesOfDay order.
            for (int i = 15; i < 23; ++i)
                p.times << q.value(i).toString();
            m_products << p;
        }
        // No ORDER BY is given. The checks on m_protocols look only at names and contents, not at
        // row order.
        QVERIFY(q.exec(QStringLiteral("SELECT ProtocolName, ProtocolVits, ProtocolHits, Add_Comments FROM Protocols")));
        while (q.next())
            m_protocols << Protocol{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString()};
    }

    const QString captions = readText(QDir(share).filePath(QStringLiteral("survey/questions.txt")));
    QVERIFY2(!captions.isEmpty(), "share/survey/questions.txt is missing");
    // Text mode has already turned CRLF into '\n'. A final newline leaves one empty element, and
    // dropping it keeps the count at 224. A second blank line at the end stays in the list and
    // fails the caption form.
    m_captionLines = captions.split(u'\n');
    if (m_captionLines.last().isEmpty())
        m_captionLines.removeLast();

    const QString signs = readText(QDir(share).filePath(QStringLiteral("survey/warning-signs.txt")));
    QVERIFY2(!signs.isEmpty(), "share/survey/warning-signs.txt is missing");
    // Blank lines and '#' lines are skipped. The key is the text before the first pipe and the
    // value is the second field. A third field, the lowest answer, is ignored here.
    for (const QString& line : signs.split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // A key that is not a number reads as 0, so it cannot collide with questions 1 to 224.
        m_warningSigns.insert(line.section(u'|', 0, 0).toInt(), line.section(u'|', 1, 1));
    }

    QJsonParseError error;
    const QJsonDocument guidance = QJsonDocument::fromJson(
        readText(QDir(share).filePath(QStringLiteral("guidance/groups.json"))).toUtf8(), &error);
    // A missing file reads as empty text, which fails to parse, so the parse error is what gets
    // reported.
    QVERIFY2(guidance.isObject(), qPrintable(QStringLiteral("guidance/groups.json: ") + error.errorString()));
    m_guidance = guidance.object();
}

void TestContent::cleanupTestCase() {
    // Safe only once every QSqlDatabase and QSqlQuery using the connection has gone out of scope,
    // which the block in initTestCase and the local query in databaseMatchesSources ensure.
    QSqlDatabase::removeDatabase(m_connection);
}

// A piece that is not a string adds nothing, and a code that is absent or not an array gives an
// empty result.
QString TestContent::guidanceText(const QString& code) const {
    QString text;
    for (const QJsonValue& piece : m_guidance.value(code).toArray())
        text += piece.toString();
    return text;
}

void TestContent::captionsNumberedInOrder() {
    // Exactly 224 lines, matching the question range 1 to 224 used by every link check.
    QCOMPARE(m_captionLines.size(), 224);
    // The phrase must begin and end with a non-blank character. With "1        Acid Food Upset",
    // group 1 is "1", group 2 is eight blanks and group 3 is "Acid Food Upset".
    static const QRegularExpression caption(QStringLiteral("^(\\d+)( +)(\\S.*\\S)$"));
    QStringList faults;
    QSet<QString> phrases;
    for (int i = 0; i < m_captionLines.size(); ++i) {
        const int number = i + 1;
        const QRegularExpressionMatch m = caption.match(m_captionLines.at(i));
        if (!m.hasMatch()) {
            faults << QStringLiteral("line %1: not 'number, blanks, phrase'").arg(number);
            continue;
        }
        if (m.captured(1).toInt() != number)
            faults << QStringLiteral("line %1 is numbered %2").arg(number).arg(m.captured(1));
        // The survey screen aligns the phrases: eight blanks after one digit, seven after more.
        if (m.captured(2).size() != (number < 10 ? 8 : 7))
            faults << QStringLiteral("question %1: %2 blanks after the number").arg(number).arg(m.captured(2).size());
        // The phrase alone, without number or blanks, may hold at most 35 characters.
        if (m.captured(3).size() > 35)
            faults << QStringLiteral("question %1: phrase too long for two columns").arg(number);
        // Compared in lower case, so "Acid food upset" would count as a repeat of "Acid Food
        // Upset".
        if (phrases.contains(m.captured(3).toLower()))
            faults << QStringLiteral("question %1 repeats '%2'").arg(number).arg(m.captured(3));
        phrases << m.captured(3).toLower();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

// Each row is a separate run of quotedCaptionsVerbatim, and the first, a middle and the last
// question are pinned character for character.
void TestContent::quotedCaptionsVerbatim_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::newRow("first") << 1 << QStringLiteral("1        Acid Food Upset");
    QTest::newRow("digestive") << 98 << QStringLiteral("98       Loss of taste for meat");
    QTest::newRow("last") << 224 << QStringLiteral("224       Diminished sex drive");
}

void TestContent::quotedCaptionsVerbatim() {
    QFETCH(int, number);
    QFETCH(QString, caption);
    // This guard fails cleanly on a short file before at() could be called out of range.
    QVERIFY(m_captionLines.size() >= number);
    QCOMPARE(m_captionLines.at(number - 1), caption);
}

void TestContent::catalogueIsFull() {
    // These are floors, not exact counts, so growing the catalogue does not break the check.
    QVERIFY2(m_products.size() >= 120, qPrintable(QString::number(m_products.size())));
    QVERIFY2(m_protocols.size() >= 60, qPrintable(QString::number(m_protocols.size())));
    int corvane = 0, phytora = 0, unknownLine = 0;
    QSet<QString> names;
    for (const Product& p : m_products) {
        (p.line == 0 ? corvane : p.line == 1 ? phytora : unknownLine)++;
        // Unlike most checks, this one stops at the first duplicate name, compared without regard
        // to case.
        QVERIFY2(!names.contains(p.name.toLower()), qPrintable(QStringLiteral("duplicate product ") + p.name));
        names << p.name.toLower();
    }
    QCOMPARE(unknownLine, 0);
    QVERIFY(corvane >= 40);
    QVERIFY(phytora >= 40);
}

void TestContent::databaseMatchesSources_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    // The field names must be both JSON keys and table columns. The product list matches the
    // SELECT in initTestCase.
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("products")
        << "vitamins.json"
        << "Vitamins"
        << QStringList{"Vit",           "VitDesc",      "AnswerLink", "AnswerLinkS", "VitsperDay", "NumberperDay",
                       "VitSugestions", "TabSheetName", "Alert",      "AlertText",   "Vegetarian", "SupType",
                       "SupBotQuans",   "DefBotQuan",   "CRGInfo",    "UA",          "BF",         "TenAM",
                       "Lunch",         "ThreePM",      "Supper",     "SevenPM",     "BS"};
    QTest::newRow("protocols") << "protocols.json"
                               << "Protocols" << QStringList{"ProtocolName", "ProtocolVits", "ProtocolHits",
                                                             "Add_Comments", "Alert",        "AlertText"};
}

// The build step must carry every source record into the database unchanged and in file
// order; a dropped or mangled row would pass every count above.
void TestContent::databaseMatchesSources() {
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    const QString path = QDir(sourceFolder()).filePath(QStringLiteral("share/catalogue/") + file);
    // The file must be a JSON object whose key is the table name, holding an array of records. A
    // missing file or key gives an empty array and fails at once.
    const QJsonArray records = QJsonDocument::fromJson(readText(path).toUtf8()).object().value(table).toArray();
    QVERIFY2(!records.isEmpty(), qPrintable(path));

    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Ordering by VitID or ID must reproduce file order, since row n is compared with record n.
    const QString key = table == QLatin1String("Vitamins") ? QStringLiteral("VitID") : QStringLiteral("ID");
    // For protocols this becomes "SELECT ProtocolName, ProtocolVits, ProtocolHits, Add_Comments,
    // Alert, AlertText FROM Protocols ORDER BY ID".
    QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(fields.join(QStringLiteral(", ")), table, key)));
    QStringList faults;
    int row = 0;
    for (; q.next(); ++row) {
        // Surplus database rows are still counted but not compared, so the QCOMPARE below catches
        // both surplus and missing rows.
        if (row >= records.size())
            continue;
        const QJsonObject record = records.at(row).toObject();
        for (int i = 0; i < fields.size(); ++i) {
            // A field absent from the record expects an empty stored value.
            const QJsonValue value = record.value(fields.at(i));
            QString expected;
            // Multi-line texts are kept in JSON as arrays of lines. ["a","b"] must be stored as
            // "a\nb".
            if (value.isArray()) {
                QStringList lines;
                for (const QJsonValue& line : value.toArray())
                    lines << line.toString();
                expected = lines.join(u'\n');
            } else if (value.isDouble()) {
                // JSON numbers are compared as whole-number text, so a source value of 2 must read
                // back as "2".
                expected = QString::number(value.toInteger());
            } else {
                expected = value.toString();
            }
            const QString stored = q.value(i).toString();
            // Both sides are cut to 40 characters in the message only; the comparison itself uses
            // the full texts.
            if (stored != expected)
                faults << QStringLiteral("%1 row %2 %3: '%4', source '%5'")
                              .arg(table)
                              .arg(row + 1)
                              .arg(fields.at(i), stored.left(40), expected.left(40));
        }
    }
    QCOMPARE(row, int(records.size()));
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::pipeListsWellFormed() {
    QStringList faults;
    for (const Product& p : m_products) {
        // Both link fields get the same checks: form, range 1 to 224, and no repeats.
        const std::pair<QString, QString> links[] = {{QStringLiteral("AnswerLink"), p.answerLink},
                                                     {QStringLiteral("AnswerLinkS"), p.answerLinkS}};
        for (const auto& [field, text] : links) {
            const QList<int> numbers = pipeNumbers(text, 224);
            if (numbers.isEmpty())
                faults << QStringLiteral("%1: %2 '%3' is not a pipe list of questions").arg(p.name, field, text);
            else if (QSet<int>(numbers.begin(), numbers.end()).size() != numbers.size())
                faults << QStringLiteral("%1: %2 names a question twice").arg(p.name, field);
        }
        // A maxValue of 0 puts no bound on sizes and lets 0 through, which marks a loose product.
        const QList<int> bottles = pipeNumbers(p.bottles, 0);
        if (bottles.isEmpty())
            faults << QStringLiteral("%1: SupBotQuans '%2' is not a pipe list").arg(p.name, p.bottles);
        else if (bottles.contains(0) && bottles.size() > 1)
            faults << QStringLiteral("%1: a loose product offers bottle sizes too").arg(p.name);
        bool isNumber = false;
        const int defaultBottle = p.defaultBottle.toInt(&isNumber);
        // The default must parse as a number and appear in the list. "60" with "|30|60|" passes,
        // while "90" with the same list fails.
        if (!isNumber || !bottles.contains(defaultBottle))
            faults << QStringLiteral("%1: default bottle '%2' is not among %3").arg(p.name, p.defaultBottle, p.bottles);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::everyQuestionButWarningSignsLinkedInBothLines() {
    // Index 0 collects Corvane links and index 1 Phytora links. Only the primary AnswerLink counts
    // toward coverage; AnswerLinkS does not.
    QSet<int> linked[2];
    for (const Product& p : m_products) {
        if (p.line == 0 || p.line == 1) {
            // A malformed list yields no numbers here. pipeListsWellFormed reports it.
            for (int q : pipeNumbers(p.answerLink, 224))
                linked[p.line] << q;
        }
    }
    QStringList faults;
    // Every question that is not a warning sign needs a primary link in both lines, so one
    // unlinked question can give two faults.
    for (int line : {0, 1}) {
        for (int q = 1; q <= 224; ++q) {
            if (!linked[line].contains(q) && !m_warningSigns.contains(q))
                faults << QStringLiteral("question %1 has no %2 product").arg(q).arg(line == 0 ? "Corvane" : "Phytora");
        }
    }
    // A warning sign answered at all means "see a physician": no tally may offer a product for it.
    for (const Product& p : m_products) {
        // Both the primary and the secondary list are searched for warning signs.
        for (const QString& list : {p.answerLink, p.answerLinkS}) {
            for (int q : pipeNumbers(list, 224)) {
                if (m_warningSigns.contains(q))
                    faults << QStringLiteral("%1 is linked to warning sign %2 (%3)")
                                  .arg(p.name)
                                  .arg(q)
                                  .arg(m_warningSigns.value(q));
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::warningSignsListed() {
    // The referral block prints these after "Please see your physician about: ", so each must be
    // a plain phrase of a real question, listed once.
    QVERIFY2(m_warningSigns.size() >= 10, qPrintable(QString::number(m_warningSigns.size())));
    QStringList faults;
    const QString share = QDir(sourceFolder()).filePath(QStringLiteral("share"));
    int lines = 0;
    for (const QString& line :
         readText(QDir(share).filePath(QStringLiteral("survey/warning-signs.txt"))).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        ++lines;
        // The sign must start and end with a lower-case letter and hold no pipe, and the optional
        // last field is 1, 2 or 3. "7|x y|2" matches, while "7|X y" fails on the capital.
        static const QRegularExpression form(QStringLiteral("^(\\d+)\\|([a-z][^|]*[a-z])(\\|[123])?$"));
        const QRegularExpressionMatch m = form.match(line);
        if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(1).toInt() > 224)
            faults << QStringLiteral("'%1' is not 'question|lower-case sign[|lowest answer]'").arg(line);
    }
    // Each valid line adds one map entry unless its question repeats, so fewer entries than lines
    // means a question appears twice.
    if (lines != m_warningSigns.size())
        faults << QStringLiteral("a question is listed twice");
    // The gravest signs must not wait for a moderate answer.
    for (const int grave : {61, 71, 76, 94, 110}) {
        // These questions are looked up in ReferralSigns::builtIn(), not in the file. A missing
        // entry, or a lowestAnswer other than 1, is a fault.
        const auto sign = std::find_if(ReferralSigns::builtIn().begin(), ReferralSigns::builtIn().end(),
                                       [grave](const WarningSign& w) { return w.question == grave; });
        if (sign == ReferralSigns::builtIn().end() || sign->lowestAnswer != 1)
            faults << QStringLiteral("question %1 does not count from a mild answer").arg(grave);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::linksStayInTheirGroups() {
    // A catch-all that answers most of a group drowns the tally; one that answers both the over- and
    // the under-activity of a gland can push it the wrong way. Most is counted against the questions
    // a product may be linked to at all: the warning signs are no one's.
    struct Range {
        QString code;
        int first, last;
    };
    // The ranges run without gaps over 1 to 224, the same numbering as the captions.
    const QList<Range> groups = {{"G1", 1, 20},     {"G2", 21, 41},    {"G3", 42, 55},    {"G4", 56, 72},
                                 {"G5", 73, 97},    {"G6", 98, 106},   {"G7a", 107, 121}, {"G7b", 122, 136},
                                 {"G7c", 137, 141}, {"G7d", 142, 149}, {"G7e", 150, 156}, {"G7f", 157, 172},
                                 {"G8", 173, 199},  {"GF", 200, 212},  {"GM", 213, 224}};
    // The pairs are G7a with G7b, G7c with G7d, and G7e with G7f.
    const QList<std::pair<int, int>> glands = {{6, 7}, {8, 9}, {10, 11}}; // indexes into groups: over, under
    QStringList faults;
    for (const Product& p : m_products) {
        // Primary and secondary links are counted together, so a question in both lists counts
        // twice.
        const QList<int> all = pipeNumbers(p.answerLink, 224) + pipeNumbers(p.answerLinkS, 224);
        QList<int> inGroup(groups.size(), 0);
        for (int q : all) {
            for (int g = 0; g < groups.size(); ++g)
                inGroup[g] += (q >= groups[g].first && q <= groups[g].last) ? 1 : 0;
        }
        for (int g = 0; g < groups.size(); ++g) {
            int size = 0;
            // For example, G3 spans questions 42 to 55, which is 14. If two of them were warning
            // signs, size would be 12: 7 links gives 14 > 12 and a fault, while 6 links gives 12
            // and passes.
            for (int q = groups[g].first; q <= groups[g].last; ++q)
                size += m_warningSigns.contains(q) ? 0 : 1;
            if (2 * inGroup[g] > size)
                faults << QStringLiteral("%1: %2 of the %3 linkable questions of %4")
                              .arg(p.name)
                              .arg(inGroup[g])
                              .arg(size)
                              .arg(groups[g].code);
        }
        for (const auto& [over, under] : glands) {
            // A single link on each side of a pair is enough for a fault.
            if (inGroup[over] > 0 && inGroup[under] > 0)
                faults << QStringLiteral("%1: both %2 and %3").arg(p.name, groups[over].code, groups[under].code);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::sexSpecificProductsStayWithTheirSex() {
    // A product made for one sex (so named, or whose primary links all lie in that sex's page) is
    // only offered for that page, or for a question whose own wording is that sex's.
    struct Sex {
        QString word;
        int first, last;
        QRegularExpression wording;
    };
    // Each entry gives a name prefix, the sex's page of questions, and the caption words that make
    // an outside question acceptable.
    const Sex sexes[] = {
        {QStringLiteral("Women's"), 200, 212,
         QRegularExpression(QStringLiteral("\\b(period|cycle|menstrua|vagina|breast|womb)"),
                            QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("Men's"), 213, 224,
         QRegularExpression(QStringLiteral("\\b(erection|prostate|testic)"),
                            QRegularExpression::CaseInsensitiveOption)},
    };
    QStringList faults;
    int sexSpecific = 0;
    for (const Product& p : m_products) {
        const QList<int> primary = pipeNumbers(p.answerLink, 224);
        for (const Sex& sex : sexes) {
            // An empty primary list does not count as all inside, because all_of on an empty range
            // would be true.
            const bool allInside = !primary.isEmpty() && std::all_of(primary.begin(), primary.end(), [&](int q) {
                return q >= sex.first && q <= sex.last;
            });
            if (!p.name.startsWith(sex.word) && !allInside)
                continue;
            // A product is counted once for each sex it matches.
            ++sexSpecific;
            for (int q : primary + pipeNumbers(p.answerLinkS, 224)) {
                const bool ownPage = q >= sex.first && q <= sex.last;
                // The pattern runs on the whole caption line, number and blanks included. The word
                // boundary sits only at the start, so "menstrua" also matches "menstrual".
                if (!ownPage && !sex.wording.match(m_captionLines.value(q - 1)).hasMatch())
                    faults << QStringLiteral("%1 is linked to question %2 ('%3')")
                                  .arg(p.name)
                                  .arg(q)
                                  .arg(m_captionLines.value(q - 1).simplified());
            }
        }
    }
    QVERIFY(sexSpecific >= 10);
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::measuredFormsCarryServings() {
    // Refill dates and reminders need a count per container, powders and liquids included; and the
    // instructions speak of the measure the reference text names.
    static const QRegularExpression sentence(QStringLiteral("^Take (\\d+) ([a-z]+)\\(s\\) (\\d+) times per day\\.$"));
    // The reference must open with "Each scoop", "Each level scoop", "Each dropperful" or "Each
    // teaspoon" for the product to count as measured.
    static const QRegularExpression measure(QStringLiteral("^Each (?:level )?(scoop|dropperful|teaspoon)\\b"));
    QStringList faults;
    int measured = 0;
    for (const Product& p : m_products) {
        const QList<int> sizes = pipeNumbers(p.bottles, 0);
        // Unlike pipeListsWellFormed, a 0 size is a fault here, since a loose product gives no
        // serving count.
        if (sizes.isEmpty() || sizes.contains(0))
            faults << QStringLiteral("%1: container sizes '%2' give no serving count").arg(p.name, p.bottles);
        // If the instructions do not fit the sentence, the unit is empty and never equals the
        // expected measure, so a fault follows.
        const QString unit = sentence.match(p.instructions).captured(2);
        const QRegularExpressionMatch named = measure.match(p.reference);
        // A reference that names no measure means the product is taken as a "supplement".
        const QString expected = named.hasMatch() ? named.captured(1) : QStringLiteral("supplement");
        measured += named.hasMatch() ? 1 : 0;
        if (unit != expected)
            faults << QStringLiteral("%1: instructions '%2' for a product taken by the %3")
                          .arg(p.name, p.instructions, expected);
    }
    QVERIFY(measured >= 10);
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::nutrientAmountsNameCatalogueProducts() {
    // The combined-dose check finds products by name; a product renamed in the catalogue but not in
    // the nutrient table would silently drop out of every total.
    const QString path = QDir(sourceFolder()).filePath(QStringLiteral("share/catalogue/nutrients.json"));
    // The table maps an exact product name to an object of nutrient codes and amounts.
    const QJsonObject table = QJsonDocument::fromJson(readText(path).toUtf8()).object().value("Nutrients").toObject();
    QVERIFY2(table.size() >= 30, qPrintable(path));
    QStringList codes;
    // The codes are copied into a list so each amount's key can be looked up against
    // CatalogueSource::nutrientCodes().
    for (const QString& code : CatalogueSource::nutrientCodes())
        codes << code;
    QSet<QString> names;
    for (const Product& p : m_products)
        names << p.name;
    QStringList faults;
    for (auto it = table.begin(); it != table.end(); ++it) {
        // Names are matched case-sensitively here, unlike the duplicate checks, because the lookup
        // is by exact name.
        if (!names.contains(it.key()))
            faults << QStringLiteral("'%1' is not a catalogue product").arg(it.key());
        const QJsonObject amounts = it.value().toObject();
        for (auto a = amounts.begin(); a != amounts.end(); ++a) {
            // Each amount needs a known code and a positive number. A string or a zero is reported
            // as "product: code".
            if (!codes.contains(a.key()) || !a.value().isDouble() || a.value().toDouble() <= 0)
                faults << QStringLiteral("%1: %2").arg(it.key(), a.key());
        }
    }
    // The reference text's own amounts: the zinc product states its 15 mg.
    QCOMPARE(table.value("Zinc Picolinate 15").toObject().value("zinc_mg").toDouble(), 15.0);
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::dosageFieldsAgree() {
    QStringList faults;
    for (const Product& p : m_products) {
        // Both the per-dose count and the number of doses must lie in 1 to 100.
        if (p.perDose < 1 || p.perDose > 100 || p.doses < 1 || p.doses > 100)
            faults << QStringLiteral("%1: dose %2 x %3 out of range").arg(p.name).arg(p.perDose).arg(p.doses);
        // The spin buttons rewrite this sentence, so it must follow the pattern exactly; powders and
        // liquids name their measure in place of "supplement".
        const QRegularExpression expected(
            QStringLiteral("^Take %1 (supplement|scoop|dropperful|teaspoon)\\(s\\) %2 times per day\\.$")
                .arg(p.perDose)
                .arg(p.doses));
        // With a perDose of 2 and doses of 3, only "Take 2 supplement(s) 3 times per day." or the
        // same sentence with a measure in place of "supplement" matches.
        if (!expected.match(p.instructions).hasMatch())
            faults << QStringLiteral("%1: instructions '%2'").arg(p.name, p.instructions);
        int sum = 0;
        // p.times always has eight entries, since initTestCase appends columns 15 to 22 for every
        // row.
        for (int i = 0; i < kTimesOfDay.size(); ++i) {
            bool ok = false;
            // A value that is not a number is reported, and its toInt result of 0 is still added
            // to the sum.
            const int n = p.times.at(i).toInt(&ok);
            if (!ok || n < 0)
                faults << QStringLiteral("%1: %2 is '%3'").arg(p.name, kTimesOfDay.at(i), p.times.at(i));
            // For example, perDose 2 and doses 3 need 6, so BF 2, Lunch 2 and Supper 2 pass.
            sum += n;
        }
        // The dosage screen refuses a split above the daily total; below it the patient is short.
        if (sum != p.perDose * p.doses)
            faults << QStringLiteral("%1: times of day add up to %2, not %3")
                          .arg(p.name)
                          .arg(sum)
                          .arg(p.perDose * p.doses);
        // The vegetarian flag must be exactly 0 or 1.
        if (p.vegetarian != 0 && p.vegetarian != 1)
            faults << QStringLiteral("%1: vegetarian flag %2").arg(p.name).arg(p.vegetarian);
        if (p.description.trimmed().isEmpty() || p.reference.trimmed().isEmpty())
            faults << QStringLiteral("%1: description or reference text missing").arg(p.name);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::clinicalNotesHaveText() {
    QStringList faults;
    int withNote = 0;
    for (const Product& p : m_products) {
        // An alert of 1 needs non-blank text. Any other value, or an alert of 0 with any text,
        // even blanks, is reported as unused text.
        if (p.alert == 1) {
            ++withNote;
            if (p.alertText.trimmed().isEmpty())
                faults << p.name + QStringLiteral(": note enabled without text");
        } else if (p.alert != 0 || !p.alertText.isEmpty()) {
            faults << p.name + QStringLiteral(": note text that is never shown");
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
    // Checked after the faults, so at least one product carries a clinical note.
    QVERIFY(withNote > 0);
}

void TestContent::tabSheetNamesUniqueAndPresent() {
    QStringList faults;
    QHash<QString, QString> owner;
    // Only letters and digits before ".pdf" are allowed, so no blanks, dashes or folders.
    static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9]+\\.pdf$"));
    for (const Product& p : m_products) {
        if (!fileName.match(p.tabSheet).hasMatch())
            faults << QStringLiteral("%1: tab sheet '%2'").arg(p.name, p.tabSheet);
        // Sheet names are compared in lower case, so "A.pdf" and "a.pdf" collide. insert replaces
        // the owner, so a third sharer is reported against the second.
        const QString key = p.tabSheet.toLower();
        if (owner.contains(key))
            faults << QStringLiteral("%1 and %2 share %3").arg(owner.value(key), p.name, p.tabSheet);
        owner.insert(key, p.name);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::protocolProductsExist() {
    // Maps each exact catalogue name to its SupType. Protocol items must spell names exactly.
    QHash<QString, int> lineOf;
    for (const Product& p : m_products)
        lineOf.insert(p.name, p.line);
    QStringList faults;
    QSet<QString> names;
    for (const Protocol& r : m_protocols) {
        if (names.contains(r.name.toLower()))
            faults << QStringLiteral("duplicate protocol ") + r.name;
        names << r.name.toLower();
        if (r.keywords.trimmed().isEmpty() || r.comments.trimmed().isEmpty())
            faults << r.name + QStringLiteral(": keywords or comments missing");
        // Items are split on comma plus blank, so "a,b" stays one item and fails the lookup. An
        // empty list splits into one empty item, giving a lookup fault as well as "no products".
        const QStringList items = r.products.split(QStringLiteral(", "));
        if (r.products.isEmpty())
            faults << r.name + QStringLiteral(": no products");
        for (QString item : items) {
            // A trailing '*' marks a Phytora item. It must appear exactly when the product's line
            // is 1, so "X*" for a line-0 product "wrongly carries" it.
            const bool starred = item.endsWith(u'*');
            if (starred)
                item.chop(1);
            if (!lineOf.contains(item))
                faults << QStringLiteral("%1: '%2' is not in the catalogue").arg(r.name, item);
            else if (starred != (lineOf.value(item) == 1))
                faults << QStringLiteral("%1: '%2' %3 the Phytora asterisk")
                              .arg(r.name, item, starred ? QStringLiteral("wrongly carries") : QStringLiteral("lacks"));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::protocolSynonymsNameProtocolWords() {
    // A synonym that leads to no protocol word finds nothing: renaming a protocol or its search
    // words must keep the patients' words pointing somewhere.
    QSet<QString> words;
    // Each protocol's name and keywords are split by ReferralSigns::foldedWords and reduced with
    // Protocols::WordStem. Synonym targets are compared against these stems.
    for (const Protocol& p : m_protocols)
        for (const QString& w : ReferralSigns::foldedWords(p.name + u' ' + p.keywords))
            words << Protocols::WordStem(w);
    const SearchVocabulary& vocabulary = Protocols::BuiltInVocabulary();
    // These floors guard against an empty or truncated built-in vocabulary.
    QVERIFY(vocabulary.synonyms.size() >= 100);
    QVERIFY(vocabulary.filler.contains(QStringLiteral("feel")));
    QStringList faults;
    for (auto it = vocabulary.synonyms.begin(); it != vocabulary.synonyms.end(); ++it) {
        // One target stem found among the protocol words is enough for the synonym to lead
        // somewhere.
        const bool leads = std::any_of(it.value().begin(), it.value().end(),
                                       [&](const QString& stem) { return words.contains(stem); });
        if (!leads)
            faults << QStringLiteral("%1 -> %2 names no protocol word").arg(it.key(), it.value().join(u' '));
        // A word listed as filler as well as a synonym is reported.
        if (vocabulary.filler.contains(it.key()))
            faults << it.key() + QStringLiteral(" is both a filler word and a synonym");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::pregnancyCautionsWhereNeeded() {
    // Herbs are not shown safe in pregnancy or breastfeeding, and preformed vitamin A harms an
    // unborn child: each such product says so in the alert that prints with it.
    const QJsonObject amounts =
        QJsonDocument::fromJson(
            readText(QDir(sourceFolder()).filePath(QStringLiteral("share/catalogue/nutrients.json"))).toUtf8())
            .object()
            .value("Nutrients")
            .toObject();
    QStringList faults;
    int cautioned = 0;
    for (const Product& p : m_products) {
        // A product counts as carrying retinol when nutrients.json lists vitamin_a_ug under its
        // exact name.
        const bool retinol = amounts.value(p.name).toObject().contains(QStringLiteral("vitamin_a_ug"));
        if (p.line != 1 && !retinol)
            continue;
        ++cautioned;
        // The alert must be on, and its text must contain "pregnan" in any case, which covers both
        // "pregnancy" and "pregnant".
        if (p.alert != 1 || !p.alertText.contains(QStringLiteral("pregnan"), Qt::CaseInsensitive))
            faults << p.name;
    }
    // This is a floor on the number of products the rule applies to, so an empty catalogue cannot
    // pass.
    QVERIFY(cautioned >= 70);
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::fixedGuidanceVerbatim_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    // The texts are compared character for character, spelling and GM's trailing blank included.
    QTest::newRow("G8") << "G8"
                        << "Questions answered in this group indicate a B Complex deficiency.";
    QTest::newRow("GF") << "GF"
                        << "Endrocrine function related primarily to menstrual, premenopausal, perimenopausal and "
                           "postmenopausal and related problems.";
    QTest::newRow("GM") << "GM"
                        << "Indicators related primarily to prostate and endrocine function. ";
}

void TestContent::fixedGuidanceVerbatim() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    QCOMPARE(guidanceText(code), text);
}

void TestContent::guidanceCoversEveryGroup() {
    QStringList faults;
    // Any key outside kGroupCodes is reported, so a misspelled code cannot hide beside a missing
    // one.
    for (const QString& key : m_guidance.keys()) {
        if (!kGroupCodes.contains(key))
            faults << QStringLiteral("unknown group code ") + key;
    }
    static const QRegularExpression singleBlankSentence(QStringLiteral("[.!?] [A-Z]"));
    // Each paragraph has a set number of pieces; the endocrine groups share two.
    const QHash<QString, int> pieceCount = {{"G1", 4}, {"G2", 4},  {"G3", 5}, {"G4", 4}, {"G5", 3},
                                            {"G6", 5}, {"G7a", 2}, {"G8", 1}, {"GF", 1}, {"GM", 1}};
    for (const QString& code : kGroupCodes) {
        // Every G7 code looks up G7a's count of 2. A missing code has 0 pieces and is reported
        // against its expected count.
        const int expected = pieceCount.value(code.startsWith(QLatin1String("G7")) ? QStringLiteral("G7a") : code);
        if (m_guidance.value(code).toArray().size() != expected)
            faults << QStringLiteral("%1 has %2 pieces, not %3")
                          .arg(code)
                          .arg(m_guidance.value(code).toArray().size())
                          .arg(expected);
    }
    for (const QString& code : kGroupCodes) {
        const QJsonArray pieces = m_guidance.value(code).toArray();
        const QString text = guidanceText(code);
        if (text.trimmed().isEmpty()) {
            faults << code + QStringLiteral(": no paragraph");
            continue;
        }
        // The three single-piece fixed texts skip the style checks below, which is what lets GM
        // keep its trailing blank.
        if (code == QLatin1String("G8") || code == QLatin1String("GF") || code == QLatin1String("GM"))
            continue;
        // Every piece but the last must end in exactly two blanks. "Done.  " passes, while "Done.
        // " and "Done.   " fail.
        for (int i = 0; i + 1 < pieces.size(); ++i) {
            const QString piece = pieces.at(i).toString();
            if (!piece.endsWith(QLatin1String("  ")) || piece.endsWith(QLatin1String("   ")))
                faults << QStringLiteral("%1 piece %2 does not end with two blanks").arg(code).arg(i + 1);
        }
        if (text.endsWith(u' '))
            faults << code + QStringLiteral(": trailing blank");
        // Finds a sentence end followed by one blank and a capital, as in ". A". Two blanks put a
        // blank where the capital would be, so they do not match.
        if (singleBlankSentence.match(text).hasMatch())
            faults << code + QStringLiteral(": sentences separated by one blank");
        // A case-sensitive substring search over all catalogue names. One name anywhere in the
        // paragraph is enough.
        bool namesProduct = false;
        for (const Product& p : m_products)
            namesProduct = namesProduct || text.contains(p.name);
        if (!namesProduct)
            faults << code + QStringLiteral(": names no catalogue product");
    }
    for (const QString& code : kGroupCodes) {
        // Each G7 paragraph must equal G7a's joined text exactly.
        if (code.startsWith(QLatin1String("G7")) && guidanceText(code) != guidanceText(QStringLiteral("G7a")))
            faults << code + QStringLiteral(" differs from G7a");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::wellnessLanguageOnly() {
    // Product texts support normal function; they never promise to cure or treat.
    static const QRegularExpression claim(
        QStringLiteral("\\b(cure[sd]?|curing|heal(s|ed|ing)?|treat(s|ed|ing|ment)?|diagnos\\w*|remed(y|ies))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList faults;
    // Only the first claim in each text is reported.
    auto check = [&](const QString& where, const QString& text) {
        const QRegularExpressionMatch m = claim.match(text);
        if (m.hasMatch())
            faults << QStringLiteral("%1: '%2'").arg(where, m.captured(0));
    };
    for (const Product& p : m_products) {
        check(p.name + QStringLiteral(" description"), p.description);
        check(p.name + QStringLiteral(" reference"), p.reference);
    }
    for (const Protocol& r : m_protocols)
        check(r.name + QStringLiteral(" comments"), r.comments);
    for (const QString& code : kGroupCodes)
        check(code + QStringLiteral(" guidance"), guidanceText(code));
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

void TestContent::programFolderTexts() {
    const QString folder = builtProgramFolder();
    // Names are matched without regard to case, so "tipofday.txt" is also found.
    const QString tips = findNoCase(folder, QStringLiteral("TIPOFDAY.TXT"));
    QVERIFY2(!tips.isEmpty(), "TIPOFDAY.TXT is not in the program folder");
    const QStringList lines = readText(tips).split(u'\n');
    int count = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // A blank line in the middle would show as an empty tip in older readers.
        QVERIFY2(!line.isEmpty() || i == lines.size() - 1, qPrintable(QStringLiteral("blank tip line %1").arg(i + 1)));
        count += line.isEmpty() ? 0 : 1;
    }
    QVERIFY2(count >= 30, qPrintable(QString::number(count)));

    const QString update = findNoCase(folder, QStringLiteral("Update.dat"));
    QVERIFY2(!update.isEmpty(), "Update.dat is not in the program folder");
    // Only the first comma field of the first line is checked, and only for being non-blank.
    QVERIFY(!readText(update).section(u'\n', 0, 0).section(u',', 0, 0).trimmed().isEmpty());

    const QString about = findNoCase(folder, QStringLiteral("about.txt"));
    QVERIFY2(!about.isEmpty(), "about.txt is not in the program folder");
    // The text must hold more than 100 characters once trimmed.
    QVERIFY(readText(about).trimmed().size() > 100);
}

void TestContent::helpLinksResolve() {
    // findNoCase lists directories too, which is how the help folder is found.
    const QString help = findNoCase(builtProgramFolder(), QStringLiteral("help"));
    QVERIFY2(!help.isEmpty(), "help is not in the program folder");
    const QDir dir(help);
    QVERIFY(dir.exists(QStringLiteral("index.html")));
    // Values holding '#' or ':' fail the pattern as a whole, so fragment links and links with a
    // scheme are not checked at all. Other targets are resolved relative to the help folder.
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#:]+)\""));
    QStringList faults;
    QSet<QString> linkedFromIndex;
    // Only top-level .html files are scanned and counted.
    const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
    for (const QString& page : pages) {
        auto it = link.globalMatch(readText(dir.filePath(page)));
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            // Targets may be images or pages, and subfolder paths such as "img/a.png" are resolved
            // through dir.exists.
            if (!dir.exists(target))
                faults << QStringLiteral("%1 links to missing %2").arg(page, target);
            if (page == QLatin1String("index.html"))
                linkedFromIndex << target;
        }
    }
    for (const QString& page : pages) {
        // A page counts as listed only if index.html links it by its bare file name, so "./a.html"
        // does not cover "a.html".
        if (page != QLatin1String("index.html") && !linkedFromIndex.contains(page))
            faults << page + QStringLiteral(" is not in the contents");
    }
    // One page per navigation-bar item.
    QVERIFY2(pages.size() >= 25, qPrintable(QString::number(pages.size())));
    // Link faults and unlisted pages are reported together after the page-count floor.
    QVERIFY2(faults.isEmpty(), qPrintable(faultsText(faults)));
}

// Runs the tests under a QCoreApplication with no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestContent)
#include "tst_content.moc"
