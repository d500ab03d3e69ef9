/*
 * Checks PipeListItems, which turns bar-delimited text into a list, and two read-only windows.
 * frmWhatAmI fills named boxes and a list from a ReferenceGuideData. frmtxtExpand shows the
 * reference text larger, with a font size choice. The modal test registers a callback with
 * whenModal before the call that opens each window. Each callback then checks the open window and
 * closes it by clicking its cmdSave button.
 */
#include "core/TextRules.h"
#include "support/TestEnv.h"
#include "survey/frmWhatAmI.h"
#include "survey/frmtxtExpand.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fills every field. The eight timesOfDay entries, three of them empty, fill the eight time-of-day
// boxes in order.
ReferenceGuideData sample() {
    ReferenceGuideData d;
    d.name = QStringLiteral("Alpha Complex");
    d.description = QStringLiteral("A blend of B vitamins.");
    d.pillsPerDose = 2;
    d.dosesPerDay = 3;
    d.instructions = QStringLiteral("Take with meals.");
    d.vegetarian = 1;
    d.referenceText = QStringLiteral("First line.\nSecond line.");
    // Bottle sizes use the bar-delimited form and are listed last first, giving "360" then "90".
    d.bottleSizes = QStringLiteral("|90|360|");
    d.timesOfDay = {QStringLiteral("1"), QStringLiteral("2"), {}, QStringLiteral("4"), {}, QStringLiteral("6"), {},
                    QStringLiteral("8")};
    return d;
}

// Reads the text of a line edit or plain text edit found by object name. For any other widget, or
// a missing one, it returns a marker that carries the name, so a comparison fails and shows which
// box was looked up.
QString textOf(QWidget* window, const char* name) {
    QWidget* w = window->findChild<QWidget*>(QLatin1String(name));
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w))
        return text->toPlainText();
    return QStringLiteral("<no box %1>").arg(QLatin1String(name));
}

QStringList listItems(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Left-clicks the push button found by this object name.
void click(QWidget* window, const char* name) {
    QTest::mouseClick(window->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
}

} // namespace

class TestReferenceGuide : public QObject {
    Q_OBJECT
private slots:
    void pipeListItems_data();
    void pipeListItems();
    void guideShowsTheSupplement_data();
    void guideShowsTheSupplement();
    void guideIsModalAndExpandsTheReferenceText();
    void expandedViewFontSize_data();
    void expandedViewFontSize();
};

// Items are the pieces between consecutive bars, listed last first. Empty pieces and spaces are
// kept, and text outside the first and last bar is ignored. Fewer than two bars gives nothing:
// "|90|360" closes only "90", and "90|360|" closes only "360".
void TestReferenceGuide::pipeListItems_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("two sizes, last first") << "|90|360|" << QStringList{"360", "90"};
    QTest::newRow("three") << "|30|60|120|" << QStringList{"120", "60", "30"};
    QTest::newRow("one") << "|90|" << QStringList{"90"};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("one empty item") << "||" << QStringList{""};
    QTest::newRow("empty items kept") << "|a||b|" << QStringList{"b", "", "a"};
    QTest::newRow("spaces kept") << "| 90 caps|" << QStringList{" 90 caps"};
    QTest::newRow("a lone bar") << "|" << QStringList{};
    QTest::newRow("no bars") << "90" << QStringList{};
    QTest::newRow("text outside the bars ignored") << "x|90|360|y" << QStringList{"360", "90"};
    QTest::newRow("no closing bar") << "|90|360" << QStringList{"90"};
    QTest::newRow("no opening bar") << "90|360|" << QStringList{"360"};
}

void TestReferenceGuide::pipeListItems() {
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(PipeListItems(text), items);
}

// Only 1 shows "Yes" for vegetarian; 0, 2 and every other value show "No". An empty clinical note
// is replaced by a fixed placeholder text.
void TestReferenceGuide::guideShowsTheSupplement_data() {
    QTest::addColumn<int>("vegetarian");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("vegShown");
    QTest::addColumn<QString>("noteShown");
    QTest::newRow("vegetarian, no note") << 1 << ""
                                         << "Yes"
                                         << "No Clinical Note for this Product";
    QTest::newRow("not vegetarian, a note") << 0 << "Not with iron."
                                            << "No"
                                            << "Not with iron.";
    QTest::newRow("any other value is not vegetarian") << 2 << ""
                                                       << "No"
                                                       << "No Clinical Note for this Product";
}

void TestReferenceGuide::guideShowsTheSupplement() {
    QFETCH(int, vegetarian);
    QFETCH(QString, note);
    QFETCH(QString, vegShown);
    QFETCH(QString, noteShown);
    TestEnv env;
    ReferenceGuideData data = sample();
    data.vegetarian = vegetarian;
    data.clinicalNote = note;
    // The guide is built directly and never shown; its constructor alone fills the boxes.
    frmWhatAmI guide(*env.session, data);
    QCOMPARE(guide.windowTitle(), QStringLiteral("Supplement Reference Guide"));
    QCOMPARE(textOf(&guide, "txtVeg"), vegShown);
    QCOMPARE(textOf(&guide, "txtCN"), noteShown);
    QCOMPARE(textOf(&guide, "txtName"), QStringLiteral("Alpha Complex"));
    QCOMPARE(textOf(&guide, "txtDesc"), QStringLiteral("A blend of B vitamins."));
    // txttpd shows pills per dose (2) and txtnpd shows doses per day (3).
    QCOMPARE(textOf(&guide, "txttpd"), QStringLiteral("2"));
    QCOMPARE(textOf(&guide, "txtnpd"), QStringLiteral("3"));
    QCOMPARE(textOf(&guide, "txtInst"), QStringLiteral("Take with meals."));
    QCOMPARE(textOf(&guide, "txtCRGInfo"), QStringLiteral("First line.\nSecond line."));
    QCOMPARE(listItems(guide.findChild<QListWidget*>(QStringLiteral("lstBotCount"))), (QStringList{"360", "90"}));
    QStringList times;
    // The box names are listed in the same order as sample().timesOfDay.
    for (const char* name : {"txtUA", "txtBreakfast", "txt10am", "txtlunch", "txt3pm", "txtSupper", "txt7pm", "txtBS"})
        times << textOf(&guide, name);
    QCOMPARE(times, (QStringList{"1", "2", "", "4", "", "6", "", "8"}));
    // Every line edit and text box in the guide must be read-only.
    for (QLineEdit* box : guide.findChildren<QLineEdit*>())
        QVERIFY2(box->isReadOnly(), qPrintable(box->objectName()));
    for (QPlainTextEdit* box : guide.findChildren<QPlainTextEdit*>())
        QVERIFY2(box->isReadOnly(), qPrintable(box->objectName()));
}

void TestReferenceGuide::guideIsModalAndExpandsTheReferenceText() {
    TestEnv env;
    QWidget owner;
    owner.show();
    bool guideSeen = false;
    bool expandedSeen = false;
    // The callback is registered before ShowReferenceGuide opens the guide. The inner callback for
    // the expanded view is likewise registered before cmdExpand is clicked.
    whenModal<frmWhatAmI>([&](frmWhatAmI* guide) {
        guideSeen = true;
        QCOMPARE(guide->parentWidget(), &owner);
        QCOMPARE(textOf(guide, "txtName"), QStringLiteral("Alpha Complex"));
        auto* expand = guide->findChild<QPushButton*>(QStringLiteral("cmdExpand"));
        QCOMPARE(expand->text(), QStringLiteral("?"));
        QCOMPARE(expand->toolTip(), QStringLiteral("Click for Expanded View"));
        whenModal<frmtxtExpand>([&](frmtxtExpand* expanded) {
            expandedSeen = true;
            QCOMPARE(expanded->parentWidget(), guide);
            QCOMPARE(expanded->windowTitle(), QStringLiteral("Clinical Reference Guide Information"));
            QCOMPARE(textOf(expanded, "txtCRGInfo"), QStringLiteral("First line.\nSecond line."));
            click(expanded, "cmdSave");
        });
        click(guide, "cmdExpand");
        QVERIFY(expandedSeen);
        // Closing the expanded view leaves the guide open until its own cmdSave is clicked.
        QVERIFY(guide->isVisible());
        click(guide, "cmdSave");
    });
    ShowReferenceGuide(*env.session, &owner, sample());
    QVERIFY(guideSeen);
    QVERIFY(expandedSeen);
    // After it closes, no guide is left as a child of the owner.
    QVERIFY(!owner.findChild<frmWhatAmI*>());
    QVERIFY(env.messages.entries.isEmpty());
}

// Small is 8 points, Medium 12 and Large 18. When several choices are made, the last one sets the
// size.
void TestReferenceGuide::expandedViewFontSize_data() {
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("points");
    QTest::newRow("on load: Small") << QStringList{} << 8;
    QTest::newRow("Medium") << QStringList{"Medium"} << 12;
    QTest::newRow("Large") << QStringList{"Large"} << 18;
    QTest::newRow("back to Small") << QStringList{"Large", "Small"} << 8;
}

void TestReferenceGuide::expandedViewFontSize() {
    QFETCH(QStringList, chosen);
    QFETCH(int, points);
    TestEnv env;
    // Opened with no text, the view shows the placeholder text and starts at Small.
    frmtxtExpand expanded(*env.session);
    auto* text = expanded.findChild<QPlainTextEdit*>(QStringLiteral("txtCRGInfo"));
    auto* size = expanded.findChild<QComboBox*>(QStringLiteral("cboSize"));
    QCOMPARE(text->toPlainText(), QStringLiteral("No Data found\n"));
    QCOMPARE(size->currentText(), QStringLiteral("Small"));
    expanded.show();
    for (const QString& choice : chosen)
        size->setCurrentIndex(size->findText(choice));
    QCOMPARE(text->font().pointSize(), points);
}

QTEST_MAIN(TestReferenceGuide)
#include "tst_referenceguide.moc"
