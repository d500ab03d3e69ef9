/*
 * Tests the TxtPhone box, a (___) ___-____ phone mask that takes typed, pasted, dropped and loaded
 * input. Only the digits are kept. Text() gives the formatted number once all ten places are
 * filled and an empty string otherwise. isBlank is true only while no digit has been entered, so a
 * partly typed number is neither blank nor complete. The same value is read through the Text
 * property, which is also how a stored number is loaded.
 */
#include "controls/TxtPhone.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>

class TestTxtPhone : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void pasting_data();
    void pasting();
    void everyWayOfPastingTakesTheDigits();
    void loadedNumberShowsInTheMask_data();
    void loadedNumberShowsInTheMask();
    void clickIntoAnEmptyBoxTypesFromTheStart();
};

void TestTxtPhone::typing_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("stored"); // what Text() hands to the database
    QTest::addColumn<bool>("blank");
    // The column stored is what Text() returns: a full number in the mask's format, or empty.
    QTest::newRow("ten digits") << "5551234567"
                                << "(555) 123-4567" << false;
    QTest::newRow("punctuation typed along is skipped") << "(555) 123-4567"
                                                        << "(555) 123-4567" << false;
    QTest::newRow("dashes") << "555-123-4567"
                            << "(555) 123-4567" << false;
    QTest::newRow("dots") << "555.123.4567"
                          << "(555) 123-4567" << false;
    QTest::newRow("spaces between the parts") << "555 123 4567"
                                              << "(555) 123-4567" << false;
    QTest::newRow("letters are refused") << "abc"
                                         << "" << true;
    QTest::newRow("digits among letters") << "5a5b5c1234567"
                                          << "(555) 123-4567" << false;
    QTest::newRow("nothing typed") << ""
                                   << "" << true;
    QTest::newRow("only spaces") << "   "
                                 << "" << true;
    // Digits after the tenth have no place in the mask and are dropped: 555123456789 keeps
    // 5551234567.
    QTest::newRow("more digits than the mask holds") << "555123456789"
                                                     << "(555) 123-4567" << false;
    // A partly typed number is typed, but it is no phone number.
    QTest::newRow("a single digit") << "5"
                                    << "" << false;
    // Typed punctuation is skipped, so this is only three digits: not blank, yet with no number to
    // store.
    QTest::newRow("area code only") << "555-"
                                    << "" << false;
    QTest::newRow("one digit short") << "555-123-456"
                                     << "" << false;
}

void TestTxtPhone::typing() {
    QFETCH(QString, keys);
    QFETCH(QString, stored);
    QFETCH(bool, blank);
    TxtPhone box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    // Typing starts at the first place of the mask.
    box.setCursorPosition(0);
    QTest::keyClicks(&box, keys);
    QCOMPARE(box.Text(), stored);
    QCOMPARE(box.isBlank(), blank);
    // A number is complete exactly when Text() has something to store.
    QCOMPARE(box.isComplete(), !stored.isEmpty());
    QCOMPARE(box.property("Text").toString(), stored);
}

void TestTxtPhone::pasting_data() {
    QTest::addColumn<QString>("before"); // keys typed first
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("shown");
    QTest::newRow("dashes") << ""
                            << "555-123-4567"
                            << "(555) 123-4567";
    QTest::newRow("dots") << ""
                          << "555.123.4567"
                          << "(555) 123-4567";
    // The number has eleven digits; the leading country 1 is dropped, leaving 5551234567.
    QTest::newRow("country code") << ""
                                  << "+1 (555) 123-4567"
                                  << "(555) 123-4567";
    // Ten pasted digits are a whole number and replace the three already typed.
    QTest::newRow("a whole number replaces a partial one") << "999"
                                                           << "555-123-4567"
                                                           << "(555) 123-4567";
    // Seven digits after 555 fill the places that remain from the cursor on.
    QTest::newRow("the rest of a number goes on at the cursor") << "555"
                                                                << "123-4567"
                                                                << "(555) 123-4567";
    // Text with no digits leaves the partly typed number shown as it was.
    QTest::newRow("no digits: nothing changes") << "555"
                                                << "call me"
                                                << "(555) ___-____";
}

void TestTxtPhone::pasting() {
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QString, shown);
    TxtPhone box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QTest::keyClicks(&box, before);
    QApplication::clipboard()->setText(clipboard);
    QTest::keySequence(&box, QKeySequence::Paste);
    QCOMPARE(box.displayText(), shown);
}

void TestTxtPhone::everyWayOfPastingTakesTheDigits() {
    TxtPhone box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();

    // The menu's Paste.
    QApplication::clipboard()->setText(QStringLiteral("555-123-4567"));
    // The context menu is reached through its event. The open popup is then picked up, and its
    // Paste is triggered directly.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), box.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&box, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction* paste = nullptr;
    // Keeps the last action whose text begins with &Paste. If there is none, paste stays null.
    for (QAction* a : menu->actions())
        paste = a->text().startsWith(QLatin1String("&Paste")) ? a : paste;
    QVERIFY(paste);
    paste->trigger();
    menu->close();
    QCOMPARE(box.Text(), QStringLiteral("(555) 123-4567"));

    // A drop.
    box.clear();
    QMimeData mime;
    mime.setText(QStringLiteral("666.234.5678"));
    // The drag enter comes before the drop, in the order a real drag delivers them.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &drop);
    QCOMPARE(box.Text(), QStringLiteral("(666) 234-5678"));
}

void TestTxtPhone::loadedNumberShowsInTheMask_data() {
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("shown");
    QTest::newRow("as stored") << "(555) 123-4567"
                               << "(555) 123-4567";
    QTest::newRow("bare digits") << "5551234567"
                                 << "(555) 123-4567";
    QTest::newRow("dashes") << "555-123-4567"
                            << "(555) 123-4567";
    // Eleven digits with a leading 1 are loaded without it.
    QTest::newRow("dots and a country code") << "1.555.123.4567"
                                             << "(555) 123-4567";
    // A stored value that holds only the area code fills those three places and leaves the rest
    // blank.
    QTest::newRow("partly filled, as older versions stored it") << "(555) -"
                                                                << "(555) ___-____";
    QTest::newRow("empty") << ""
                           << "(___) ___-____";
}

void TestTxtPhone::loadedNumberShowsInTheMask() {
    QFETCH(QString, loaded);
    QFETCH(QString, shown);
    TxtPhone box;
    box.setProperty("Text", loaded);
    QCOMPARE(box.displayText(), shown);
    // Any underscore left in the display means a place is unfilled, and then Text() stores
    // nothing.
    QCOMPARE(box.Text().isEmpty(), shown.contains(u'_')); // a blank place left: no number
}

void TestTxtPhone::clickIntoAnEmptyBoxTypesFromTheStart() {
    TxtPhone box;
    box.resize(200, box.sizeHint().height());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // A click near the right end of the empty mask still starts at the area code.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 20, box.height() / 2));
    // All ten digits land in order, which proves typing began at the first place and not where the
    // click was.
    QTest::keyClicks(&box, QStringLiteral("5551234567"));
    QCOMPARE(box.Text(), QStringLiteral("(555) 123-4567"));
}

QTEST_MAIN(TestTxtPhone)
#include "tst_txtphone.moc"
