/*
 * Drives the protocol maintenance screen and its browse dialog through real clicks and keystrokes
 * against a test database, checking both what the screen shows and which rows are stored. Stored
 * seeds three protocols and keeps their IDs. Maint opens the screen and reaches its child widgets
 * by object name; browse and load answer the modal browse dialog that the Browse button opens.
 * Most tests take storedRows before an action and compare afterward, so a save or delete must
 * change exactly the rows expected and no others. The last two tests open the browse dialog by
 * itself to check its search and keyboard handling.
 */
#include "protocols/frmProtbrowse.h"
#include "protocols/frmProtocolMaint.h"
#include "support/ProtocolFixture.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace ProtocolFixture;

namespace {

// Three stored protocols; the first in the table is the one a careless save would overwrite.
struct Stored {
    // The arguments to addProtocol follow the screen's fields in order: name, supplements, search
    // words, comments, warning flag, warning text; third passes fewer, so its remaining ones take
    // addProtocol's default arguments.
    explicit Stored(TestEnv& env)
        : first(addProtocol(env, "Adrenal support", "Adreno*", "stress, tired", "", 0, "")),
          second(addProtocol(env, "Blood sugar", "Gluco Aid", "sugar cravings", "Before meals", 1, "Diabetics: ask.")),
          third(addProtocol(env, "Colds", "Immune Plus*", "cold, flu", "At first sign")) {}
    // IDs as returned by addProtocol, in insertion order; tests compare them with editingId and
    // with the ID that begins each stored row.
    int first;
    int second;
    int third;
};

// The maintenance screen over a test session, shown.
struct Maint {
    // guard is built from the same window, so it tracks it; with WA_DeleteOnClose the window can
    // delete itself when closed, and the destructor relies on guard rather than on window.
    explicit Maint(TestEnv& env) : window(new frmProtocolMaint(*env.session, env.db)), guard(window) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    // QPointer turns null once the window has deleted itself on close, and deleting a null pointer
    // does nothing, so the window is freed exactly once either way.
    ~Maint() { delete guard.data(); }

    // Children are looked up by object name; a misspelt name returns null.
    template <typename W> W* get(const char* name) { return window->findChild<W*>(QLatin1String(name)); }
    QPushButton* button(const char* name) { return get<QPushButton>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    QPlainTextEdit* area(const char* name) { return get<QPlainTextEdit>(name); }
    // Focus is set first so the keystrokes land in that box as a user's would; keyClicks adds to
    // any text already there, which is why some tests clear or select all first.
    void type(const char* name, const QString& text) {
        QWidget* box = window->findChild<QWidget*>(QLatin1String(name));
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // Everything the screen shows, one text per field.
    QStringList fields() {
        // The order is fixed because tests compare whole lists such as kEmpty: name, supplements,
        // search words, comments, the warning box as "checked" or "unchecked", then the warning
        // text.
        return {get<QLineEdit>("txtProt")->text(),
                area("txtProtVits")->toPlainText(),
                area("txtProtHits")->toPlainText(),
                area("txtAddComments")->toPlainText(),
                get<QCheckBox>("chkWarning")->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"),
                area("txtwarning")->toPlainText()};
    }
    // Opens Browse and runs act on the browser once its list is filled.
    void browse(const std::function<void(frmProtbrowse*)>& act) {
        // The handler is registered before the click that opens the dialog, so it is in place when
        // the dialog is shown; Datafire fills the grid so act sees the stored rows.
        whenModal<frmProtbrowse>([act](frmProtbrowse* b) {
            b->Datafire();
            act(b);
        });
        click("cmdBrowse");
    }
    // Browse, then OK on the named protocol.
    void load(const QString& name) {
        browse([name](frmProtbrowse* b) {
            // Column 1 holds the protocol name; each matching row is made current in turn, so with
            // duplicate names the last wins, and with no match no row is current when OK is
            // clicked.
            QTableView* grid = b->grid();
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 1).data().toString() == name)
                    grid->setCurrentIndex(grid->model()->index(row, 1));
            QTest::mouseClick(b->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
    }

    // window gives access to the screen; guard only decides whether anything is left to delete.
    frmProtocolMaint* window;
    QPointer<frmProtocolMaint> guard;
};

// The stored rows, without the one with that ID.
QStringList othersThan(TestEnv& env, int id) {
    QStringList rows = storedRows(env);
    // Rows start with the ID and a '|', so the prefix "2|" removes ID 2 but not ID 12 or 21.
    rows.removeIf([id](const QString& row) { return row.startsWith(QString::number(id) + u'|'); });
    return rows;
}

// What fields() returns for a blank screen: five empty texts and an unchecked warning box.
const QStringList kEmpty{"", "", "", "", "unchecked", ""};

} // namespace

class TestFrmProtocolMaint : public QObject {
    Q_OBJECT
private slots:
    void requiredFields_data();
    void requiredFields();
    void newProtocolIsAdded();
    void editKeepsTheIdAndMarksTheChange();
    void afterDeleteOrBrowseCancelSaveAdds_data();
    void afterDeleteOrBrowseCancelSaveAdds();
    void browseCancelLeavesOneState_data();
    void browseCancelLeavesOneState();
    void deleteAskedNoKeepsTheProtocol();
    void browseOkWithoutAChosenRowLoadsNothing();
    void browseSearchWithNoMatchDisablesOkUntilReset();
    void tabbingIntoTheListChoosesItsFirstRowVisibly();
};

void TestFrmProtocolMaint::requiredFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("vits");
    // message is the single text a refused save must show; focus is the object name of the widget
    // that must hold focus afterward.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("nothing written") << ""
                                     << ""
                                     << "Field 'Protocol Name' must be filled."
                                     << "txtProt";
    // A name of only spaces counts as missing, so the check trims before testing.
    QTest::newRow("only spaces for a name") << "   "
                                            << "Zinc"
                                            << "Field 'Protocol Name' must be filled."
                                            << "txtProt";
    QTest::newRow("a name, no supplements") << "Acne"
                                            << ""
                                            << "Field 'Protocol Supplements' must be filled."
                                            << "txtProtVits";
}

void TestFrmProtocolMaint::requiredFields() {
    QFETCH(QString, name);
    QFETCH(QString, vits);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Each data row starts from a fresh environment and the same three protocols, so nothing
    // carries over between rows.
    TestEnv env;
    Stored stored(env);
    const QStringList before = storedRows(env);
    Maint maint(env);
    // Waiting for activation makes focusWidget reflect this screen rather than whatever window was
    // active before.
    QVERIFY(QTest::qWaitForWindowActive(maint.window));
    maint.type("txtProt", name);
    maint.type("txtProtVits", vits);
    maint.type("txtProtHits", QStringLiteral("skin"));
    maint.click("cmdOK");
    // Only the first missing field is reported: with both name and supplements blank, only the
    // name message appears.
    QCOMPARE(env.messages.texts(), QStringList{message});
    QCOMPARE(env.messages.entries.first().title, QStringLiteral("Pellora"));
    // Focus moves to the field that must be filled, e.g. txtProt in the first row even though
    // supplements are blank too.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A refused save stores nothing.
    QCOMPARE(storedRows(env), before);
    // What was typed stays for the clinician to finish.
    QCOMPARE(maint.fields(), (QStringList{name, vits, "skin", "", "unchecked", ""}));
}

void TestFrmProtocolMaint::newProtocolIsAdded() {
    TestEnv env;
    Stored stored(env);
    const QStringList before = storedRows(env);
    Maint maint(env);
    maint.type("txtProt", QStringLiteral("St. John's 50% blend"));
    maint.type("txtProtVits", QStringLiteral("Mood Lift*"));
    maint.type("txtProtHits", QStringLiteral("mood, sadness"));
    // The checkbox is set directly; only text boxes get typed keys.
    maint.get<QCheckBox>("chkWarning")->setChecked(true);
    maint.type("txtwarning", QStringLiteral("Not with antidepressants."));
    maint.click("cmdOK");
    QVERIFY(env.messages.entries.isEmpty());
    // A successful save clears every field, readying the screen for another new protocol.
    QCOMPARE(maint.fields(), kEmpty);
    const QStringList after = storedRows(env);
    QCOMPARE(after.mid(0, 3), before);
    QCOMPARE(after.size(), 4);
    // The new row takes the ID after third, e.g. 4 if third is 3; storedRows shows texts quoted,
    // so the apostrophe appears doubled, and the % is stored as plain text.
    QCOMPARE(after.last(), QStringLiteral("%1|'St. John''s 50% blend'|'Mood Lift*'|'mood, sadness'|''|1|"
                                          "'Not with antidepressants.'|1")
                               .arg(stored.third + 1));
}

void TestFrmProtocolMaint::editKeepsTheIdAndMarksTheChange() {
    TestEnv env;
    Stored stored(env);
    // Taken before editing, so the test can show afterward that the save rewrote only this
    // protocol's row.
    const QStringList others = othersThan(env, stored.second);
    Maint maint(env);
    // Delete stays disabled until a protocol is loaded.
    QVERIFY(!maint.button("cmdDelete")->isEnabled());
    maint.load(QStringLiteral("Blood sugar"));
    // Loading sets editingId to the stored ID, which is what makes the next save an update rather
    // than an insert.
    QCOMPARE(maint.window->editingId(), stored.second);
    QCOMPARE(maint.fields(),
             (QStringList{"Blood sugar", "Gluco Aid", "sugar cravings", "Before meals", "checked", "Diabetics: ask."}));
    QVERIFY(maint.button("cmdDelete")->isEnabled());

    // Selecting all makes the typed text replace the search words instead of being added to them.
    maint.area("txtProtHits")->selectAll();
    maint.type("txtProtHits", QStringLiteral("sugar, hypoglycemia"));
    maint.get<QCheckBox>("chkWarning")->setChecked(false);
    maint.click("cmdOK");
    QVERIFY(env.messages.entries.isEmpty());
    QCOMPARE(othersThan(env, stored.second), others);
    QCOMPARE(storedRows(env).size(), 3);
    // Row 1 keeps its ID; only the search words and the warning flag, now 0, differ from what was
    // stored.
    QCOMPARE(storedRows(env).at(1), QStringLiteral("%1|'Blood sugar'|'Gluco Aid'|'sugar, hypoglycemia'|"
                                                   "'Before meals'|0|'Diabetics: ask.'|1")
                                        .arg(stored.second));
    // The screen is empty and editing is over: the next save is a new protocol.
    QCOMPARE(maint.fields(), kEmpty);
    // editingId 0 means no protocol is loaded any more; the save below must therefore add a fourth
    // row.
    QCOMPARE(maint.window->editingId(), 0);
    QVERIFY(!maint.button("cmdDelete")->isEnabled());
    const QStringList edited = storedRows(env);
    maint.type("txtProt", QStringLiteral("Digestion"));
    maint.type("txtProtVits", QStringLiteral("Enzyme Blend"));
    maint.click("cmdOK");
    // The first three rows unchanged plus one more show that this save inserted rather than
    // overwriting Blood sugar.
    QCOMPARE(storedRows(env).mid(0, 3), edited);
    QCOMPARE(storedRows(env).size(), 4);
}

void TestFrmProtocolMaint::afterDeleteOrBrowseCancelSaveAdds_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("delete") << "delete";
    QTest::newRow("browse, cancel") << "cancel";
    QTest::newRow("load, then browse and cancel") << "load then cancel";
}

// Whatever happened before, a save without a protocol loaded adds one and changes no other row.
void TestFrmProtocolMaint::afterDeleteOrBrowseCancelSaveAdds() {
    QFETCH(QString, how);
    TestEnv env;
    Stored stored(env);
    Maint maint(env);
    // others holds the rows the final save must leave untouched; the delete case narrows it to
    // what remains after the delete.
    QStringList others = storedRows(env);
    if (how == QLatin1String("delete")) {
        maint.load(QStringLiteral("Colds"));
        // The answer is queued before the click because the confirmation is asked during it.
        env.messages.answers << Messages::Answer::Yes;
        maint.click("cmdDelete");
        QCOMPARE(env.messages.texts(), QStringList{"Are you sure you want to delete Colds?"});
        QCOMPARE(env.messages.entries.first().icon, MsgIcon::Question);
        QCOMPARE(maint.fields(), kEmpty);
        others = othersThan(env, stored.third);
        QCOMPARE(storedRows(env), others);
    } else {
        if (how == QLatin1String("load then cancel"))
            maint.load(QStringLiteral("Adrenal support"));
        maint.browse([](frmProtbrowse* b) {
            // A row is made current before Cancel, so this also shows Cancel does not load the
            // current row.
            b->grid()->setCurrentIndex(b->grid()->model()->index(1, 1));
            QTest::mouseClick(b->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
    }
    QCOMPARE(maint.window->editingId(), 0);
    QVERIFY(!maint.button("cmdDelete")->isEnabled());
    // Clearing first makes the typed text the whole value, whatever the screen still holds.
    maint.get<QLineEdit>("txtProt")->clear();
    maint.area("txtProtVits")->clear();
    maint.type("txtProt", QStringLiteral("Headache"));
    maint.type("txtProtVits", QStringLiteral("Magnesium"));
    maint.click("cmdOK");
    const QStringList after = storedRows(env);
    QCOMPARE(after.mid(0, others.size()), others);
    QCOMPARE(after.size(), others.size() + 1);
    QVERIFY(after.last().contains(QStringLiteral("'Headache'|'Magnesium'")));
    // A deleted ID is not handed out again: with third as 3, deleting Colds and then saving still
    // gives ID 4.
    QVERIFY(after.last().startsWith(QString::number(stored.third + 1) + u'|'));
}

void TestFrmProtocolMaint::browseCancelLeavesOneState_data() {
    QTest::addColumn<QString>("before"); // what the screen held when Browse was chosen
    QTest::addColumn<QStringList>("shown");
    // shown is what the screen must hold after Cancel: blank once a loaded protocol is dropped,
    // the typed text when it was a new entry.
    QTest::newRow("a loaded protocol") << "loaded" << kEmpty;
    QTest::newRow("a loaded protocol, changed") << "loaded, changed" << kEmpty;
    QTest::newRow("a new protocol being typed")
        << "typed" << QStringList{"Headache", "Magnesium", "", "", "unchecked", ""};
}

// After Browse and Cancel the screen is a new entry showing only what Save would add: a
// protocol loaded before is gone from it, so Save can neither duplicate it nor leave it
// undeletable.
void TestFrmProtocolMaint::browseCancelLeavesOneState() {
    QFETCH(QString, before);
    QFETCH(QStringList, shown);
    TestEnv env;
    Stored stored(env);
    const QStringList rows = storedRows(env);
    Maint maint(env);
    if (before.startsWith(QLatin1String("loaded"))) {
        maint.load(QStringLiteral("Blood sugar"));
        if (before.endsWith(QLatin1String("changed")))
            maint.type("txtAddComments", QStringLiteral(" and at night"));
    } else {
        maint.type("txtProt", QStringLiteral("Headache"));
        maint.type("txtProtVits", QStringLiteral("Magnesium"));
    }
    maint.browse([](frmProtbrowse* b) {
        // Row 2 is made current before Cancel, and it must not be loaded.
        b->grid()->setCurrentIndex(b->grid()->model()->index(2, 1));
        QTest::mouseClick(b->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    QCOMPARE(maint.fields(), shown);
    QCOMPARE(maint.window->editingId(), 0);
    QVERIFY(!maint.button("cmdDelete")->isEnabled());
    // Cancel by itself stores nothing.
    QCOMPARE(storedRows(env), rows);

    maint.click("cmdOK");
    const QStringList after = storedRows(env);
    QCOMPARE(after.mid(0, rows.size()), rows);
    // A blank screen fails on the name and adds nothing; a typed new entry saves as one more row.
    if (shown == kEmpty) {
        QCOMPARE(env.messages.texts(), QStringList{"Field 'Protocol Name' must be filled."});
        QCOMPARE(after.size(), rows.size());
    } else {
        QVERIFY(env.messages.entries.isEmpty());
        QCOMPARE(after.size(), rows.size() + 1);
        QVERIFY(after.last().contains(QStringLiteral("'Headache'|'Magnesium'")));
    }
}

void TestFrmProtocolMaint::deleteAskedNoKeepsTheProtocol() {
    TestEnv env;
    Stored stored(env);
    const QStringList before = storedRows(env);
    Maint maint(env);
    maint.load(QStringLiteral("Blood sugar"));
    // The question names the protocol as stored, not as retyped.
    maint.get<QLineEdit>("txtProt")->setText(QStringLiteral("Renamed"));
    // With No queued, delete changes neither the rows nor the loaded ID.
    env.messages.answers << Messages::Answer::No;
    maint.click("cmdDelete");
    QCOMPARE(env.messages.texts(), QStringList{"Are you sure you want to delete Blood sugar?"});
    QCOMPARE(storedRows(env), before);
    QCOMPARE(maint.window->editingId(), stored.second);
}

void TestFrmProtocolMaint::browseOkWithoutAChosenRowLoadsNothing() {
    TestEnv env;
    Stored stored(env);
    Maint maint(env);
    maint.type("txtProt", QStringLiteral("Half typed"));
    bool okEnabled = false;
    maint.browse([&okEnabled](frmProtbrowse* b) {
        // Datafire has filled all three rows, yet none is current.
        QCOMPARE(b->rowCount(), 3);
        QVERIFY(!b->grid()->currentIndex().isValid());
        // OK is enabled even with no current row, so the choice is checked when it is clicked.
        okEnabled = b->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled();
        // Called directly; after refusing, the dialog stays open, so Cancel is still needed to
        // close it.
        b->cmdOK_Click();
        QVERIFY(b->isVisible());
        b->cmdCancel_Click();
    });
    QVERIFY(okEnabled);
    QCOMPARE(env.messages.texts(), QStringList{"You must Select a record First."});
    QCOMPARE(maint.window->editingId(), 0);
    // Text typed before Browse survives both the refused OK and Cancel.
    QCOMPARE(maint.fields(), (QStringList{"Half typed", "", "", "", "unchecked", ""}));
}

void TestFrmProtocolMaint::browseSearchWithNoMatchDisablesOkUntilReset() {
    TestEnv env;
    Stored stored(env);
    frmProtbrowse browse(*env.session, env.db);
    browse.show();
    // QTRY_COMPARE retries until the list holds all three rows, allowing for it to be filled after
    // show.
    QTRY_COMPARE(browse.rowCount(), 3);
    auto* ok = browse.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    auto* box = browse.findChild<QLineEdit*>(QStringLiteral("txtSearch"));
    // "first sign" is only in the comments of Colds, so the browse search looks in comments too;
    // Return runs the search just as the Search button does.
    QTest::keyClicks(box, QStringLiteral("first sign"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(browse.rowCount(), 1);
    QCOMPARE(browse.grid()->model()->index(0, 1).data().toString(), QStringLiteral("Colds"));
    box->clear();
    QTest::keyClicks(box, QStringLiteral("gout"));
    QTest::mouseClick(browse.findChild<QPushButton*>(QStringLiteral("cmdSearch")), Qt::LeftButton);
    // With no match, OK and the grid are both disabled, so nothing can be chosen from the empty
    // list.
    QCOMPARE(browse.rowCount(), 0);
    QVERIFY(!ok->isEnabled());
    QVERIFY(!browse.grid()->isEnabled());
    // Reset lists every row again, re-enables OK and the grid, and empties the search box.
    QTest::mouseClick(browse.findChild<QPushButton*>(QStringLiteral("cmdReset")), Qt::LeftButton);
    QCOMPARE(browse.rowCount(), 3);
    QVERIFY(ok->isEnabled());
    QVERIFY(browse.grid()->isEnabled());
    QVERIFY(box->text().isEmpty());
    QVERIFY(env.messages.entries.isEmpty());
}

// The view makes a row current when the keyboard enters the list; OK must never take a row
// that is not shown as chosen.
void TestFrmProtocolMaint::tabbingIntoTheListChoosesItsFirstRowVisibly() {
    TestEnv env;
    Stored stored(env);
    frmProtbrowse browse(*env.session, env.db);
    browse.show();
    // The window must be active for focus to reach the grid.
    QVERIFY(QTest::qWaitForWindowActive(&browse));
    QTRY_COMPARE(browse.rowCount(), 3);
    // Giving focus with the Tab reason makes the view pick a current row, as a user tabbing in
    // would.
    browse.grid()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(browse.grid()->currentIndex().isValid());
    const QModelIndexList chosen = browse.grid()->selectionModel()->selectedRows();
    // Exactly one row is selected and it is the current one, so what is highlighted is what OK
    // takes.
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().row(), browse.grid()->currentIndex().row());
    ProtocolRow handed;
    // Connected before OK is clicked so the emission is captured in handed.
    connect(&browse, &frmProtbrowse::protocolChosen, this, [&handed](const ProtocolRow& p) { handed = p; });
    // Down from the first row moves to row 1, which holds Blood sugar since the rows appear as
    // Adrenal support, Blood sugar, Colds.
    QTest::keyClick(browse.grid(), Qt::Key_Down);
    QTest::mouseClick(browse.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(handed.ID, stored.second);
    QCOMPARE(handed.ProtocolName, QStringLiteral("Blood sugar"));
}

// Creates a full application object, which the widgets need.
QTEST_MAIN(TestFrmProtocolMaint)
#include "tst_frmprotocolmaint.moc"
