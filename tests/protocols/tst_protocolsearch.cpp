#include "protocols/ProtocolSearch.h"
#include "support/TestEnv.h"

#include <QTest>

// The protocol search on a complaint line's text, as patients write it.
class TestProtocolSearch : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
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

QTEST_GUILESS_MAIN(TestProtocolSearch)
#include "tst_protocolsearch.moc"
