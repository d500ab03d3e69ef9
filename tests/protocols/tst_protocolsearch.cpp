#include "protocols/ProtocolSearch.h"
#include "support/ProtocolFixture.h"
#include "support/TestEnv.h"

#include <QTest>

// The protocol search on a complaint line's text, as patients write it.
class TestProtocolSearch : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void words_data();
    void words();
};

void TestProtocolSearch::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("name") << "sleep" << QStringList{"Restless sleep"};
    QTest::newRow("search words, any case") << "INSOMNIA" << QStringList{"Restless sleep"};
    QTest::newRow("a quote") << "St. John's" << QStringList{"Low mood"};
    QTest::newRow("percent is a percent") << "100%" << QStringList{"Energy"};
    QTest::newRow("underscore is an underscore") << "a_b" << QStringList{};
    QTest::newRow("statement text is only text") << "' OR 1=1 --" << QStringList{};
    QTest::newRow("both match, by name") << "o" << QStringList{"Energy", "Low mood", "Restless sleep"};
}

void TestProtocolSearch::search() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TestEnv env;
    const char* const rows[][2] = {{"Restless sleep", "insomnia, waking at night"},
                                   {"Low mood", "St. John's wort asked about; blue"},
                                   {"Energy", "tired 100% of the time; axb"}};
    for (const auto& r : rows)
        env.db.exec(QStringLiteral("INSERT INTO Protocols (ProtocolName, ProtocolHits) VALUES (?, ?)"),
                    {QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
    QStringList names;
    for (const ProtocolRow& p : Protocols::Search(env.db, text))
        names << p.ProtocolName;
    QCOMPARE(names, found);
}

// Search words as people type them: several, in any order and case, each somewhere in the
// name or the search words; the whole text still counts as one, in comments too when asked.
void TestProtocolSearch::words_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("alsoComments");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("two words, one in the name, one in the search words")
        << "knee joint" << false << QStringList{"Joint pain"};
    QTest::newRow("any case, extra spaces") << "  JOINT   Knee " << false << QStringList{"Joint pain"};
    QTest::newRow("commas part words") << "stiffness,knee" << false << QStringList{"Joint pain"};
    QTest::newRow("one word missing finds nothing") << "knee swelling" << false << QStringList{};
    QTest::newRow("whole-text hits first, then by name")
        << "knee injury" << false << QStringList{"Knee injury", "Athletic knee"};
    QTest::newRow("complaint line: comments not searched") << "joint pain" << false << QStringList{"Joint pain"};
    QTest::newRow("typed search: the whole text in comments too")
        << "joint pain" << true << QStringList{"Joint pain", "Sleep"};
    QTest::newRow("a word found only in comments is no word match") << "caffeine insomnia" << true << QStringList{};
    QTest::newRow("empty text lists all by name")
        << "" << true << QStringList{"Athletic knee", "Joint pain", "Knee injury", "Sleep"};
}

void TestProtocolSearch::words() {
    QFETCH(QString, text);
    QFETCH(bool, alsoComments);
    QFETCH(QStringList, found);
    TestEnv env;
    using ProtocolFixture::addProtocol;
    addProtocol(env, "Sleep", "Calm Night", "insomnia, waking", "avoid caffeine; joint pain may wake");
    addProtocol(env, "Knee injury", "Ligament Aid", "sprain; ligament");
    addProtocol(env, "Joint pain", "Joint Ease*", "arthritis, knee, stiffness");
    addProtocol(env, "Athletic knee", "Joint Ease*", "injury running");
    QStringList names;
    const auto scope = alsoComments ? ProtocolSearchScope::AlsoComments : ProtocolSearchScope::NameAndKeywords;
    for (const ProtocolRow& p : Protocols::Search(env.db, text, scope))
        names << p.ProtocolName;
    QCOMPARE(names, found);
}

QTEST_GUILESS_MAIN(TestProtocolSearch)
#include "tst_protocolsearch.moc"
