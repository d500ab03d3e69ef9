/*
 * Drives the protocol finder window through its real widgets to check searching, choosing a row,
 * the clinical-note popup, the ten-protocol limit on the collection, removal and the
 * complaint-line lookup. Each test builds a fresh TestEnv, seeds it with the same four protocols,
 * and opens the window through Finder, which finds child widgets by object name and types and
 * clicks on them. Results are read from three places: the window's rows and widgets, the session's
 * ProtocolSelection or ComplaintProtocols, and the messages TestEnv records. The complaint test
 * builds the window by hand in Survey mode, because it later runs it with exec.
 */
#include "core/CallerModes.h"
#include "protocols/frmProtocolFinder.h"
#include "supplements/frmWarning.h"
#include "support/ProtocolFixture.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using ProtocolFixture::addProtocol;

namespace {

// The clinic's protocols: one with a clinical note, and names whose order differs from their IDs.
void addProtocols(TestEnv& env) {
    // The word "supper" appears only in this protocol's comment, so it separates the full search,
    // which looks at comments, from the complaint line, which does not.
    addProtocol(env, "Restful Sleep", "Calm Night*\nMagnesium", "Sleep, insomnia, waking", "Take at supper");
    // This is the only protocol with a note, and its search words hold an apostrophe, which the
    // quote search row must still match.
    addProtocol(env, "Low Mood", "St. John's Wort*", "St. John's wort, sadness", "Check other medicines", 1,
                "Not with antidepressants.");
    // The percent sign in the search words lets a search for "50%" check that the sign is matched
    // as an ordinary character.
    addProtocol(env, "Energy", "B Complex", "tired 50% of the day", "Morning only");
    // "Joint" is in the name and "knee" only in the search words, so "knee joint" finds this row
    // only if each word is looked for on its own.
    addProtocol(env, "Joint pain", "Joint Ease*", "arthritis, knee, stiffness");
}

// The finder over a test session, shown, in one mode.
struct Finder {
    Finder(TestEnv& env, const QString& mode)
        : window(new frmProtocolFinder(ProtocolFinderContext(*env.session, env.db, *env.session, *env.session, mode))),
          guard(window) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    // When the window has already closed and deleted itself, guard.data() is null and the delete
    // does nothing, so there is no double delete.
    ~Finder() { delete guard.data(); }

    // findChild returns null when no child has that object name, so a renamed widget surfaces as a
    // null pointer here.
    template <typename W> W* get(const char* name) { return window->findChild<W*>(QLatin1String(name)); }
    QPushButton* button(const char* name) { return get<QPushButton>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void search(const QString& text) {
        auto* box = get<QLineEdit>("txtSearch");
        // Clearing first makes each search replace the previous text instead of appending to it.
        box->clear();
        QTest::keyClicks(box, text);
        click("cmdSearch");
    }
    QStringList names() const {
        QStringList out;
        for (const ProtocolRow& p : window->rows())
            out << p.ProtocolName;
        return out;
    }
    // Moves to a listed row as a click would.
    void choose(const QString& name) {
        // The index in rows() is used as the grid's model row, so this relies on rows() keeping
        // the grid's order.
        const int row = static_cast<int>(names().indexOf(name));
        // A failed QVERIFY2 returns only from choose, and the calling test goes on to its next
        // check.
        QVERIFY2(row >= 0, qPrintable(name));
        QTableView* grid = window->grid();
        // Clicking the centre of the column-1 cell sends the choice through the same mouse path a
        // user takes, instead of setting the current index directly.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 1)).center());
    }
    QStringList listed() {
        QStringList out;
        auto* list = get<QListWidget>("lstSelectedProtocols");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    QString supplements() { return get<QPlainTextEdit>("txtProtInf")->toPlainText(); }

    frmProtocolFinder* window;
    QPointer<frmProtocolFinder> guard;
};

// Reads the session rather than the list widget, so tests can compare what is stored with what is
// shown.
QStringList selectionNames(TestEnv& env) {
    QStringList out;
    for (const SelectedProtocol& p : env.session->ProtocolSelection)
        out << p.ProtocolName;
    return out;
}

} // namespace

class TestFrmProtocolFinder : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void noMatchAfterMatchDisablesAdd();
    void noteComesBeforeTheSupplements();
    void collectsAtMostTen();
    void removeTakesTheChosenLine();
    void complaintLineGetsTheProtocolsSupplements_data();
    void complaintLineGetsTheProtocolsSupplements();
};

// Matches keep the typed text in the box, while the empty and no-match rows expect the box to be
// cleared.
void TestFrmProtocolFinder::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("boxAfter");
    QTest::newRow("a word, any case") << "SLEEP" << QStringList{"Restful Sleep"} << QStringList{} << "SLEEP";
    QTest::newRow("a quote") << "St. John's" << QStringList{"Low Mood"} << QStringList{} << "St. John's";
    QTest::newRow("a percent sign") << "50%" << QStringList{"Energy"} << QStringList{} << "50%";
    QTest::newRow("words in any order") << "knee joint" << QStringList{"Joint pain"} << QStringList{} << "knee joint";
    QTest::newRow("the comments too") << "supper" << QStringList{"Restful Sleep"} << QStringList{} << "supper";
    QTest::newRow("empty box") << "" << QStringList{} << QStringList{"Please enter a symptom and then click search."}
                               << "";
    QTest::newRow("no match") << "gout" << QStringList{} << QStringList{"No matches found for 'gout'."} << "";
    // The quotes and dashes must come back word for word in the no-match message, with no rows
    // found.
    QTest::newRow("statement text is only text")
        << "' OR 1=1 --" << QStringList{} << QStringList{"No matches found for '' OR 1=1 --'."} << "";
}

void TestFrmProtocolFinder::search() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, messages);
    QFETCH(QString, boxAfter);
    TestEnv env;
    addProtocols(env);
    Finder finder(env, CallerModes::Protocol);
    // Add and Print start disabled before any search.
    QVERIFY(!finder.button("cmdAdd")->isEnabled());
    QVERIFY(!finder.button("cmdPrint")->isEnabled());
    finder.search(text);
    QCOMPARE(finder.names(), names);
    // Add is enabled exactly when the search listed at least one row.
    QCOMPARE(finder.button("cmdAdd")->isEnabled(), !names.isEmpty());
    QCOMPARE(env.messages.texts(), messages);
    // Every recorded message, whatever its text, must carry the same title and the Information
    // icon.
    for (const auto& e : env.messages.entries) {
        QCOMPARE(e.title, QStringLiteral("Pellora"));
        QCOMPARE(e.icon, MsgIcon::Information);
    }
    QCOMPARE(finder.get<QLineEdit>("txtSearch")->text(), boxAfter);
    // Nothing is shown until the clinician moves to a row.
    QVERIFY(finder.supplements().isEmpty());
    QVERIFY(env.exitCodes.isEmpty());
}

void TestFrmProtocolFinder::noMatchAfterMatchDisablesAdd() {
    TestEnv env;
    addProtocols(env);
    Finder finder(env, CallerModes::Protocol);
    finder.search(QStringLiteral("sleep"));
    finder.choose(QStringLiteral("Restful Sleep"));
    QCOMPARE(finder.supplements(), QStringLiteral("Calm Night*\nMagnesium"));
    // A no-match search after a chosen row must clear the supplements and comments the previous
    // row filled in.
    finder.search(QStringLiteral("gout"));
    QVERIFY(!finder.button("cmdAdd")->isEnabled());
    QVERIFY(finder.names().isEmpty());
    QVERIFY(finder.supplements().isEmpty());
    QVERIFY(finder.get<QPlainTextEdit>("txtAddComments")->toPlainText().isEmpty());
    // A disabled Add adds nothing, whoever calls it.
    finder.window->cmdAdd_Click();
    QVERIFY(env.session->ProtocolSelection.isEmpty());
}

void TestFrmProtocolFinder::noteComesBeforeTheSupplements() {
    TestEnv env;
    addProtocols(env);
    Finder finder(env, CallerModes::Protocol);
    // Both rows chosen below must be listed.
    finder.search(QStringLiteral("o")); // every protocol
    QString note;
    // The sentinel lets the check below tell that the handler ran and found the supplements box
    // empty.
    QString supplementsMeanwhile = QStringLiteral("unset");
    int notes = 0;
    // The handler runs while the note window is open, so it records the finder's state at that
    // moment and then cancels.
    whenModal<frmWarning>([&](frmWarning* w) {
        ++notes;
        note = w->findChild<QPlainTextEdit*>(QStringLiteral("txtwarning"))->toPlainText();
        supplementsMeanwhile = finder.supplements();
        w->cmdCancel_Click(); // the answer changes nothing
    });
    finder.choose(QStringLiteral("Low Mood"));
    QCOMPARE(notes, 1);
    QCOMPARE(note, QStringLiteral("Not with antidepressants."));
    // Empty supplements while the note was open show that the note comes first and the supplements
    // follow.
    QVERIFY(supplementsMeanwhile.isEmpty());
    QCOMPARE(finder.supplements(), QStringLiteral("St. John's Wort*"));
    QCOMPARE(finder.get<QPlainTextEdit>("txtAddComments")->toPlainText(), QStringLiteral("Check other medicines"));

    // A protocol without a note: none shown.
    finder.choose(QStringLiteral("Energy"));
    // The count stays at 1 because Energy has no note.
    QCOMPARE(notes, 1);
    QCOMPARE(finder.supplements(), QStringLiteral("B Complex"));
    finder.click("cmdAdd");
    QCOMPARE(selectionNames(env), QStringList{"Energy"});
}

void TestFrmProtocolFinder::collectsAtMostTen() {
    TestEnv env;
    addProtocols(env);
    // A collection left from an earlier opening starts empty again.
    env.session->ProtocolSelection = {{QStringLiteral("Old"), QStringLiteral("Old")}};
    Finder finder(env, CallerModes::Protocol);
    QVERIFY(env.session->ProtocolSelection.isEmpty());
    finder.search(QStringLiteral("energy"));
    // Add with no row chosen yet: the system's no-record message, nothing added.
    finder.click("cmdAdd");
    QCOMPARE(env.messages.texts(), QStringList{"You must Select a record First."});
    QVERIFY(env.session->ProtocolSelection.isEmpty());
    env.messages.clear();

    finder.choose(QStringLiteral("Energy"));
    // Ten adds of the same protocol are all accepted with no message.
    for (int i = 0; i < 10; ++i)
        finder.click("cmdAdd"); // the same protocol may come more than once
    QVERIFY(env.messages.entries.isEmpty());
    QVERIFY(finder.button("cmdPrint")->isEnabled());
    // The eleventh add is refused, so both the list and the session stay at 10 entries.
    finder.click("cmdAdd");
    QCOMPARE(env.messages.texts(), QStringList{"You may only select 10 protocols."});
    QCOMPARE(env.messages.entries.first().icon, MsgIcon::Information);
    QCOMPARE(finder.listed().size(), 10);
    QCOMPARE(env.session->ProtocolSelection.size(), 10);
    // Each stored entry pairs the protocol name with its supplements text.
    QCOMPARE(env.session->ProtocolSelection.last(), (SelectedProtocol{QStringLiteral("Energy"), "B Complex"}));

    // Print emits printReportRequested, counted once per click.
    QSignalSpy print(finder.window, &frmProtocolFinder::printReportRequested);
    finder.click("cmdPrint");
    QCOMPARE(print.count(), 1);
}

void TestFrmProtocolFinder::removeTakesTheChosenLine() {
    TestEnv env;
    addProtocols(env);
    Finder finder(env, CallerModes::Protocol);
    // "e" lists all three protocols added below.
    finder.search(QStringLiteral("e"));
    for (const char* name : {"Energy", "Joint pain", "Restful Sleep"}) {
        finder.choose(QString::fromLatin1(name));
        finder.click("cmdAdd");
    }
    auto* list = finder.get<QListWidget>("lstSelectedProtocols");
    // Remove with no line chosen in the list gives a message and removes nothing.
    finder.click("cmdRemove");
    QCOMPARE(env.messages.texts(), QStringList{"Please select an Item to remove."});
    QCOMPARE(finder.listed().size(), 3);

    env.messages.clear();
    // Item 1 is "Joint pain", the middle of the three added.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    finder.click("cmdRemove");
    QCOMPARE(finder.listed(), (QStringList{"Energy", "Restful Sleep"}));
    QCOMPARE(selectionNames(env), (QStringList{"Energy", "Restful Sleep"}));
    // After the removal, index 1 is "Restful Sleep" and still carries its own supplements.
    QCOMPARE(env.session->ProtocolSelection.at(1).ProtocolVits, QStringLiteral("Calm Night*\nMagnesium"));
    // The next Remove waits for another chosen line.
    finder.click("cmdRemove");
    QCOMPARE(env.messages.texts(), QStringList{"Please select an Item to remove."});
    QCOMPARE(finder.listed().size(), 2);

    // RemAll empties both the list and the session and disables Print; a later add enables it
    // again.
    finder.click("cmdRemAll");
    QVERIFY(finder.listed().isEmpty());
    QVERIFY(env.session->ProtocolSelection.isEmpty());
    QVERIFY(!finder.button("cmdPrint")->isEnabled());
    finder.choose(QStringLiteral("Joint pain"));
    finder.click("cmdAdd");
    QCOMPARE(selectionNames(env), QStringList{"Joint pain"});
    QVERIFY(finder.button("cmdPrint")->isEnabled());

    // Removing the last one leaves nothing to print.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    finder.click("cmdRemove");
    QVERIFY(!finder.button("cmdPrint")->isEnabled());
}

void TestFrmProtocolFinder::complaintLineGetsTheProtocolsSupplements_data() {
    QTest::addColumn<QString>("complaint");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("messages");
    // "insomnia" is only in the search words of "Restful Sleep", so this row finds it.
    QTest::newRow("found by the search words") << "insomnia" << QStringList{"Restful Sleep"} << QStringList{};
    // The complaint line looks in names and search words only.
    QTest::newRow("comments are not looked at")
        << "supper" << QStringList{} << QStringList{"No matches found for 'supper'."};
}

void TestFrmProtocolFinder::complaintLineGetsTheProtocolsSupplements() {
    QFETCH(QString, complaint);
    QFETCH(QStringList, names);
    QFETCH(QStringList, messages);
    TestEnv env;
    addProtocols(env);
    // ComplaintIndex picks the slot Add writes to; slot 1 is preset so the test can show that
    // other slots keep their value.
    env.session->ComplaintIndex = 3;
    env.session->ComplaintProtocols[1] = QStringLiteral("kept");
    auto* finder = new frmProtocolFinder(
        ProtocolFinderContext(*env.session, env.db, *env.session, *env.session, CallerModes::Survey));
    QPointer<frmProtocolFinder> guard(finder);
    // The lookup puts the complaint into the search box and searches at once, with no click
    // needed.
    finder->LookUpComplaint(complaint);
    QCOMPARE(env.messages.texts(), messages);
    QCOMPARE(finder->findChild<QLineEdit*>(QStringLiteral("txtSearch"))->text(), complaint);
    QStringList listed;
    for (const ProtocolRow& p : finder->rows())
        listed << p.ProtocolName;
    QCOMPARE(listed, names);
    auto button = [finder](const char* name) { return finder->findChild<QPushButton*>(QLatin1String(name)); };
    QCOMPARE(button("cmdAdd")->isEnabled(), !names.isEmpty());
    // In Survey mode, Remove, RemAll and Print stay disabled whatever the search found.
    for (const char* name : {"cmdRemove", "cmdRemAll", "cmdPrint"})
        QVERIFY2(!button(name)->isEnabled(), name);

    if (!names.isEmpty()) {
        // The handler runs once exec has opened the window: it sets the first row as current and
        // clicks Add, which must close the dialog as accepted.
        whenModal<frmProtocolFinder>([finder](frmProtocolFinder*) {
            QTableView* grid = finder->grid();
            grid->setCurrentIndex(grid->model()->index(0, 1));
            QTest::mouseClick(finder->findChild<QPushButton*>(QStringLiteral("cmdAdd")), Qt::LeftButton);
        });
        QCOMPARE(finder->exec(), int(QDialog::Accepted));
        // The chosen protocol's supplements land in slot 3, the one ComplaintIndex named.
        QCOMPARE(env.session->ComplaintProtocols[3], QStringLiteral("Calm Night*\nMagnesium"));
    }
    QCOMPARE(env.session->ComplaintProtocols[1], QStringLiteral("kept"));
    // The guard is null if the window already deleted itself, so this delete is harmless then.
    delete guard.data();
}

// QTEST_MAIN supplies main for this test class, and the moc include provides the Q_OBJECT code for
// a class declared in a .cpp file.
QTEST_MAIN(TestFrmProtocolFinder)
#include "tst_frmprotocolfinder.moc"
