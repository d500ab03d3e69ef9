/*
 * Tests the ScreenKit helpers that screens are assembled from. These are RowModel grids that keep
 * a numeric id beside each row, a one-shot timer that fills a screen after construction, a style
 * sheet loaded from a folder, the Return/Enter/Escape/Tab rules that ScreenKit::keyboard installs,
 * automatic button mnemonics, and shrinking a window to fit the available screen area. KeyScreen
 * builds one dialog in layout order (search box, grid, Other, OK, Cancel). Its buttons write to a
 * log, so a key test compares the log with the clicks it expects.
 */
#include "controls/ScreenKit.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// The parts screens are built from: the grid's rows and ids, the deferred fill, the style
// sheet, and the keyboard rules every screen keeps.
class TestScreenKit : public QObject {
    Q_OBJECT
private slots:
    void gridRowsCarryTheirIds();
    void deferredFillRunsOnceAfterTheScreenIsUp();
    void styleSheetFromTheProgramFolder();
    void keyboardRules_data();
    void keyboardRules();
    void mnemonics_data();
    void mnemonics();
    void windowsFitTheScreen();
};

namespace {

// A screen as the screens are built: a search box with its own Return, a grid, OK and Cancel.
struct KeyScreen {
    // Wiring runs after the widgets are in the layout. keyboard gets OK and Cancel last, so it
    // sees the whole dialog with the search box's own Return handler already set.
    KeyScreen() {
        search->setObjectName(QStringLiteral("txtSearch"));
        grid->setModel(&model);
        model.setRows({{1, {QStringLiteral("Ann Carlson")}}, {2, {QStringLiteral("Bob Dean")}}});
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(search);
        layout->addWidget(grid);
        layout->addWidget(other);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        ScreenKit::setupGrid(grid, QStringLiteral("datagrid1"));
        QObject::connect(ok, &QPushButton::clicked, [this] { log << QStringLiteral("ok"); });
        QObject::connect(cancel, &QPushButton::clicked, [this] { log << QStringLiteral("cancel"); });
        QObject::connect(other, &QPushButton::clicked, [this] { log << QStringLiteral("other"); });
        // returnRuns gives the search box a Return of its own, which keyboardRules expects to win
        // over the dialog's OK.
        ScreenKit::returnRuns(search, [this] { log << QStringLiteral("search"); });
        ScreenKit::keyboard(&dialog, ok, cancel);
        dialog.show();
        dialog.activateWindow();
    }
    // Maps a test row's name to its widget. Any name it does not know falls through to OK.
    QWidget* widget(const QString& name) {
        return name == QLatin1String("search")   ? static_cast<QWidget*>(search)
               : name == QLatin1String("grid")   ? static_cast<QWidget*>(grid)
               : name == QLatin1String("other")  ? static_cast<QWidget*>(other)
               : name == QLatin1String("cancel") ? static_cast<QWidget*>(cancel)
                                                 : static_cast<QWidget*>(ok);
    }

    // Owns every widget below once the layout has taken them.
    QDialog dialog;
    QLineEdit* search = new QLineEdit;
    QTableView* grid = new QTableView;
    // A single-column model. Its rows are the two patients given in the constructor, so index(1,
    // 0) exists for the grid tests.
    RowModel model{{QStringLiteral("Patient Name")}};
    QPushButton* other = ScreenKit::button(QStringLiteral("cmdOther"), QStringLiteral("Other"));
    QPushButton* ok = ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("OK"));
    QPushButton* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    // One entry for each click, in order, so a single keypress that clicks twice shows up as two
    // entries.
    QStringList log;
};

} // namespace

// The two Ann Carlson rows differ only by id 41 and 7. Clicking the second and reading id 7
// through IdRole proves the id follows the row and not the name.
void TestScreenKit::gridRowsCarryTheirIds() {
    QTableView grid;
    ScreenKit::setupGrid(&grid, QStringLiteral("datagrid1"));
    RowModel model({QStringLiteral("Patient Name"), QStringLiteral("Patient Phone")});
    grid.setModel(&model);
    // Two patients of the same name: only the id tells them apart.
    model.setRows({{41, {QStringLiteral("Ann Carlson"), QStringLiteral("(555) 123-4567")}},
                   {7, {QStringLiteral("Ann Carlson"), QString()}},
                   {12, {QStringLiteral("Bob Dean")}}});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Patient Phone"));
    // The Bob Dean row gave one cell for two columns, and the missing cell reads as an empty
    // string.
    QCOMPARE(model.index(2, 1).data().toString(), QString()); // a short row shows blank cells
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(1, 0)).center());
    QCOMPARE(grid.currentIndex().row(), 1);
    QCOMPARE(grid.currentIndex().data(RowModel::IdRole).toInt(), 7);
    QCOMPARE(model.idAt(1), 7);
    // Outside the rows, idAt gives 0 for both row 3 (past the end of three rows) and row -1.
    QCOMPARE(model.idAt(3), 0);
    QCOMPARE(model.idAt(-1), 0);

    // A refill leaves no stale row behind, nor a current row that no longer means the same patient.
    model.setRows({{12, {QStringLiteral("Bob Dean")}}});
    // After a refill to one row, the earlier current row 1 is gone, and the grid is left with no
    // current index at all.
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!grid.currentIndex().isValid());
    // setupGrid also makes the grid read-only and selecting whole rows.
    QVERIFY(grid.editTriggers() == QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
}

void TestScreenKit::deferredFillRunsOnceAfterTheScreenIsUp() {
    QWidget screen;
    int fills = 0;
    // The fill runs on a timer named after the second argument, about 50 ms after the screen
    // exists.
    QTimer* timer = ScreenKit::deferredFill(
        &screen, QStringLiteral("Datafire"), [&] { ++fills; }, 50);
    QCOMPARE(timer->objectName(), QStringLiteral("Datafire"));
    QCOMPARE(fills, 0); // never inside the constructor that asks for it
    QTRY_COMPARE(fills, 1);
    // Waiting three times the delay shows the timer fires once and does not repeat.
    QTest::qWait(150);
    QCOMPARE(fills, 1);
}

void TestScreenKit::styleSheetFromTheProgramFolder() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QTemporaryDir empty;
    app->setStyleSheet(QString());
    // A folder without the style file makes applyStyle return false and leaves the empty sheet as
    // it was.
    QVERIFY(!ScreenKit::applyStyle(*app, empty.path()));
    QVERIFY(app->styleSheet().isEmpty());

    // The program folder comes from PELLORA_PROGRAM_DIR. Its sheet is recognised by two of the
    // names it styles.
    QVERIFY(ScreenKit::applyStyle(*app, qEnvironmentVariable("PELLORA_PROGRAM_DIR")));
    QVERIFY(app->styleSheet().contains(QLatin1String("recordGrid")));
    QVERIFY(app->styleSheet().contains(QLatin1String("screenTitle")));
    // Disabled text a widget paints from the palette stays readable on the page: WCAG AA.
    const auto luminance = [](const QColor& c) {
        // WCAG relative luminance: each sRGB channel is linearised, then the three are weighted.
        // Black gives 0 and white gives 1.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const QPalette palette = QApplication::palette();
    for (QPalette::ColorRole background : {QPalette::Window, QPalette::Base}) {
        const double text = luminance(palette.color(QPalette::Disabled, QPalette::WindowText));
        const double page = luminance(palette.color(QPalette::Disabled, background));
        // Contrast ratio as WCAG defines it: black on white gives (1 + 0.05) / (0 + 0.05) = 21,
        // and AA needs at least 4.5.
        QVERIFY((std::max(text, page) + 0.05) / (std::min(text, page) + 0.05) >= 4.5);
    }
    // Clears the sheet so that the widgets in later tests are not styled by it.
    app->setStyleSheet(QString());
}

void TestScreenKit::keyboardRules_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("clicked");
    QTest::addColumn<QString>("focusAfter"); // empty: unchanged
    // Once means the log holds exactly one ok. Both the grid and the dialog default reacting would
    // log it twice.
    QTest::newRow("Return in the grid is OK, once") << "grid" << int(Qt::Key_Return) << QStringList{"ok"} << "";
    QTest::newRow("Enter in the grid is OK") << "grid" << int(Qt::Key_Enter) << QStringList{"ok"} << "";
    // Tab follows the layout order, so leaving the grid lands on Other.
    QTest::newRow("Tab leaves the grid") << "grid" << int(Qt::Key_Tab) << QStringList{} << "other";
    QTest::newRow("Return in a box with its own Return")
        << "search" << int(Qt::Key_Return) << QStringList{"search"} << "";
    QTest::newRow("Return on a focused button clicks that button")
        << "other" << int(Qt::Key_Return) << QStringList{"other"} << "";
    QTest::newRow("Return on Cancel is Cancel") << "cancel" << int(Qt::Key_Return) << QStringList{"cancel"} << "";
    QTest::newRow("Escape anywhere is Cancel") << "grid" << int(Qt::Key_Escape) << QStringList{"cancel"} << "";
    QTest::newRow("Escape in a box is Cancel") << "search" << int(Qt::Key_Escape) << QStringList{"cancel"} << "";
}

void TestScreenKit::keyboardRules() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QStringList, clicked);
    QFETCH(QString, focusAfter);
    KeyScreen screen;
    QVERIFY(QTest::qWaitForWindowActive(&screen.dialog));
    // keyboard makes OK the dialog's default button.
    QVERIFY(screen.ok->isDefault());
    QWidget* start = screen.widget(focus);
    start->setFocus();
    QTRY_VERIFY(start->hasFocus());
    // Gives the grid a current row, so that Return there has a row to confirm.
    if (focus == QLatin1String("grid"))
        screen.grid->setCurrentIndex(screen.model.index(1, 0));
    // The key goes to the focused widget itself, so each rule is tested from where the user would
    // press it.
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(screen.log, clicked);
    if (!focusAfter.isEmpty())
        QCOMPARE(QApplication::focusWidget(), screen.widget(focusAfter));
}

void TestScreenKit::mnemonics_data() {
    QTest::addColumn<QStringList>("captions"); // in the order the screen makes its buttons
    QTest::addColumn<QStringList>("shown");
    // Each caption takes the first letter of its words that no earlier button holds: O, C, L and R
    // are all free.
    QTest::newRow("word initials first") << QStringList{"OK", "Cancel", "Last Name", "Reset"}
                                         << QStringList{"&OK", "&Cancel", "&Last Name", "&Reset"};
    // Save takes S. Save for Review then takes the initial f of its next word. Search has no free
    // initial, so it moves on to its next letter, e.
    QTest::newRow("a taken initial moves on")
        << QStringList{"Save", "Save for Review", "Search"} << QStringList{"&Save", "Save &for Review", "S&earch"};
    // The existing &Close keeps its mark and reserves C, so Cancel falls back to a and Copy to o.
    QTest::newRow("a mark already there is kept and counted")
        << QStringList{"&Close", "Cancel", "Copy"} << QStringList{"&Close", "C&ancel", "C&opy"};
    // Two identical captions get no mark at all, and a caption without letters has nothing to
    // mark.
    QTest::newRow("shared captions and signs get none")
        << QStringList{"Select", "Select", "?", "Delete"} << QStringList{"Select", "Select", "?", "&Delete"};
    // Ab takes A and Ba takes B. Letters count without case, so AB finds both of its letters taken
    // and stays unmarked.
    QTest::newRow("letters run out") << QStringList{"Ab", "Ba", "AB"} << QStringList{"&Ab", "&Ba", "AB"};
}

void TestScreenKit::mnemonics() {
    QFETCH(QStringList, captions);
    QFETCH(QStringList, shown);
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    QList<QPushButton*> buttons;
    for (const QString& caption : captions) {
        buttons << new QPushButton(caption);
        layout->addWidget(buttons.last());
    }
    // One whose caption the screen changes later keeps it as it is.
    auto* changing = new QPushButton(QStringLiteral("Zebra"));
    layout->addWidget(changing);
    // setCaptionChanges excludes this button, and the test checks that it keeps Zebra with no
    // mark.
    ScreenKit::setCaptionChanges(changing);
    // Marks are given in the order the buttons sit in the screen, which is the order of captions.
    ScreenKit::mnemonics(&screen);
    QStringList texts;
    for (QPushButton* b : buttons)
        texts << b->text();
    QCOMPARE(texts, shown);
    QCOMPARE(changing->text(), QStringLiteral("Zebra"));
    // plainCaption removes the mark again and must give back the caption without any & it started
    // with.
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(ScreenKit::plainCaption(texts[i]), captions[i].startsWith(u'&') ? captions[i].mid(1) : captions[i]);
}

void TestScreenKit::windowsFitTheScreen() {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // A window made for a larger screen, whose list can give up room: it fits, buttons and all.
    QDialog big;
    auto* layout = new QVBoxLayout(&big);
    auto* list = new QTableView;
    layout->addWidget(list);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(ok);
    // Larger than the available area in both directions, by 400 and 300 pixels.
    big.resize(room.width() + 400, room.height() + 300);
    // Called before show, so it fits the window that will be shown.
    ScreenKit::fitOnScreen(&big);
    big.show();
    QVERIFY(QTest::qWaitForWindowExposed(&big));
    QVERIFY(big.width() <= room.width() && big.height() <= room.height());
    QVERIFY(big.geometry().top() >= room.top());
    // The OK button below the shrunk list still lies inside the window.
    QVERIFY(big.rect().contains(ok->geometry()));
    // Shown again after the user has sized it, it keeps that size.
    big.hide();
    // A size the user chose after the first showing is kept when the window is shown again.
    big.resize(300, 200);
    big.show();
    QCOMPARE(big.size(), QSize(300, 200));
}

QTEST_MAIN(TestScreenKit)
#include "tst_screenkit.moc"
