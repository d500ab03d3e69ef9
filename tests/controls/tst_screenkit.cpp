#include "controls/ScreenKit.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The parts screens are built from: the grid's rows and ids, the deferred fill, the style sheet.
class TestScreenKit : public QObject {
    Q_OBJECT
private slots:
    void gridRowsCarryTheirIds();
    void deferredFillRunsOnceAfterTheScreenIsUp();
    void styleSheetFromTheProgramFolder();
};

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
    QCOMPARE(model.index(2, 1).data().toString(), QString()); // a short row shows blank cells
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(1, 0)).center());
    QCOMPARE(grid.currentIndex().row(), 1);
    QCOMPARE(grid.currentIndex().data(RowModel::IdRole).toInt(), 7);
    QCOMPARE(model.idAt(1), 7);
    QCOMPARE(model.idAt(3), 0);
    QCOMPARE(model.idAt(-1), 0);

    // A refill leaves no stale row behind, nor a current row that no longer means the same patient.
    model.setRows({{12, {QStringLiteral("Bob Dean")}}});
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!grid.currentIndex().isValid());
    QVERIFY(grid.editTriggers() == QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
}

void TestScreenKit::deferredFillRunsOnceAfterTheScreenIsUp() {
    QWidget screen;
    int fills = 0;
    QTimer* timer = ScreenKit::deferredFill(
        &screen, QStringLiteral("Datafire"), [&] { ++fills; }, 50);
    QCOMPARE(timer->objectName(), QStringLiteral("Datafire"));
    QCOMPARE(fills, 0); // never inside the constructor that asks for it
    QTRY_COMPARE(fills, 1);
    QTest::qWait(150);
    QCOMPARE(fills, 1);
}

void TestScreenKit::styleSheetFromTheProgramFolder() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QTemporaryDir empty;
    app->setStyleSheet(QString());
    QVERIFY(!ScreenKit::applyStyle(*app, empty.path()));
    QVERIFY(app->styleSheet().isEmpty());

    QVERIFY(ScreenKit::applyStyle(*app, qEnvironmentVariable("PELLORA_PROGRAM_DIR")));
    QVERIFY(app->styleSheet().contains(QLatin1String("recordGrid")));
    QVERIFY(app->styleSheet().contains(QLatin1String("screenTitle")));
    app->setStyleSheet(QString());
}

QTEST_MAIN(TestScreenKit)
#include "tst_screenkit.moc"
