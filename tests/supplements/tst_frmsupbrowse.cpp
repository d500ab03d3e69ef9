/*
 * Drives the supplement picker dialog against a test database and checks which Vitamins rows it
 * lists, in what order, and what it hands back. Each GUI test builds a TestEnv, fills the
 * catalogue with loadCatalogue and opens the dialog through Picker. Picker finds child widgets by
 * object name, clicks them as a user would, and records every supplementChosen emission in a
 * signal spy. Each data-driven test pairs a _data function that declares columns and rows with a
 * test that fetches them, so every row gets a fresh environment and a fresh dialog. Two tests call
 * free functions directly: the row reader and the product-line caption cycle.
 */
#include "core/CallerModes.h"
#include "supplements/CatalogueRows.h"
#include "supplements/frmsupbrowse.h"
#include "support/TestEnv.h"
#include "survey/frmWhatAmI.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Inserts one product whose description is its name plus " description", binding the four values
// in placeholder order, and returns the new row's id as lastInsertId reports it for that query;
// supType 0 with vegetarian 1 is what makes Aloe Vera a vegetarian Corvane product in
// loadCatalogue.
int addProduct(TestEnv& env, const QString& name, int supType, int vegetarian) {
    const QSqlQuery q = env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit, VitDesc, SupType, Vegetarian) "
                                                   "VALUES (?, ?, ?, ?)"),
                                    {name, name + QStringLiteral(" description"), supType, vegetarian});
    return static_cast<int>(env.db.lastInsertId(q));
}

// The small catalogue (1 Alpha Complex: Corvane, vegetarian; 2 Beta Enzyme: Corvane;
// 3 Gamma Herb: Phytora, vegetarian; 4 Delta Root: Phytora) and 5 Aloe Vera, a vegetarian
// Corvane product added last, so that neither line's name order is its VitID order.
void loadCatalogue(TestEnv& env) {
    env.loadSmallCatalogue();
    addProduct(env, QStringLiteral("Aloe Vera"), 0, 1);
}

// All five products of loadCatalogue in name order, which is how the grid lists both lines with no
// vegetarian filter, as after Reset.
const QStringList kAllByName{"Aloe Vera", "Alpha Complex", "Beta Enzyme", "Delta Root", "Gamma Herb"};

// The picker over a test session, shown and filled, with the products handed back recorded.
struct Picker {
    // productSelection picks the opening line (0 both lines, 1 Corvane, 2 Phytora, by the
    // opening-list rows). The spy is attached before show so no emission is missed, and
    // QTRY_VERIFY keeps processing events until rowCount reports zero or more.
    explicit Picker(TestEnv& env, int vegetarian = 0, int productSelection = 0,
                    const QString& callerMode = CallerModes::Suplement)
        : window(new frmsupbrowse(*env.session, env.db, callerMode, vegetarian, productSelection)), guard(window),
          chosen(window, &frmsupbrowse::supplementChosen) {
        // The dialog may delete itself when closed; guard is the QPointer that notices this.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QTRY_VERIFY(window->rowCount() >= 0);
    }
    // guard is null once the dialog has deleted itself on close, and deleting a null pointer does
    // nothing, so the dialog is freed once whether or not a test closed it.
    ~Picker() { delete guard.data(); }

    // Looks a child widget up by object name; a wrong name gives a null pointer, which the helpers
    // below use unchecked.
    template <typename W> W* get(const char* name) { return window->findChild<W*>(QLatin1String(name)); }
    QPushButton* button(const char* name) { return get<QPushButton>(name); }
    // On a disabled button QVERIFY2 fails the test, naming the button, and returns from click
    // before any mouse event is sent.
    void click(const char* name) {
        QVERIFY2(button(name)->isEnabled(), name);
        QTest::mouseClick(button(name), Qt::LeftButton);
    }
    // Clears the box, then sends the text key by key, so the box receives the same key events a
    // user would send.
    void type(const QString& text) {
        auto* box = get<QLineEdit>("txtSearch");
        box->clear();
        QTest::keyClicks(box, text);
    }
    // Reads the Name column of every model row from top to bottom, giving the list in the grid's
    // order.
    QStringList names() const {
        QStringList out;
        const QAbstractItemModel* m = window->grid()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            out << m->index(row, frmsupbrowse::ColName).data().toString();
        return out;
    }
    QString caption() { return button("cmdProdSelect")->text(); }
    QPushButton* veg() { return button("cmdVeg"); }
    // The dialog is ready to choose only when both the OK button and the grid are enabled; an
    // empty search result disables both.
    bool okEnabled() { return button("cmdOK")->isEnabled() && window->grid()->isEnabled(); }
    // Name from column 0 of the current row; an invalid current index yields an empty string.
    QString currentName() const { return window->grid()->currentIndex().siblingAtColumn(0).data().toString(); }
    // VitID of the product carried by the first supplementChosen emission; the spy must hold at
    // least one.
    int chosenId() const { return chosen.at(0).at(0).value<CatalogueProduct>().VitID; }

    // Plain pointer the tests use; it dangles once the dialog has deleted itself, which is why
    // deletion goes through guard.
    frmsupbrowse* window;
    QPointer<frmsupbrowse> guard;
    // One entry per supplementChosen emission, each holding the signal's arguments; argument 0 is
    // a CatalogueProduct inside a QVariant.
    QSignalSpy chosen;
};

} // namespace

class TestFrmSupBrowse : public QObject {
    Q_OBJECT
private slots:
    void readCatalogueRowKeepsEveryColumn();
    void cycleProductFilter_data();
    void cycleProductFilter();
    void openingListFollowsPatientAndProductLine_data();
    void openingListFollowsPatientAndProductLine();
    void productButtonCyclesTheLines();
    void vegetarianToggleFollowsTheProductLine_data();
    void vegetarianToggleFollowsTheProductLine();
    void searchLooksInTheListedScope_data();
    void searchLooksInTheListedScope();
    void searchMatchesTextLiterally_data();
    void searchMatchesTextLiterally();
    void emptySearchDisablesOkUntilReset();
    void okTakesTheRowOnScreen_data();
    void okTakesTheRowOnScreen();
    void okWithoutARowChoosesNothing_data();
    void okWithoutARowChoosesNothing();
    void referenceGuideShowsTheCurrentRow_data();
    void referenceGuideShowsTheCurrentRow();
};

// Checks that ReadCatalogueRow copies each column into its own field, turns NULL into a null
// QString or an empty optional, and returns nothing for an id with no row.
void TestFrmSupBrowse::readCatalogueRowKeepsEveryColumn() {
    TestEnv env;
    // Each column its own value, so a column read into the wrong field shows.
    const QSqlQuery full = env.db.exec(QStringLiteral(
        "INSERT INTO Vitamins (Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, NumberperDay, VitSugestions, "
        "TabSheetName, Alert, AlertText, Vegetarian, SupType, SupBotQuans, DefBotQuan, CRGInfo, "
        "UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS) VALUES ('name', 'desc', '|1|', '|2|', 3, 4, 'how', "
        "'tab', 5, 'alert', 6, 7, '|90|', '90', 'crg', 'ua', 'bf', '10', 'lu', '3p', 'su', '7p', 'bs')"));
    const int fullId = static_cast<int>(env.db.lastInsertId(full));
    // Only Vit is given, and given as NULL; the checks below require every other column to read
    // back as null as well.
    const QSqlQuery bare = env.db.exec(QStringLiteral("INSERT INTO Vitamins (Vit) VALUES (NULL)"));
    const int bareId = static_cast<int>(env.db.lastInsertId(bare));

    const std::optional<CatalogueProduct> p = ReadCatalogueRow(env.db, fullId);
    QVERIFY(p);
    QCOMPARE(p->VitID, fullId);
    QCOMPARE(QStringList({p->Vit, p->VitDesc, p->AnswerLink, p->AnswerLinkS, p->VitSugestions, p->TabSheetName,
                          p->AlertText, p->SupBotQuans, p->DefBotQuan, p->CRGInfo}),
             QStringList({"name", "desc", "|1|", "|2|", "how", "tab", "alert", "|90|", "90", "crg"}));
    QCOMPARE(QStringList({p->UA, p->BF, p->TenAM, p->Lunch, p->ThreePM, p->Supper, p->SevenPM, p->BS}),
             QStringList({"ua", "bf", "10", "lu", "3p", "su", "7p", "bs"}));
    // Integer columns come back as optionals, so a stored number and a missing one stay
    // distinguishable.
    QCOMPARE(QList<std::optional<int>>({p->VitsperDay, p->NumberperDay, p->Alert, p->Vegetarian, p->SupType}),
             QList<std::optional<int>>({3, 4, 5, 6, 7}));

    const std::optional<CatalogueProduct> n = ReadCatalogueRow(env.db, bareId);
    QVERIFY(n);
    for (const QString& text : {n->Vit, n->VitDesc, n->AnswerLink, n->AnswerLinkS, n->VitSugestions, n->TabSheetName,
                                n->AlertText, n->SupBotQuans, n->DefBotQuan, n->CRGInfo, n->UA, n->BF, n->TenAM,
                                n->Lunch, n->ThreePM, n->Supper, n->SevenPM, n->BS})
        QVERIFY(text.isNull());
    for (const std::optional<int>& number : {n->VitsperDay, n->NumberperDay, n->Alert, n->Vegetarian, n->SupType})
        QVERIFY(!number);

    // An id with no row, here one past the latest insert, must give an empty optional rather than
    // a product of nulls.
    QVERIFY(!ReadCatalogueRow(env.db, bareId + 1));
}

// Each row pairs the caption now on the button with what one press gives: CV/Phytora goes to
// Phytora Only, then CV Only, then back to CV/Phytora. Only the step back to both lines enables
// the vegetarian toggle.
void TestFrmSupBrowse::cycleProductFilter_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("next");
    QTest::addColumn<CatalogueList>("list");
    QTest::addColumn<bool>("vegetarianEnabled");
    QTest::newRow("both lines") << "CV/Phytora"
                                << "Phytora Only" << CatalogueList::Phytora << false;
    QTest::newRow("Phytora") << "Phytora Only"
                             << "CV Only" << CatalogueList::Corvane << false;
    QTest::newRow("Corvane") << "CV Only"
                             << "CV/Phytora" << CatalogueList::All << true;
}

void TestFrmSupBrowse::cycleProductFilter() {
    QFETCH(QString, caption);
    QFETCH(QString, next);
    QFETCH(CatalogueList, list);
    QFETCH(bool, vegetarianEnabled);
    // CycleProductFilter needs no dialog: from the caption alone it returns the next caption, the
    // list to show and the toggle state together.
    const ProductFilterStep step = CycleProductFilter(caption);
    QCOMPARE(step.caption, next);
    QCOMPARE(step.list, list);
    QCOMPARE(step.vegetarianEnabled, vegetarianEnabled);
}

// Vegetarian rows list the vegetarian products in VitID order (Alpha Complex 1, Gamma Herb 3, Aloe
// Vera 5). Rows without the flag list in name order, so Aloe Vera, added last, comes first. The
// toggle is on exactly when the patient is vegetarian, and it is disabled when a non-vegetarian
// patient opens on a single line.
void TestFrmSupBrowse::openingListFollowsPatientAndProductLine_data() {
    QTest::addColumn<int>("vegetarian");
    QTest::addColumn<int>("productSelection");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("vegOn");
    QTest::addColumn<bool>("vegEnabled");
    QTest::addColumn<QString>("caption");
    QTest::newRow("vegetarian, both lines")
        << 1 << 0 << QStringList{"Alpha Complex", "Gamma Herb", "Aloe Vera"} << true << true << "CV/Phytora";
    QTest::newRow("vegetarian, Corvane") << 1 << 1 << QStringList{"Alpha Complex", "Aloe Vera"} << true << true
                                         << "CV Only";
    QTest::newRow("vegetarian, Phytora") << 1 << 2 << QStringList{"Gamma Herb"} << true << true << "Phytora Only";
    QTest::newRow("both lines") << 0 << 0 << kAllByName << false << true << "CV/Phytora";
    QTest::newRow("Corvane") << 0 << 1 << QStringList{"Aloe Vera", "Alpha Complex", "Beta Enzyme"} << false << false
                             << "CV Only";
    QTest::newRow("Phytora") << 0 << 2 << QStringList{"Delta Root", "Gamma Herb"} << false << false << "Phytora Only";
}

void TestFrmSupBrowse::openingListFollowsPatientAndProductLine() {
    QFETCH(int, vegetarian);
    QFETCH(int, productSelection);
    QFETCH(QStringList, names);
    QFETCH(bool, vegOn);
    QFETCH(bool, vegEnabled);
    QFETCH(QString, caption);
    TestEnv env;
    loadCatalogue(env);
    Picker picker(env, vegetarian, productSelection);
    QCOMPARE(picker.names(), names);
    QCOMPARE(picker.veg()->isChecked(), vegOn);
    QCOMPARE(picker.veg()->isEnabled(), vegEnabled);
    QCOMPARE(picker.caption(), caption);
    QVERIFY(picker.okEnabled());
    // The first listed row starts as the current one, so OK works without any click.
    QCOMPARE(picker.currentName(), names.first());
    // The dialog opens without a title-bar close button.
    QVERIFY(!(picker.window->windowFlags() & Qt::WindowCloseButtonHint));
    // The list is filled once: the timer's shot after a fill changes nothing.
    picker.click("cmdReset");
    // Datafire runs the fill as the timer would; after Reset it must leave the full name-ordered
    // list in place instead of bringing back the opening filter.
    picker.window->Datafire();
    QCOMPARE(picker.names(), kAllByName);
}

// Starts with a vegetarian patient on both lines. Each press moves to the next caption, unchecks
// the toggle and lists the whole line. Single lines come in VitID order (Gamma Herb 3 before Delta
// Root 4), both lines come back in name order, and only the both-lines step enables the toggle
// again.
void TestFrmSupBrowse::productButtonCyclesTheLines() {
    TestEnv env;
    loadCatalogue(env);
    Picker picker(env, 1, 0);
    QVERIFY(picker.veg()->isChecked());
    const struct {
        const char* caption;
        QStringList names;
        bool vegEnabled;
    } presses[] = {
        {"Phytora Only", {"Gamma Herb", "Delta Root"}, false},
        {"CV Only", {"Alpha Complex", "Beta Enzyme", "Aloe Vera"}, false},
        {"CV/Phytora", kAllByName, true},
    };
    for (const auto& press : presses) {
        picker.click("cmdProdSelect");
        QCOMPARE(picker.caption(), QLatin1String(press.caption));
        QCOMPARE(picker.names(), press.names);
        QVERIFY(!picker.veg()->isChecked());
        QCOMPARE(picker.veg()->isEnabled(), press.vegEnabled);
    }
}

// The presses column counts product-button clicks made before the toggle is clicked.
void TestFrmSupBrowse::vegetarianToggleFollowsTheProductLine_data() {
    // The toggle is clicked once the product button was pressed this many times; each row's
    // caption at that moment is "CV/Phytora" or the one the line gives, so only a rule that
    // reads the product line lists the right products.
    QTest::addColumn<int>("vegetarian");
    QTest::addColumn<int>("productSelection");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("vegEnabled");
    // Turning the toggle on from a non-vegetarian start on both lines gives the vegetarian
    // products in VitID order.
    QTest::newRow("on, both lines") << 0 << 0 << 0 << QStringList{"Alpha Complex", "Gamma Herb", "Aloe Vera"}
                                    << "CV/Phytora" << true;
    QTest::newRow("on, Corvane") << 1 << 1 << 1 << QStringList{"Alpha Complex", "Aloe Vera"} << "CV Only" << true;
    // Worked through: a vegetarian opens on Phytora Only, and two presses step to CV Only, then to
    // CV/Phytora, unchecking the toggle. The click turns it back on with Gamma Herb alone, and the
    // caption returns to Phytora Only.
    QTest::newRow("on, Phytora") << 1 << 2 << 2 << QStringList{"Gamma Herb"} << "Phytora Only" << true;
    QTest::newRow("off, both lines") << 1 << 0 << 0 << kAllByName << "CV/Phytora" << true;
    // Turning the toggle off on a single line lists that line in name order and leaves the toggle
    // disabled, so it cannot be turned back on from there.
    QTest::newRow("off, Corvane") << 1 << 1 << 0 << QStringList{"Aloe Vera", "Alpha Complex", "Beta Enzyme"}
                                  << "CV Only" << false;
    QTest::newRow("off, Phytora") << 1 << 2 << 0 << QStringList{"Delta Root", "Gamma Herb"} << "Phytora Only" << false;
}

void TestFrmSupBrowse::vegetarianToggleFollowsTheProductLine() {
    QFETCH(int, vegetarian);
    QFETCH(int, productSelection);
    QFETCH(int, presses);
    QFETCH(QStringList, names);
    QFETCH(QString, caption);
    QFETCH(bool, vegEnabled);
    TestEnv env;
    loadCatalogue(env);
    Picker picker(env, vegetarian, productSelection);
    for (int i = 0; i < presses; ++i)
        picker.click("cmdProdSelect");
    // The click must flip the toggle whatever state the presses left it in, since each product
    // press unchecks it.
    const bool wasOn = picker.veg()->isChecked();
    picker.click("cmdVeg");
    QCOMPARE(picker.veg()->isChecked(), !wasOn);
    QCOMPARE(picker.names(), names);
    QCOMPARE(picker.caption(), caption);
    QCOMPARE(picker.veg()->isEnabled(), vegEnabled);
    QVERIFY(picker.okEnabled());
}

// Each row expects the names containing an l in either case, in VitID order: of the five products
// only Alpha Complex 1, Delta Root 4 and Aloe Vera 5 contain one. A vegetarian patient searches
// all vegetarian products, so opening on Phytora Only still yields the two Corvane hits.
void TestFrmSupBrowse::searchLooksInTheListedScope_data() {
    QTest::addColumn<int>("vegetarian");
    QTest::addColumn<int>("productSelection");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QStringList>("names"); // of a search for "l"
    QTest::newRow("both lines") << 0 << 0 << 0 << QStringList{"Alpha Complex", "Delta Root", "Aloe Vera"};
    QTest::newRow("Phytora Only") << 0 << 0 << 1 << QStringList{"Delta Root"};
    QTest::newRow("CV Only") << 0 << 0 << 2 << QStringList{"Alpha Complex", "Aloe Vera"};
    QTest::newRow("vegetarian, whatever the caption") << 1 << 2 << 0 << QStringList{"Alpha Complex", "Aloe Vera"};
}

void TestFrmSupBrowse::searchLooksInTheListedScope() {
    QFETCH(int, vegetarian);
    QFETCH(int, productSelection);
    QFETCH(int, presses);
    QFETCH(QStringList, names);
    TestEnv env;
    loadCatalogue(env);
    Picker picker(env, vegetarian, productSelection);
    for (int i = 0; i < presses; ++i)
        picker.click("cmdProdSelect");
    // The search text is an upper-case L while the expected names hold a lower-case l, so the
    // search must ignore case.
    picker.type(QStringLiteral("L"));
    picker.click("cmdSearch");
    QCOMPARE(picker.names(), names);
}

// Each text holds a quote, percent, underscore or backslash; percent and underscore are SQL LIKE
// wildcards. The lower-case mom's also shows that case is ignored.
void TestFrmSupBrowse::searchMatchesTextLiterally_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("quote") << "mom's" << QStringList{"Mom's Tonic"};
    QTest::newRow("percent") << "100%" << QStringList{"Aloe 100% Pure"};
    QTest::newRow("underscore") << "p_b" << QStringList{"Kelp_Base"};
    QTest::newRow("backslash") << "c\\d" << QStringList{"C\\D Mix"};
}

void TestFrmSupBrowse::searchMatchesTextLiterally() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    TestEnv env;
    // Each name beside one that a pattern character left unescaped would also match.
    for (const char* name : {"Mom's Tonic", "Moms Tonic", "Aloe 100% Pure", "Aloe 1000 Gel", "Kelp_Base", "KelpXBase",
                             "C\\D Mix", "CD Mix"})
        addProduct(env, QString::fromLatin1(name), 0, 0);
    Picker picker(env);
    // With no filter all eight products are listed, so the search alone does the narrowing.
    QCOMPARE(picker.window->rowCount(), 8);
    picker.type(text);
    // Return in the box searches; it never picks a product.
    QTest::keyClick(picker.get<QLineEdit>("txtSearch"), Qt::Key_Return);
    QCOMPARE(picker.names(), names);
    QVERIFY(picker.window->isVisible());
    QCOMPARE(picker.chosen.count(), 0);
    // No message at all: the special characters must not surface any error report.
    QVERIFY(env.messages.entries.isEmpty());
}

// Opens a vegetarian patient on Phytora. A search matching nothing empties the grid and disables
// both the grid and OK. Reset then restores all five in name order, clears the box and turns the
// toggle off, while the caption stays Phytora Only.
void TestFrmSupBrowse::emptySearchDisablesOkUntilReset() {
    TestEnv env;
    loadCatalogue(env);
    Picker picker(env, 1, 2);
    picker.type(QStringLiteral("zzz"));
    picker.click("cmdSearch");
    QCOMPARE(picker.window->rowCount(), 0);
    QVERIFY(!picker.button("cmdOK")->isEnabled());
    QVERIFY(!picker.window->grid()->isEnabled());

    picker.click("cmdReset");
    QCOMPARE(picker.names(), kAllByName);
    QVERIFY(picker.okEnabled());
    QVERIFY(picker.get<QLineEdit>("txtSearch")->text().isEmpty());
    QVERIFY(!picker.veg()->isChecked());
    QCOMPARE(picker.caption(), QStringLiteral("Phytora Only"));
}

// Each row names how a row is reached and the product that must be handed back. In the
// name-ordered list row 3 is Delta Root. Searching al keeps only Alpha Complex and Aloe Vera, so
// the choice is the first row now on screen, not the row that was current before.
void TestFrmSupBrowse::okTakesTheRowOnScreen_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    QTest::newRow("first row of a search that dropped the row moved to") << "search"
                                                                         << "Alpha Complex";
    QTest::newRow("row moved to with the keys") << "keys"
                                                << "Beta Enzyme";
    QTest::newRow("double-click") << "double-click"
                                  << "Delta Root";
}

void TestFrmSupBrowse::okTakesTheRowOnScreen() {
    QFETCH(QString, how);
    QFETCH(QString, name);
    TestEnv env;
    loadCatalogue(env);
    Picker picker(env);
    QTableView* grid = picker.window->grid();
    if (how == QLatin1String("search")) {
        grid->setCurrentIndex(grid->model()->index(3, 0));
        QCOMPARE(picker.currentName(), QStringLiteral("Delta Root"));
        picker.type(QStringLiteral("al"));
        picker.click("cmdSearch");
        QCOMPARE(picker.names(), (QStringList{"Alpha Complex", "Aloe Vera"}));
        picker.click("cmdOK");
    } else if (how == QLatin1String("keys")) {
        grid->setFocus();
        // Two Down presses from the opening current row 0 (Aloe Vera) pass Alpha Complex and stop
        // on Beta Enzyme at row 2.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        picker.click("cmdOK");
    } else {
        const QModelIndex cell = grid->model()->index(3, 0);
        const QPoint at = grid->visualRect(cell).center();
        // The single click makes row 3 current; the double-click on the same point then chooses it
        // without any OK press.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(picker.chosen.count(), 1);
    const auto product = picker.chosen.at(0).at(0).value<CatalogueProduct>();
    QCOMPARE(product.Vit, name);
    QCOMPARE(product.VitID, env.db.scalar(QStringLiteral("SELECT VitID FROM Vitamins WHERE Vit = ?"), {name}).toInt());
    // Handed on as stored, not as listed.
    QCOMPARE(product.SupBotQuans, ReadCatalogueRow(env.db, product.VitID)->SupBotQuans);
    // A non-empty value keeps the comparison above from passing on two empty strings.
    QVERIFY(!product.SupBotQuans.isEmpty());
    QVERIFY(!picker.window->isVisible());
    // Choosing accepts the dialog, so a caller running it modally sees Accepted.
    QCOMPARE(picker.window->result(), int(QDialog::Accepted));
}

// Two ways OK can find no product: no current row at all, or a current row whose product was
// deleted from the table after the list was filled.
void TestFrmSupBrowse::okWithoutARowChoosesNothing_data() {
    QTest::addColumn<QString>("why");
    QTest::newRow("no current row") << "none current";
    QTest::newRow("row deleted elsewhere") << "deleted";
}

void TestFrmSupBrowse::okWithoutARowChoosesNothing() {
    QFETCH(QString, why);
    TestEnv env;
    loadCatalogue(env);
    Picker picker(env);
    if (why == QLatin1String("deleted"))
        env.db.exec(QStringLiteral("DELETE FROM Vitamins WHERE Vit = 'Aloe Vera'"));
    else
        picker.window->grid()->selectionModel()->clearCurrentIndex();
    picker.click("cmdOK");
    // OK shows exactly this one message, emits nothing and leaves the dialog open.
    QCOMPARE(env.messages.texts(), QStringList{"You must Select a record First."});
    QCOMPARE(picker.chosen.count(), 0);
    QVERIFY(picker.window->isVisible());

    // Cancel closes the dialog as Rejected and still emits nothing.
    picker.click("cmdCancel");
    QVERIFY(!picker.window->isVisible());
    QCOMPARE(picker.window->result(), int(QDialog::Rejected));
    QCOMPARE(picker.chosen.count(), 0);
}

// In Suplement mode the title is Supplement Browse and cmdWhatamI is shown. In WhatamI mode that
// button is hidden, and OK opens the guide instead of choosing.
void TestFrmSupBrowse::referenceGuideShowsTheCurrentRow_data() {
    QTest::addColumn<QString>("callerMode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("whatAmIShown");
    QTest::addColumn<QString>("button");
    QTest::newRow("What am I") << CallerModes::Suplement << "Supplement Browse" << true << "cmdWhatamI";
    QTest::newRow("OK in WhatamI mode") << CallerModes::WhatamI << "What Am I Search" << false << "cmdOK";
}

void TestFrmSupBrowse::referenceGuideShowsTheCurrentRow() {
    QFETCH(QString, callerMode);
    QFETCH(QString, title);
    QFETCH(bool, whatAmIShown);
    QFETCH(QString, button);
    TestEnv env;
    loadCatalogue(env);
    Picker picker(env, 0, 0, callerMode);
    QCOMPARE(picker.get<QLabel>("ISAniLabel1")->text(), title);
    QCOMPARE(picker.button("cmdWhatamI")->isVisible(), whatAmIShown);
    QTableView* grid = picker.window->grid();
    // Row 4 of the name-ordered list is Gamma Herb, the last entry of kAllByName.
    grid->setCurrentIndex(grid->model()->index(4, 0));
    QCOMPARE(picker.currentName(), QStringLiteral("Gamma Herb"));

    QStringList shown;
    // The callback is handed to whenModal before the click that opens frmWhatAmI. It records the
    // name, vegetarian, breakfast and description boxes, then presses cmdSave to close the guide.
    whenModal<frmWhatAmI>([&shown](frmWhatAmI* guide) {
        for (const char* box : {"txtName", "txtVeg", "txtBreakfast"})
            shown << guide->findChild<QLineEdit*>(QLatin1String(box))->text();
        shown << guide->findChild<QPlainTextEdit*>(QStringLiteral("txtDesc"))->toPlainText();
        QTest::mouseClick(guide->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    });
    picker.click(button.toLatin1().constData());
    // The guide shows the current row's stored values, with the vegetarian flag as Yes.
    QCOMPARE(shown, (QStringList{"Gamma Herb", "Yes", "1", "Gamma Herb description"}));
    // Opening the guide, even through OK, chooses nothing and leaves the picker open.
    QCOMPARE(picker.chosen.count(), 0);
    QVERIFY(picker.window->isVisible());
}

QTEST_MAIN(TestFrmSupBrowse)
#include "tst_frmsupbrowse.moc"
