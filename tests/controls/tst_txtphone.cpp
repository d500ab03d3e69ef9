#include "controls/TxtPhone.h"

#include <QTest>

class TestTxtPhone : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void loadedNumberShowsInTheMask_data();
    void loadedNumberShowsInTheMask();
    void clickIntoAnEmptyBoxTypesFromTheStart();
};

void TestTxtPhone::typing_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("stored"); // what Text() hands to the database
    QTest::newRow("ten digits") << "5551234567"
                                << "(555) 123-4567";
    QTest::newRow("punctuation typed along is skipped") << "(555) 123-4567"
                                                        << "(555) 123-4567";
    QTest::newRow("letters are refused") << "abc"
                                         << "";
    QTest::newRow("digits among letters") << "5a5b5c1234567"
                                          << "(555) 123-4567";
    QTest::newRow("nothing typed") << ""
                                   << "";
    QTest::newRow("only spaces") << "   "
                                 << "";
    QTest::newRow("more digits than the mask holds") << "555123456789"
                                                     << "(555) 123-4567";
    QTest::newRow("a single digit is not empty") << "5"
                                                 << "(5) -";
}

void TestTxtPhone::typing() {
    QFETCH(QString, keys);
    QFETCH(QString, stored);
    TxtPhone box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    box.setCursorPosition(0);
    QTest::keyClicks(&box, keys);
    QCOMPARE(box.Text(), stored);
    QCOMPARE(box.isBlank(), stored.isEmpty());
    QCOMPARE(box.property("Text").toString(), stored);
}

void TestTxtPhone::loadedNumberShowsInTheMask_data() {
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("shown");
    QTest::newRow("as stored") << "(555) 123-4567"
                               << "(555) 123-4567";
    QTest::newRow("bare digits") << "5551234567"
                                 << "(555) 123-4567";
    QTest::newRow("empty") << ""
                           << "(___) ___-____";
}

void TestTxtPhone::loadedNumberShowsInTheMask() {
    QFETCH(QString, loaded);
    QFETCH(QString, shown);
    TxtPhone box;
    box.setProperty("Text", loaded);
    QCOMPARE(box.displayText(), shown);
    QCOMPARE(box.Text().isEmpty(), loaded.isEmpty());
}

void TestTxtPhone::clickIntoAnEmptyBoxTypesFromTheStart() {
    TxtPhone box;
    box.resize(200, box.sizeHint().height());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // A click near the right end of the empty mask still starts at the area code.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 20, box.height() / 2));
    QTest::keyClicks(&box, QStringLiteral("5551234567"));
    QCOMPARE(box.Text(), QStringLiteral("(555) 123-4567"));
}

QTEST_MAIN(TestTxtPhone)
#include "tst_txtphone.moc"
