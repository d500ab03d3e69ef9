#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// One protocol as the screens show and write it.
struct ProtocolRow {
    int ID = 0;
    QString ProtocolName;
    QString ProtocolVits;
    QString ProtocolHits;
    QString Add_Comments;
    int Alert = 0;
    QString AlertText;
};

// Which columns the search text as a whole is looked for in.
enum class ProtocolSearchScope {
    NameAndKeywords, // a complaint line of the survey
    AlsoComments,    // what the clinician types into a protocol screen
};

// How patients' words stand for the protocols' words (share/catalogue/protocol-synonyms.txt).
struct SearchVocabulary {
    QSet<QString> filler;                 // stems that carry no meaning in a complaint
    QHash<QString, QStringList> synonyms; // patient words' stems, joined by a blank -> the protocol word stems
    int longestPhrase = 1;                // in words
};

namespace Protocols {

// The words of a search: split at spaces, commas and semicolons.
QStringList SearchWords(const QString& text);

// Reads "<patient words>|<protocol words>" lines ("filler|<words>" for words without meaning);
// "#" starts a comment. A malformed line is an error naming its line number; nothing is returned.
SearchVocabulary ParseVocabulary(const QString& text, QString* error = nullptr);
const SearchVocabulary& BuiltInVocabulary();

// A folded word with its common English ending taken off: "migraines" -> "migrain",
// "stressed" -> "stress", "painful" -> "pain", "allergies" -> "allergy", "dizziness" -> "dizzy".
QString WordStem(const QString& word);

// The protocols a text names in other words: each meaningful word of the text (case, accents,
// endings and filler words aside) counts when it or a synonym of it is a word of the protocol's
// name or search words. Those with a word counted, most words first, then those whose words fewer
// other protocols share, then those whose name holds more of them, then by name.
QList<ProtocolRow> RankByMeaning(const QList<ProtocolRow>& protocols, const QString& text,
                                 const SearchVocabulary& vocabulary = BuiltInVocabulary());

// Protocols whose columns of the scope hold the text, or whose name and search words hold
// each of its words (each word in either). Case does not count. Whole-text matches come
// first, then by name. When neither finds one, the protocols the text names in other words
// (RankByMeaning). An empty text lists every protocol by name. The text is bound, never
// spliced into the statement: quotes, % and _ are matched as themselves.
QList<ProtocolRow> Search(Database& db, const QString& text,
                          ProtocolSearchScope scope = ProtocolSearchScope::NameAndKeywords);

// Every protocol, by name.
QList<ProtocolRow> All(Database& db);

// One protocol as stored now; nothing when it is gone.
std::optional<ProtocolRow> Read(Database& db, int id);

// Writes a new protocol, marked as changed here; returns its ID.
int Add(Database& db, const ProtocolRow& protocol);
// Rewrites the protocol with protocol.ID, marked as changed here. Error 3021 when that
// protocol is gone: nothing else is touched.
void Update(Database& db, const ProtocolRow& protocol);
// Removes the protocol with that ID; an ID that is gone removes nothing.
void Delete(Database& db, int id);

} // namespace Protocols
