/*
 * Exercises the supplement maintenance screen, frmSupplements, and the bottle-list rule it applies
 * before saving. Each test builds a TestEnv and a Screen, which shows the window, loads the small
 * catalogue and fills widgets by object name as a user would. Saving is a click on cmdOK, and
 * results are read back from the Vitamins table. catalogueRows takes a full-text snapshot of that
 * table, so a test can prove that an edit, delete or add touched only the row it meant to.
 * Messages the screen raises collect in env.messages, which tests clear before the step whose
 * messages they compare.
 */
#include "supplements/CatalogueRows.h"
#include "supplements/DoseCalc.h"
#include "supplements/DosePanel.h"
#include "supplements/frmSupplements.h"
#include "supplements/frmsupbrowse.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Every Vitamins row, every column, as text: what "byte-identical" is checked against.
QMap<int, QStringList> catalogueRows(TestEnv& env) {
    QMap<int, QStringList> rows;
    QSqlQuery q = env.db.exec(QStringLiteral("SELECT * FROM Vitamins ORDER BY VitID"));
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        // Keyed by the first column read as an integer; the tests treat these keys as VitIDs.
        rows.insert(q.value(0).toInt(), values);
    }
    return rows;
}

// Tab-sheet output that does nothing: show ignores its arguments and print returns an empty
// optional, so the screen can be built without opening any sheet.
class NoTabSheets : public TabSheetOutput {
public:
    void show(const QString&, QWidget*) override {}
    std::optional<QString> print(const QStringList&, bool, QWidget*) override { return std::nullopt; }
};

// The maintenance screen over the small catalogue, shown, with helpers to fill it as a user would.
struct Screen {
    // tabs is declared before window, so it is built first and the reference window receives
    // already names a constructed object; the catalogue is loaded only after the window exists.
    explicit Screen(TestEnv& e) : env(e), window(*e.session, e.db, tabs) {
        env.loadSmallCatalogue();
        window.show();
    }

    // A wrong widget name ends the whole run through qFatal instead of handing the caller a null
    // pointer.
    template <typename W> W* get(const char* name) {
        W* w = window.findChild<W*>(QLatin1String(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }
    QLineEdit* line(const char* name) { return get<QLineEdit>(name); }
    QPlainTextEdit* text(const char* name) { return get<QPlainTextEdit>(name); }
    DoseSpin* spin(const char* name) { return get<DoseSpin>(name); }
    QComboBox* defaultSize() { return get<QComboBox>("cboBotcount"); }

    // Opens the default-size list (which fills it from the sizes typed) and picks size.
    void chooseDefault(const QString& size) {
        defaultSize()->showPopup();
        defaultSize()->hidePopup();
        // findText gives -1 for a size the list does not offer, which leaves the box with no
        // current item.
        defaultSize()->setCurrentIndex(defaultSize()->findText(size));
    }
    // A complete new product that every save check lets through.
    void fillValid(const QString& name = QStringLiteral("Zeta Oil")) {
        line("txtvit")->setText(name);
        text("txtvitdesc")->setPlainText(QStringLiteral("For the joints"));
        text("txtanslink")->setPlainText(QStringLiteral("|21|25|"));
        text("txtAnsLinkS")->setPlainText(QStringLiteral("|30|"));
        // Index 2 of the type list is saved as SupType 1, as saveChecks reads back; index 0 is the
        // Select Type prompt.
        get<QComboBox>("cboSupType")->setCurrentIndex(2);
        line("txtBotCount")->setText(QStringLiteral("|90|360|"));
        chooseDefault(QStringLiteral("90"));
        // 2 pills taken 2 times a day allow 4 in the dose boxes; Breakfast 2 plus Supper 2 reach
        // that total exactly.
        spin("txtsupperday")->setValue(2);
        spin("txtsuptimesperday")->setValue(2);
        line("txtBreakfast")->setText(QStringLiteral("2"));
        line("txtSupper")->setText(QStringLiteral("2"));
    }
    void save() { QTest::mouseClick(get<QPushButton>("cmdOK"), Qt::LeftButton); }
    // Counted straight from the table, so it shows whether a save added a row.
    int rowCount() { return env.db.scalar(QStringLiteral("SELECT count(*) FROM Vitamins")).toInt(); }

    TestEnv& env;
    NoTabSheets tabs;
    frmSupplements window;
};

} // namespace

class TestFrmSupplements : public QObject {
    Q_OBJECT
private slots:
    void bottleListRule_data();
    void bottleListRule();
    void bottleBoxRefusesLettersAndChecksOnLeaving();
    void defaultSizesAreRebuiltLastFirst();
    void saveChecks_data();
    void saveChecks();
    void newEntryAddsARowAndClearsTheScreen();
    void editingKeepsVitIdAndMarksTheRow();
    void afterDeleteOrCancelledBrowseSaveAdds_data();
    void afterDeleteOrCancelledBrowseSaveAdds();
    void deleteWithoutALoadedSupplementRemovesNothing();
    void spinButtonsKeepInstructionsInStep();
};

// Fault -1 means accepted. The accepted rows mark the limits: 0 counts as a size, 32767 is the
// largest, and sixteen sizes (10 to 160) pass. A seventeenth size, 32768, an empty item or bars
// alone each give NotWholeNumbers.
void TestFrmSupplements::bottleListRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fault"); // -1: accepted
    const int start = int(BottleListFault::MissingStart);
    const int end = int(BottleListFault::MissingEnd);
    const int whole = int(BottleListFault::NotWholeNumbers);
    QTest::newRow("two sizes") << "|90|360|" << -1;
    QTest::newRow("powder") << "|0|" << -1;
    QTest::newRow("largest size") << "|32767|" << -1;
    QStringList sixteen;
    for (int i = 1; i <= 16; ++i)
        sixteen << QString::number(i * 10);
    QTest::newRow("sixteen sizes") << "|" + sixteen.join(u'|') + "|" << -1;
    QTest::newRow("no start bar") << "90|360|" << start;
    QTest::newRow("no end bar") << "|90|360" << end;
    // A single bar counts as a start with no end.
    QTest::newRow("a lone bar") << "|" << end;
    QTest::newRow("bars only") << "||" << whole;
    QTest::newRow("empty item") << "|90||360|" << whole;
    QTest::newRow("too large") << "|32768|" << whole;
    QTest::newRow("seventeen sizes") << "|" + (sixteen + QStringList{"999"}).join(u'|') + "|" << whole;
}

// Only a list the bottle counter can read is saved; the two bar messages keep their order.
void TestFrmSupplements::bottleListRule() {
    QFETCH(QString, text);
    QFETCH(int, fault);
    const std::optional<BottleListFault> found = CheckBottleList(text);
    // The rule is checked directly first, and every list it accepts must also parse as bottle
    // sizes.
    QCOMPARE(found ? int(*found) : -1, fault);
    if (fault == -1)
        QVERIFY(DoseCalc::BottleSizes(text).has_value());

    TestEnv env;
    Screen screen(env);
    screen.fillValid();
    screen.line("txtBotCount")->setText(text);
    // The default-size box is filled by hand so that only the bottle list can block the save;
    // opening its popup would rebuild it from the text under test.
    screen.defaultSize()->clear();
    screen.defaultSize()->addItem(QStringLiteral("90"));
    screen.defaultSize()->setCurrentIndex(0);
    env.messages.clear();
    const int before = screen.rowCount();
    screen.save();
    if (fault == -1) {
        QCOMPARE(screen.rowCount(), before + 1);
    } else {
        // Exactly one message, the one for this fault, and no row added.
        QCOMPARE(env.messages.texts(), QStringList{BottleListMessage(BottleListFault(fault))});
        QCOMPARE(screen.rowCount(), before);
    }
}

// Typing 9a0|x360| leaves 90|360|: the box drops letters as they are typed. txtBotCount_LostFocus
// returns false with the start-bar message, then false with the end-bar message. It returns true,
// with no message, for a complete list or an empty box.
void TestFrmSupplements::bottleBoxRefusesLettersAndChecksOnLeaving() {
    TestEnv env;
    Screen screen(env);
    QLineEdit* box = screen.line("txtBotCount");
    QTest::keyClicks(box, QStringLiteral("9a0|x360|"));
    QCOMPARE(box->text(), QStringLiteral("90|360|"));
    QVERIFY(!screen.window.txtBotCount_LostFocus());
    QCOMPARE(env.messages.lastText(),
             QStringLiteral("You must have a 'Pipe' symbol '|' at the start of the bottle count field."));
    box->setText(QStringLiteral("|90|360"));
    QVERIFY(!screen.window.txtBotCount_LostFocus());
    QCOMPARE(env.messages.lastText(),
             QStringLiteral("You must have a 'Pipe' symbol '|' at the end of the bottle count field."));
    env.messages.clear();
    box->setText(QStringLiteral("|90|360|"));
    QVERIFY(screen.window.txtBotCount_LostFocus());
    box->clear();
    QVERIFY(screen.window.txtBotCount_LostFocus());
    QVERIFY(env.messages.entries.isEmpty());
}

// Opening the popup rebuilds the sizes from the typed list, last first: |90|360| gives 360 then
// 90. Retyping |30|90| gives 90 then 30, and the chosen 90 stays current because it is still
// offered.
void TestFrmSupplements::defaultSizesAreRebuiltLastFirst() {
    TestEnv env;
    Screen screen(env);
    screen.line("txtBotCount")->setText(QStringLiteral("|90|360|"));
    screen.chooseDefault(QStringLiteral("90"));
    QComboBox* box = screen.defaultSize();
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("360"));
    QCOMPARE(box->itemText(1), QStringLiteral("90"));
    // Typed again: the list follows, keeping the choice while it is still offered.
    screen.line("txtBotCount")->setText(QStringLiteral("|30|90|"));
    box->showPopup();
    box->hidePopup();
    QCOMPARE(box->currentText(), QStringLiteral("90"));
    QCOMPARE(box->itemText(0), QStringLiteral("90"));
}

// Each row names the fields to spoil, the messages expected, the widget that must end with focus
// and whether a row is added. The checks run in a fixed order, and a blocking one stops the rest:
// with name and description both empty only the name message appears. An empty primary link only
// warns, so that row still saves; with the type also missing both messages appear and focus lands
// on the type list.
void TestFrmSupplements::saveChecks_data() {
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("saved");
    const QString name = QStringLiteral("Field 'Supplement Name' must be filled.");
    const QString desc = QStringLiteral("Field 'Supplement Description' must be filled.");
    const QString link =
        QStringLiteral("If field 'Answer Link' is empty this supplement will not\n be active in the survey!");
    const QString type = QStringLiteral("You must select the supplement type.");
    const QString bottles = QStringLiteral("Field 'Bottle Quantity' must be filled.");
    const QString def = QStringLiteral("You must select the default bottle count.");
    // After a save, focus is on txtvit, the first field of the cleared screen.
    QTest::newRow("all filled") << QStringList{} << QStringList{} << "txtvit" << true;
    QTest::newRow("no name") << QStringList{"name"} << QStringList{name} << "txtvit" << false;
    QTest::newRow("no name, no description") << QStringList{"name", "desc"} << QStringList{name} << "txtvit" << false;
    QTest::newRow("no description") << QStringList{"desc"} << QStringList{desc} << "txtvitdesc" << false;
    QTest::newRow("no primary link: warned, saved") << QStringList{"link"} << QStringList{link} << "txtvit" << true;
    QTest::newRow("no link, no type") << QStringList{"link", "type"} << QStringList{link, type} << "cboSupType"
                                      << false;
    QTest::newRow("no type") << QStringList{"type"} << QStringList{type} << "cboSupType" << false;
    QTest::newRow("no type, no bottles") << QStringList{"type", "bottles"} << QStringList{type} << "cboSupType"
                                         << false;
    QTest::newRow("no bottles") << QStringList{"bottles"} << QStringList{bottles} << "txtBotCount" << false;
    QTest::newRow("no default size") << QStringList{"default"} << QStringList{def} << "cboBotcount" << false;
    // The dose boxes hold more than 2 pills 2 times a day allow, so the message carries the limit
    // 4 and focus goes to the first dose box, txtUA.
    QTest::newRow("times over the limit")
        << QStringList{"times"} << QStringList{DoseCalc::TotalsMessage(4)} << "txtUA" << false;
    QTest::newRow("tab sheet with a folder")
        << QStringList{"tab"}
        << QStringList{"The tab sheet name must be the name of a file in the Tabsheets folder, without a folder."}
        << "txtTabSheet" << false;
}

void TestFrmSupplements::saveChecks() {
    QFETCH(QStringList, changes);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(bool, saved);
    TestEnv env;
    Screen screen(env);
    // Makes the screen the active window so QApplication::focusWidget reports where the save left
    // focus.
    QApplication::setActiveWindow(&screen.window);
    screen.fillValid();
    for (const QString& c : changes) {
        if (c == "name")
            screen.line("txtvit")->clear();
        else if (c == "desc")
            screen.text("txtvitdesc")->clear();
        else if (c == "link")
            screen.text("txtanslink")->clear();
        else if (c == "type")
            screen.get<QComboBox>("cboSupType")->setCurrentIndex(0);
        else if (c == "bottles")
            screen.line("txtBotCount")->clear();
        else if (c == "default")
            screen.defaultSize()->clear();
        else if (c == "tab")
            screen.line("txtTabSheet")->setText(QStringLiteral("../Zeta.pdf"));
        else if (c == "times") // 2 x 2 allows 4; the boxes hold 2 + 2 + 3
            screen.line("txt3pm")->setText(QStringLiteral("3"));
    }
    // Messages raised while filling the screen are dropped, so only those of the save are
    // compared.
    env.messages.clear();
    const int before = screen.rowCount();
    screen.save();
    QCOMPARE(env.messages.texts(), messages);
    QCOMPARE(screen.rowCount(), before + (saved ? 1 : 0));
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    if (saved) {
        // The newest row by VitID is the one just saved.
        const QSqlRecord r = env.db.requireRow(QStringLiteral("SELECT * FROM Vitamins ORDER BY VitID DESC"));
        QCOMPARE(r.value("Vit").toString(), QStringLiteral("Zeta Oil"));
        QCOMPARE(r.value("SupType").toInt(), 1);
        QCOMPARE(r.value("SupBotQuans").toString(), QStringLiteral("|90|360|"));
        QCOMPARE(r.value("DefBotQuan").toString(), QStringLiteral("90"));
        QCOMPARE(r.value("BF").toString(), QStringLiteral("2"));
        // A save marks the row with HasChanged 1.
        QCOMPARE(r.value("HasChanged").toInt(), 1);
    }
}

void TestFrmSupplements::newEntryAddsARowAndClearsTheScreen() {
    TestEnv env;
    Screen screen(env);
    screen.fillValid();
    screen.get<QCheckBox>("chkVeg")->setChecked(true);
    screen.get<QCheckBox>("chkWarning")->setChecked(true);
    screen.text("txtwarning")->setPlainText(QStringLiteral("Not with blood thinners"));
    screen.line("txtTabSheet")->setText(QStringLiteral("Zeta.pdf"));
    screen.text("txtCRGInfo")->setPlainText(QStringLiteral("Reference text"));
    screen.save();
    const std::optional<CatalogueProduct> p =
        ReadCatalogueRow(env.db, env.db.scalar(QStringLiteral("SELECT max(VitID) FROM Vitamins")).toInt());
    QVERIFY(p);
    QCOMPARE(p->Vit, QStringLiteral("Zeta Oil"));
    QCOMPARE(p->AnswerLinkS, QStringLiteral("|30|"));
    QCOMPARE(p->VitsperDay, 2);
    QCOMPARE(p->NumberperDay, 2);
    QCOMPARE(p->Vegetarian, 1);
    QCOMPARE(p->Alert, 1);
    QCOMPARE(p->AlertText, QStringLiteral("Not with blood thinners"));
    QCOMPARE(p->TabSheetName, QStringLiteral("Zeta.pdf"));
    QCOMPARE(p->CRGInfo, QStringLiteral("Reference text"));
    // UA and BS were never typed and are saved as 0.
    QCOMPARE(QStringList({p->UA, p->BF, p->Supper, p->BS}), QStringList({"0", "2", "2", "0"}));

    // Every field is empty again, the secondary link included.
    for (const char* name : {"txtvit", "txtBotCount", "txtTabSheet"})
        QVERIFY2(screen.line(name)->text().isEmpty(), name);
    for (const char* name :
         {"txtvitdesc", "txtanslink", "txtAnsLinkS", "txtsupinstructions", "txtwarning", "txtCRGInfo"})
        QVERIFY2(screen.text(name)->toPlainText().isEmpty(), name);
    QCOMPARE(screen.get<QComboBox>("cboSupType")->currentText(), QStringLiteral("Select Type"));
    // The default-size list is emptied, not just left without a selection.
    QCOMPARE(screen.defaultSize()->count(), 0);
    QVERIFY(!screen.get<QCheckBox>("chkVeg")->isChecked());
    // Dose boxes return to 0 rather than to empty.
    QCOMPARE(screen.line("txtBreakfast")->text(), QStringLiteral("0"));
    // editingId 0 means no supplement is loaded, so the next save adds a row.
    QCOMPARE(screen.window.editingId(), 0);
}

// Loads row 3, Gamma Herb, changes its description and saves. The same keys remain, and row 3
// keeps its VitID, name and bottle list and gains HasChanged 1. Every other row stays identical
// column for column.
void TestFrmSupplements::editingKeepsVitIdAndMarksTheRow() {
    TestEnv env;
    Screen screen(env);
    const QMap<int, QStringList> before = catalogueRows(env);
    screen.window.loadSupplement(*ReadCatalogueRow(env.db, 3));
    QCOMPARE(screen.line("txtvit")->text(), QStringLiteral("Gamma Herb"));
    QCOMPARE(screen.get<QComboBox>("cboSupType")->currentText(), QStringLiteral("Phytora"));
    // The stored default size 100 is selected on load.
    QCOMPARE(screen.defaultSize()->currentText(), QStringLiteral("100"));
    QVERIFY(screen.get<QPushButton>("cmdDelete")->isEnabled());
    screen.text("txtvitdesc")->setPlainText(QStringLiteral("Changed here"));
    screen.save();
    QCOMPARE(env.messages.texts(), QStringList{});

    QMap<int, QStringList> after = catalogueRows(env);
    QCOMPARE(after.keys(), before.keys());
    const std::optional<CatalogueProduct> p = ReadCatalogueRow(env.db, 3);
    QCOMPARE(p->VitDesc, QStringLiteral("Changed here"));
    QCOMPARE(p->Vit, QStringLiteral("Gamma Herb"));
    QCOMPARE(p->SupBotQuans, QStringLiteral("|100|"));
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT HasChanged FROM Vitamins WHERE VitID = 3")).toInt(), 1);
    after.remove(3);
    QMap<int, QStringList> others = before;
    others.remove(3);
    QCOMPARE(after, others);
    // After the update the screen lets the row go, so a further save would add a row rather than
    // overwrite this one.
    QCOMPARE(screen.window.editingId(), 0);
}

void TestFrmSupplements::afterDeleteOrCancelledBrowseSaveAdds_data() {
    QTest::addColumn<bool>("viaDelete");
    QTest::newRow("delete") << true;
    QTest::newRow("browse cancelled") << false;
}

// Once the loaded supplement is let go, a Save adds a new row and leaves every other row alone.
void TestFrmSupplements::afterDeleteOrCancelledBrowseSaveAdds() {
    QFETCH(bool, viaDelete);
    TestEnv env;
    Screen screen(env);
    screen.window.loadSupplement(*ReadCatalogueRow(env.db, 2));
    if (viaDelete) {
        // The queued Yes answers the confirmation the delete asks for.
        env.messages.answers.enqueue(Messages::Answer::Yes);
        QTest::mouseClick(screen.get<QPushButton>("cmdDelete"), Qt::LeftButton);
        QCOMPARE(env.messages.texts(), QStringList{"Are you sure you want to delete Beta Enzyme?"});
        QVERIFY(!ReadCatalogueRow(env.db, 2));
    } else {
        // The browse dialog runs modally from cmdBrowse_Click; the callback waits for it to fill,
        // then cancels it.
        whenModal<frmsupbrowse>([](frmsupbrowse* browse) {
            QTRY_VERIFY(browse->rowCount() > 0);
            QTest::mouseClick(browse->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        screen.window.cmdBrowse_Click();
    }
    // Either way the screen holds no loaded supplement and its Delete button is disabled.
    QCOMPARE(screen.window.editingId(), 0);
    QVERIFY(!screen.get<QPushButton>("cmdDelete")->isEnabled());
    const QMap<int, QStringList> before = catalogueRows(env);

    screen.fillValid(QStringLiteral("Omega Seed"));
    screen.save();
    QMap<int, QStringList> after = catalogueRows(env);
    QCOMPARE(after.size(), before.size() + 1);
    // The largest key belongs to the added row, and that key must be new to the snapshot, so the
    // save added a row rather than overwriting one.
    const int added = after.lastKey();
    QVERIFY(!before.contains(added));
    QCOMPARE(ReadCatalogueRow(env.db, added)->Vit, QStringLiteral("Omega Seed"));
    after.remove(added);
    QCOMPARE(after, before);
}

// Delete goes by the loaded supplement, not by the typed name. With Alpha Complex typed but
// nothing loaded, the button is disabled, and calling the handler directly removes nothing and
// asks nothing.
void TestFrmSupplements::deleteWithoutALoadedSupplementRemovesNothing() {
    TestEnv env;
    Screen screen(env);
    screen.fillValid(QStringLiteral("Alpha Complex"));
    QVERIFY(!screen.get<QPushButton>("cmdDelete")->isEnabled());
    const QMap<int, QStringList> before = catalogueRows(env);
    screen.window.cmdDelete_Click();
    QCOMPARE(catalogueRows(env), before);
    QVERIFY(env.messages.entries.isEmpty());
}

// The spins rewrite the numbers inside the instruction text: one step on pills and two on doses
// turn 1 and 1 into 2 and 3.
void TestFrmSupplements::spinButtonsKeepInstructionsInStep() {
    TestEnv env;
    Screen screen(env);
    screen.text("txtsupinstructions")->setPlainText(QStringLiteral("Take 1 supplement(s) 1 times per day."));
    screen.spin("txtsupperday")->stepUp();
    screen.spin("txtsuptimesperday")->stepUp();
    screen.spin("txtsuptimesperday")->stepUp();
    QCOMPARE(screen.text("txtsupinstructions")->toPlainText(), QStringLiteral("Take 2 supplement(s) 3 times per day."));
    // Pills 2, doses 3: the sixth pill fits, a seventh is refused as it is typed.
    screen.line("txtBreakfast")->setText(QStringLiteral("4"));
    QVERIFY(env.messages.entries.isEmpty());
    screen.line("txtSupper")->setText(QStringLiteral("3"));
    QCOMPARE(env.messages.texts(), QStringList{DoseCalc::TotalsMessage(6)});
}

QTEST_MAIN(TestFrmSupplements)
#include "tst_frmsupplements.moc"
