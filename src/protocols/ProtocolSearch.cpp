#include "protocols/ProtocolSearch.h"

#include "core/AppError.h"
#include "data/Database.h"
#include "data/SearchText.h"
#include "survey/ReferralSigns.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kColumns =
    QStringLiteral("ID, ProtocolName, ProtocolVits, ProtocolHits, Add_Comments, Alert, AlertText FROM Protocols");

// One column holding the bound text anywhere.
QString holds(const char* column) {
    return QStringLiteral("%1 LIKE '%' || ? || '%' ESCAPE '\\'").arg(QLatin1String(column));
}

QList<ProtocolRow> rowsOf(QSqlQuery& q) {
    QList<ProtocolRow> rows;
    while (q.next()) {
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toInt(), q.value(6).toString()});
    }
    return rows;
}

QVariantList written(const ProtocolRow& p) {
    return {p.ProtocolName, p.ProtocolVits, p.ProtocolHits, p.Add_Comments, p.Alert == 1 ? 1 : 0, p.AlertText};
}

} // namespace

namespace Protocols {

namespace {
// Protocols whose columns of the scope hold the whole text (wholeOnly), or else those whose name and
// search words hold each of its words.
QList<ProtocolRow> searchFor(Database& db, const QString& text, ProtocolSearchScope scope, bool wholeOnly);
} // namespace

QList<ProtocolRow> Search(Database& db, const QString& typed, ProtocolSearchScope scope) {
    const QString text = SearchText::clean(typed);
    if (text.isEmpty())
        return All(db);
    try {
        // The whole text as typed first; then what the words mean, ranked, since patients seldom
        // use the protocols' own words; then what only holds every word somewhere inside a word.
        QList<ProtocolRow> found = searchFor(db, text, scope, true);
        QSet<int> ids;
        for (const ProtocolRow& p : found)
            ids.insert(p.ID);
        for (const QList<ProtocolRow>& more : {RankByMeaning(All(db), text), searchFor(db, text, scope, false)}) {
            for (const ProtocolRow& p : more) {
                if (!ids.contains(p.ID)) {
                    ids.insert(p.ID);
                    found << p;
                }
            }
        }
        return found;
    } catch (const AppError& e) {
        if (SearchText::tooComplex(e))
            return {}; // matches nothing
        throw;
    }
}

QStringList SearchWords(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

SearchVocabulary ParseVocabulary(const QString& text, QString* error) {
    SearchVocabulary v;
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'|');
        const QStringList left = fields.size() == 2 ? ReferralSigns::foldedWords(fields[0]) : QStringList();
        const QStringList right = fields.size() == 2 ? ReferralSigns::foldedWords(fields[1]) : QStringList();
        if (left.isEmpty() || right.isEmpty() || (left.first() == QLatin1String("filler") && left.size() > 1)) {
            if (error)
                *error = QStringLiteral("line %1: expected <patient words>|<protocol words>: %2").arg(n + 1).arg(line);
            return {};
        }
        if (left.first() == QLatin1String("filler")) {
            for (const QString& w : right)
                v.filler.insert(WordStem(w));
            continue;
        }
        QStringList key;
        for (const QString& w : left)
            key << WordStem(w);
        v.longestPhrase = std::max(v.longestPhrase, int(key.size()));
        QStringList& stems = v.synonyms[key.join(u' ')];
        for (const QString& w : right)
            if (!stems.contains(WordStem(w)))
                stems << WordStem(w);
    }
    if (error)
        error->clear();
    return v;
}

const SearchVocabulary& BuiltInVocabulary() {
    static const SearchVocabulary v = [] {
        QFile f(QStringLiteral(":/protocols/protocol-synonyms.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return SearchVocabulary();
        return ParseVocabulary(QString::fromUtf8(f.readAll()));
    }();
    return v;
}

QString WordStem(const QString& text) {
    QString word = text;
    // "dizziness" is "dizzy", "tiredness" is "tired" before its own ending comes off.
    if (word.size() > 6 && word.endsWith(QLatin1String("iness")))
        return word.chopped(5) + u'y';
    if (word.size() > 6 && word.endsWith(QLatin1String("ness")))
        word.chop(4);
    if (word.size() > 4 && word.endsWith(QLatin1String("ies")))
        return word.chopped(3) + u'y';
    for (const QLatin1String ending : {QLatin1String("ing"), QLatin1String("ed"), QLatin1String("ful")}) {
        if (word.endsWith(ending) && word.size() - ending.size() >= 3)
            return word.chopped(ending.size());
    }
    if (word.size() > 4 && word.endsWith(QLatin1String("es")))
        return word.chopped(2);
    if (word.size() > 3 && word.endsWith(u's') && !word.endsWith(QLatin1String("ss")))
        return word.chopped(1);
    return word;
}

namespace {

// Two stems name the same thing when they are equal or one is the other with an ending the stemmer
// left on ("pain" and "painful", "migrain" and "migraine"), not a word of its own ("heartburn" is
// no "heart", "lower" no "low").
bool sameWord(const QString& a, const QString& b) {
    if (a == b)
        return true;
    const QString& shorter = a.size() < b.size() ? a : b;
    const QString& longer = a.size() < b.size() ? b : a;
    return shorter.size() >= 4 && longer.size() - shorter.size() <= 3 && longer.startsWith(shorter);
}

bool anyWord(const QStringList& alternatives, const QStringList& stems) {
    for (const QString& a : alternatives)
        for (const QString& s : stems)
            if (sameWord(a, s))
                return true;
    return false;
}

QStringList stemsOf(const QString& text) {
    QStringList stems;
    for (const QString& w : ReferralSigns::foldedWords(text))
        stems << WordStem(w);
    return stems;
}

} // namespace

QList<ProtocolRow> RankByMeaning(const QList<ProtocolRow>& protocols, const QString& text,
                                 const SearchVocabulary& vocabulary) {
    // Each meaningful word of the text with the protocol words it stands for.
    QList<QStringList> meanings;
    const QStringList stems = stemsOf(text);
    for (qsizetype i = 0; i < stems.size(); ++i) {
        // A phrase of the vocabulary ("heart burn", "feeling low") is one meaning, its words none.
        qsizetype phrase = std::min<qsizetype>(vocabulary.longestPhrase, stems.size() - i);
        for (; phrase >= 2; --phrase) {
            const auto it = vocabulary.synonyms.constFind(stems.mid(i, phrase).join(u' '));
            if (it == vocabulary.synonyms.constEnd())
                continue;
            if (!meanings.contains(*it))
                meanings << *it;
            i += phrase - 1;
            break;
        }
        if (phrase >= 2)
            continue;
        const QString& stem = stems[i];
        if (vocabulary.filler.contains(stem) || (stem.size() < 3 && !vocabulary.synonyms.contains(stem)))
            continue;
        QStringList alternatives{stem};
        for (const QString& s : vocabulary.synonyms.value(stem))
            if (!alternatives.contains(s))
                alternatives << s;
        if (!meanings.contains(alternatives))
            meanings << alternatives;
    }
    struct Ranked {
        int words = 0, inName = 0;
        double rarity = 0;
        const ProtocolRow* protocol = nullptr;
    };
    std::vector<Ranked> ranked;
    std::vector<std::vector<bool>> found(size_t(protocols.size()), std::vector<bool>(size_t(meanings.size())));
    std::vector<int> protocolsWith(size_t(meanings.size()), 0);
    for (qsizetype i = 0; i < protocols.size(); ++i) {
        const ProtocolRow& p = protocols[i];
        const QStringList name = stemsOf(p.ProtocolName);
        const QStringList all = name + stemsOf(p.ProtocolHits);
        Ranked r{0, 0, 0, &p};
        for (qsizetype m = 0; m < meanings.size(); ++m) {
            if (anyWord(meanings[m], all)) {
                ++r.words;
                found[size_t(i)][size_t(m)] = true;
                ++protocolsWith[size_t(m)];
            }
            if (anyWord(meanings[m], name))
                ++r.inName;
        }
        if (r.words > 0)
            ranked.push_back(r);
    }
    // Among equal counts, a word few protocols share ("palpitations") tells more than a common one
    // ("night").
    for (Ranked& r : ranked) {
        const auto i = size_t(r.protocol - protocols.data());
        for (size_t m = 0; m < size_t(meanings.size()); ++m)
            if (found[i][m])
                r.rarity += 1.0 / protocolsWith[m];
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.words != b.words)
            return a.words > b.words;
        if (a.rarity != b.rarity)
            return a.rarity > b.rarity;
        if (a.inName != b.inName)
            return a.inName > b.inName;
        return a.protocol->ProtocolName.compare(b.protocol->ProtocolName, Qt::CaseInsensitive) < 0;
    });
    QList<ProtocolRow> out;
    for (const Ranked& r : ranked)
        out << *r.protocol;
    return out;
}

namespace {

// The name is searched through its folded copy, with the text folded alike.
QList<ProtocolRow> searchFor(Database& db, const QString& text, ProtocolSearchScope scope, bool wholeOnly) {
    // The search words and comments compare in lower case on both engines: a server's LIKE
    // minds letter case.
    QStringList whole{holds("coalesce(ProtocolNamefold, casefold(ProtocolName))"), holds("lower(ProtocolHits)")};
    if (scope == ProtocolSearchScope::AlsoComments)
        whole << holds("lower(Add_Comments)");
    // A number on both engines: a server's OR is boolean and mixes with no integer.
    const QString wholeMatch =
        QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(whole.join(QStringLiteral(" OR ")));
    QVariantList wholeValues(whole.size(), Database::likeEscape(text.toLower()));
    wholeValues[0] = Database::likeEscape(SearchText::folded(text));
    if (wholeOnly) {
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT %1 WHERE %2 = 1 ORDER BY ProtocolName, ID").arg(kColumns, wholeMatch), wholeValues);
        return rowsOf(q);
    }
    const QStringList words = SearchWords(text);
    // A text that is one word already is the whole-text match.
    if (words.isEmpty() || words == QStringList{text})
        return {};
    QStringList each;
    QVariantList values;
    for (const QString& word : words) {
        each << QStringLiteral("(%1 OR %2)")
                    .arg(holds("coalesce(ProtocolNamefold, casefold(ProtocolName))"), holds("lower(ProtocolHits)"));
        values << Database::likeEscape(SearchText::folded(word)) << Database::likeEscape(word.toLower());
    }
    // SQLite's LIKE folds ASCII letters only; the search words of the catalogue are English.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 WHERE %2 ORDER BY ProtocolName, ID")
                              .arg(kColumns, each.join(QStringLiteral(" AND "))),
                          values);
    return rowsOf(q);
}

} // namespace

QList<ProtocolRow> All(Database& db) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 ORDER BY ProtocolName, ID").arg(kColumns));
    return rowsOf(q);
}

std::optional<ProtocolRow> Read(Database& db, int id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 WHERE ID = ?").arg(kColumns), {id});
    const QList<ProtocolRow> rows = rowsOf(q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

int Add(Database& db, const ProtocolRow& protocol) {
    const QSqlQuery q = db.exec(QStringLiteral("INSERT INTO Protocols (ProtocolName, ProtocolVits, ProtocolHits, "
                                               "Add_Comments, Alert, AlertText, HasChanged, ProtocolNamefold) "
                                               "VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
                                written(protocol) << SearchText::folded(protocol.ProtocolName));
    return static_cast<int>(db.lastInsertId(q));
}

void Update(Database& db, const ProtocolRow& protocol) {
    const QSqlQuery q = db.exec(QStringLiteral("UPDATE Protocols SET ProtocolName = ?, ProtocolVits = ?, "
                                               "ProtocolHits = ?, Add_Comments = ?, Alert = ?, AlertText = ?, "
                                               "HasChanged = 1, ProtocolNamefold = ? WHERE ID = ?"),
                                written(protocol) << SearchText::folded(protocol.ProtocolName) << protocol.ID);
    if (q.numRowsAffected() < 1)
        throw noCurrentRecord();
}

void Delete(Database& db, int id) {
    db.exec(QStringLiteral("DELETE FROM Protocols WHERE ID = ?"), {id});
}

} // namespace Protocols
