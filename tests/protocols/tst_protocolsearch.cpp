/*
 * Checks free-text protocol lookup: Protocols::Search over rows in a test database, the word
 * stemmer, and the parser for synonym and filler vocabularies. search covers characters that mean
 * something in SQL being matched as plain text; words covers ranking of several words and the
 * choice between searching comments or not. patientsWords runs real complaints against the
 * protocols imported from the delivered catalogue, while stems and the vocabulary test check the
 * pieces the ranking is built on.
 */
#include "protocols/ProtocolSearch.h"
#include "support/ProtocolFixture.h"
#include "support/TestEnv.h"

#include "data/CatalogueSource.h"

#include <QDir>
#include <QTest>

// The protocol search on a complaint line's text, as patients write it.
class TestProtocolSearch : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void words_data();
    void words();
    void patientsWords_data();
    void patientsWords();
    void stems_data();
    void stems();
    void malformedVocabularyIsRefused();
};

void TestProtocolSearch::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("name") << "sleep" << QStringList{"Restless sleep"};
    QTest::newRow("search words, any case") << "INSOMNIA" << QStringList{"Restless sleep"};
    // The apostrophe is matched as text and finds the row holding it.
    QTest::newRow("a quote") << "St. John's" << QStringList{"Low mood"};
    // Only Energy holds "100%"; the % must match itself rather than any run of characters.
    QTest::newRow("percent is a percent") << "100%" << QStringList{"Energy"};
    // "axb" is stored, yet "a_b" finds nothing, so _ is not treated as a one-character wildcard.
    QTest::newRow("underscore is an underscore") << "a_b" << QStringList{};
    // The text is only matched as data: it finds nothing.
    QTest::newRow("statement text is only text") << "' OR 1=1 --" << QStringList{};
    // "o" occurs in the search words of all three rows; the expected list is in name order.
    QTest::newRow("both match, by name") << "o" << QStringList{"Energy", "Low mood", "Restless sleep"};
}

void TestProtocolSearch::search() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TestEnv env;
    const char* const rows[][2] = {{"Restless sleep", "insomnia, waking at night"},
                                   {"Low mood", "St. John's wort asked about; blue"},
                                   {"Energy", "tired 100% of the time; axb"}};
    // Only name and search words are filled; other columns keep the table's defaults.
    for (const auto& r : rows)
        env.db.exec(QStringLiteral("INSERT INTO Protocols (ProtocolName, ProtocolHits) VALUES (?, ?)"),
                    {QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
    QStringList names;
    for (const ProtocolRow& p : Protocols::Search(env.db, text))
        names << p.ProtocolName;
    QCOMPARE(names, found);
}

// Search words as people type them: several, in any order and case, in the name or the search
// words; protocols holding more of them come first, those with one in the name before others;
// the whole text still counts as one and before all, in comments too when asked.
void TestProtocolSearch::words_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("alsoComments");
    QTest::addColumn<QStringList>("found");
    // Joint pain holds both words, joint in its name and knee in its search words, so it leads;
    // the other two hold only knee, in the name, tie, and fall back to name order.
    QTest::newRow("two words, one in the name, one in the search words")
        << "knee joint" << false << QStringList{"Joint pain", "Athletic knee", "Knee injury"};
    QTest::newRow("any case, extra spaces")
        << "  JOINT   Knee " << false << QStringList{"Joint pain", "Athletic knee", "Knee injury"};
    // A comma parts words just as spaces do.
    QTest::newRow("commas part words") << "stiffness,knee" << false
                                       << QStringList{"Joint pain", "Athletic knee", "Knee injury"};
    // The built-in words count a knee as a joint.
    QTest::newRow("one word missing: ranked by the words that match, then by name")
        << "knee swelling" << false << QStringList{"Athletic knee", "Joint pain", "Knee injury"};
    // Knee injury holds the whole text in its name and comes first; Athletic knee then has two
    // words, knee and injury, and Joint pain one.
    QTest::newRow("whole-text hits first, then by words matched")
        << "knee injury" << false << QStringList{"Knee injury", "Athletic knee", "Joint pain"};
    // Sleep holds "joint pain" only in its comments, so it is found only when comments are
    // searched.
    QTest::newRow("complaint line: comments not searched") << "joint pain" << false << QStringList{"Joint pain"};
    QTest::newRow("typed search: the whole text in comments too")
        << "joint pain" << true << QStringList{"Joint pain", "Sleep"};
    // Sleep is found through insomnia in its search words; caffeine, only in its comments, adds
    // nothing.
    QTest::newRow("a word found only in comments is no word match")
        << "caffeine insomnia" << true << QStringList{"Sleep"};
    // The whole text is in no comment and xyzzy is nowhere, so caffeine in Sleep's comments does
    // not find it.
    QTest::newRow("nothing in common finds nothing") << "caffeine xyzzy" << true << QStringList{};
    QTest::newRow("empty text lists all by name")
        << "" << true << QStringList{"Athletic knee", "Joint pain", "Knee injury", "Sleep"};
}

void TestProtocolSearch::words() {
    QFETCH(QString, text);
    QFETCH(bool, alsoComments);
    QFETCH(QStringList, found);
    TestEnv env;
    using ProtocolFixture::addProtocol;
    // The fifth argument is the comments, the only field AlsoComments adds to the search.
    addProtocol(env, "Sleep", "Calm Night", "insomnia, waking", "avoid caffeine; joint pain may wake");
    addProtocol(env, "Knee injury", "Ligament Aid", "sprain; ligament");
    addProtocol(env, "Joint pain", "Joint Ease*", "arthritis, knee, stiffness");
    addProtocol(env, "Athletic knee", "Joint Ease*", "injury running");
    QStringList names;
    // The default scope, name and search words, is what a complaint line uses; AlsoComments is for
    // a typed search.
    const auto scope = alsoComments ? ProtocolSearchScope::AlsoComments : ProtocolSearchScope::NameAndKeywords;
    for (const ProtocolRow& p : Protocols::Search(env.db, text, scope))
        names << p.ProtocolName;
    QCOMPARE(names, found);
}

// Complaints as patients write them, against the delivered protocols: the protocol a clinician
// would accept is among the first three found.
void TestProtocolSearch::patientsWords_data() {
    QTest::addColumn<QString>("complaint");
    QTest::addColumn<QString>("protocol"); // empty: nothing may be found
    QTest::newRow("can't sleep at night") << "can't sleep at night"
                                          << "Waking in the Night";
    QTest::newRow("lower back pain") << "lower back pain"
                                     << "Aching Back";
    QTest::newRow("migraines") << "Migraines"
                               << "Tension Headaches";
    QTest::newRow("painful periods") << "painful periods"
                                     << "Period Cramps";
    QTest::newRow("feeling stressed") << "feeling stressed"
                                      << "Stress and Tension";
    // Capitals and accents are folded, so STRÉSSED reaches the same protocol as stressed.
    QTest::newRow("accents and capitals") << "FEELING STRÉSSED"
                                          << "Stress and Tension";
    QTest::newRow("tummy") << "my tummy is always bloated"
                           << "Bloating and Gas";
    QTest::newRow("exhausted") << "exhausted all the time"
                               << "Burnout and Exhaustion";
    QTest::newRow("hot flushes") << "Hot flushes at night"
                                 << "Hot Flashes and Night Sweats";
    QTest::newRow("peeing at night") << "up peeing at night"
                                     << "Night-time Urination";
    QTest::newRow("sad") << "feel sad and down"
                         << "Low Mood";
    QTest::newRow("forgetful") << "very forgetful lately"
                               << "Memory and Focus";
    QTest::newRow("hayfever") << "bad hayfever"
                              << "Seasonal Allergies";
    QTest::newRow("achy knees") << "achy knees in the morning"
                                << "Joint Stiffness";
    // Written as two words, the term must still find the protocol named with it as one.
    QTest::newRow("two words meaning one") << "heart burn"
                                           << "Occasional Heartburn";
    QTest::newRow("feeling low") << "feeling low"
                                 << "Low Mood";
    QTest::newRow("a rare word outranks a common one") << "palpitations at night"
                                                       << "Heart Flutters";
    QTest::newRow("-ness") << "forgetfulness"
                           << "Memory and Focus";
    QTest::newRow("nonsense") << "xyzzy" << QString();
    // Every word here is expected to be filler, leaving nothing to search for.
    QTest::newRow("filler words only") << "I feel it all the time" << QString();
}

void TestProtocolSearch::patientsWords() {
    QFETCH(QString, complaint);
    QFETCH(QString, protocol);
    TestEnv env;
    // Emptied first so only the imported catalogue is searched.
    env.db.exec(QStringLiteral("DELETE FROM Protocols"));
    CatalogueSource::importProtocols(env.db,
                                     QDir(sourceFolder()).filePath(QStringLiteral("share/catalogue/protocols.json")));
    QStringList names;
    for (const ProtocolRow& p : Protocols::Search(env.db, complaint))
        names << p.ProtocolName;
    if (protocol.isEmpty())
        QCOMPARE(names, QStringList());
    else
        QVERIFY2(names.mid(0, 3).contains(protocol), qPrintable(names.mid(0, 5).join(QStringLiteral("; "))));
}

void TestProtocolSearch::stems_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("stem");
    // The -es rule takes "es" off migraines, giving migrain; migraine ends in no ending the
    // stemmer cuts.
    QTest::newRow("plural") << "migraines"
                            << "migrain";
    QTest::newRow("the singular alike") << "migraine"
                                        << "migraine";
    QTest::newRow("-ies") << "allergies"
                          << "allergy";
    QTest::newRow("-ed") << "stressed"
                         << "stress";
    QTest::newRow("-ing") << "sleeping"
                          << "sleep";
    QTest::newRow("-ful") << "painful"
                          << "pain";
    // A word ending in ss keeps its last s.
    QTest::newRow("double s stays") << "stress"
                                    << "stress";
    // Short words are left whole, so bed keeps its -ed.
    QTest::newRow("too short to cut") << "bed"
                                      << "bed";
    QTest::newRow("-es") << "flushes"
                         << "flush";
    QTest::newRow("-ness") << "weakness"
                           << "weak";
    // -iness turns into y: dizziness becomes dizzy.
    QTest::newRow("-iness") << "dizziness"
                            << "dizzy";
    // -ness goes first, leaving tired, and then -ed is cut as well, giving tir.
    QTest::newRow("-ness, then its own ending") << "tiredness"
                                                << "tir";
}

void TestProtocolSearch::stems() {
    QFETCH(QString, word);
    QFETCH(QString, stem);
    QCOMPARE(Protocols::WordStem(word), stem);
}

void TestProtocolSearch::malformedVocabularyIsRefused() {
    QString error;
    // Lines are key|words; # starts a comment line and the key filler lists words to ignore.
    const SearchVocabulary v = Protocols::ParseVocabulary(
        QStringLiteral("# c\nfiller|the a\nMigraines|headache\nHeart burn|heartburn\n"), &error);
    QCOMPARE(error, QString());
    QVERIFY(v.filler.contains(QStringLiteral("the")));
    // Keys are stored stemmed and in lower case: Migraines is found under migrain.
    QCOMPARE(v.synonyms.value(QStringLiteral("migrain")), QStringList{QStringLiteral("headache")});
    QCOMPARE(v.synonyms.value(QStringLiteral("heart burn")), QStringList{QStringLiteral("heartburn")});
    // longestPhrase counts the words in the longest key, here two for heart burn.
    QCOMPARE(v.longestPhrase, 2);
    for (const char* line : {"|c\n", "ok|\n", "a|b|c\n", "filler words|x\n"}) {
        QVERIFY(Protocols::ParseVocabulary(QLatin1String("# c\n") + QLatin1String(line), &error).synonyms.isEmpty());
        QVERIFY2(error.startsWith(QStringLiteral("line 2: ")), qPrintable(error));
    }
    // The vocabulary built into the program parses and holds synonyms.
    QVERIFY(!Protocols::BuiltInVocabulary().synonyms.isEmpty());
}

// Runs without a GUI application object, as only search functions are exercised.
QTEST_GUILESS_MAIN(TestProtocolSearch)
#include "tst_protocolsearch.moc"
