/*
 * Widget tests for frmCompany, the clinic setup window, driven by real key clicks and mouse clicks
 * so that its per-key editing rules, its OK checks and its focus moves run as they would for a
 * user. CompanyScreen builds the window over a TestEnv session and database, shows and activates
 * it, and finds boxes and buttons by object name; type replaces a box's text by focusing it,
 * selecting all and typing. Results are read back from the boxes, from the messages TestEnv
 * recorded, from the focused widget and from the CoData table through Clinic::Load. Each test
 * builds its own TestEnv, so no clinic row or message carries over between tests.
 */
#include "app/ListBar.h"
#include "app/frmmain.h"
#include "clinic/Clinic.h"
#include "clinic/frmCompany.h"
#include "controls/TxtPhone.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The clinic screen over a test session, shown and active so focus moves as for a user.
struct CompanyScreen {
    explicit CompanyScreen(TestEnv& env) : window(*env.session, env.db) {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // findChild gives null when no QLineEdit child has that name, and callers use the result
    // directly.
    QLineEdit* box(const char* name) { return window.findChild<QLineEdit*>(QLatin1String(name)); }
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(QLatin1String(name)); }
    // Selecting all first makes the keys replace whatever the box holds, such as a value loaded
    // from the database. keyClicks sends each character as its own key event, so the box's per-key
    // casing runs on every key.
    void type(const char* name, const QString& text) {
        QLineEdit* b = box(name);
        b->setFocus();
        b->selectAll();
        QTest::keyClicks(b, text);
    }
    // Built from the TestEnv's session and database, so the TestEnv must outlive this screen; each
    // test here ensures that by declaring env before the screen.
    frmCompany window;
};

} // namespace

class TestFrmCompany : public QObject {
    Q_OBJECT
private slots:
    void typingRules_data();
    void typingRules();
    void editingInsideAWordKeepsTheCursor();
    void okChecksInOrderThenSaves();
    void phoneAndFaxOnlyWhole_data();
    void phoneAndFaxOnlyWhole();
    void leavingTheStateBox_data();
    void leavingTheStateBox();
    void cancelFromAnInvalidStateAsksNothing();
    void reopenedScreenShowsTheClinicAndSavingKeepsOneRow();
    void oneClinicWindowAtATime();
    void screenshot();
};

// Each row types into one box and reads what the box then shows. Name, address, city and
// practitioners one and four are proper-cased and the state box is raised to capitals, while zip
// and practitioner five keep the text exactly as typed.
void TestFrmCompany::typingRules_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("clinic name") << "txtClinicname"
                                 << "harbor WELLNESS"
                                 << "Harbor Wellness";
    QTest::newRow("address") << "txtClinicAddress"
                             << "12 pier road"
                             << "12 Pier Road";
    QTest::newRow("city") << "txtClinicCity"
                          << "new york"
                          << "New York";
    QTest::newRow("state") << "txtClinicState"
                           << "me"
                           << "ME";
    QTest::newRow("zip as typed") << "txtClinicZip"
                                  << "04101-ab"
                                  << "04101-ab";
    QTest::newRow("practitioner 1 loses an inner capital") << "txtPrac1"
                                                           << "dr jane McDonald"
                                                           << "Dr Jane Mcdonald";
    QTest::newRow("practitioner 4") << "txtPrac4"
                                    << "DR LOWE"
                                    << "Dr Lowe";
    QTest::newRow("practitioner 5 as typed") << "txtPrac5"
                                             << "dr McDonald"
                                             << "dr McDonald";
}

void TestFrmCompany::typingRules() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TestEnv env;
    CompanyScreen screen(env);
    // Object names arrive from the data row as QString, but box wants a char pointer, so they go
    // through Latin-1; the temporary lasts until the end of the full statement.
    screen.type(box.toLatin1().constData(), typed);
    QCOMPARE(screen.box(box.toLatin1().constData())->text(), shown);
}

void TestFrmCompany::editingInsideAWordKeepsTheCursor() {
    TestEnv env;
    CompanyScreen screen(env);
    // Typed as "nw york", the box shows "Nw York"; the cursor is then put after N and "e" is
    // typed, so the recasing runs in the middle of the text.
    screen.type("txtClinicCity", QStringLiteral("nw york"));
    QLineEdit* city = screen.box("txtClinicCity");
    city->setCursorPosition(1);
    QTest::keyClicks(city, QStringLiteral("e"));
    // The text is recased to New York, and the cursor ends at 2, just after the inserted e,
    // instead of jumping to the end.
    QCOMPARE(city->text(), QStringLiteral("New York"));
    QCOMPARE(city->cursorPosition(), 2);
}

void TestFrmCompany::okChecksInOrderThenSaves() {
    TestEnv env;
    CompanyScreen screen(env);
    // Each OK names the first missing field and puts the cursor there; the user fills it in.
    const struct {
        const char* message;
        const char* box;
        const char* typed;
    } steps[] = {
        {"Clinic name must be entered.", "txtClinicname", "harbor wellness"},
        {"Clinic address must be entered.", "txtClinicAddress", "12 pier road"},
        {"Clinic city must be entered.", "txtClinicCity", "portland"},
        {"Clinic state must be entered.", "txtClinicState", "me"},
        {"Clinic zip code must be entered.", "txtClinicZip", "04101"},
        {"Clinic phone must be entered.", "TxtPhone", "2075550100"},
        {"Clinic fax must be entered.", "TxtFax", "2075550101"},
        {"At least one clinican must be entered.", "txtPrac1", "dr jane reed"},
    };
    // Each round clears the recorded messages and clicks OK. It then expects exactly one message
    // naming the first empty field, the cursor in that box, the window still open and no CoData
    // row. Finally it types into the focused box, so the next round moves on to the next field.
    for (const auto& step : steps) {
        env.messages.clear();
        QTest::mouseClick(screen.button("cmdSave"), Qt::LeftButton);
        // QTRY_COMPARE keeps processing events until the texts match or it times out, so a message
        // that appears after the click returns is still caught.
        QTRY_COMPARE(env.messages.texts(), QStringList{QString::fromLatin1(step.message)});
        QCOMPARE(QApplication::focusWidget(), screen.box(step.box));
        QVERIFY(screen.window.isVisible());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM CoData")).toInt(), 0);
        // Keys go to the box without select-all, which is enough here because the box is still
        // empty.
        QTest::keyClicks(screen.box(step.box), QString::fromLatin1(step.typed));
    }
    // Practitioner five is optional and kept as typed, so its mixed case must reach the database
    // unchanged.
    screen.type("txtPrac5", QStringLiteral("dr McDonald"));
    env.messages.clear();
    QTest::mouseClick(screen.button("cmdSave"), Qt::LeftButton);
    // A complete form saves with no message and hides the window.
    QVERIFY(env.messages.entries.isEmpty());
    QVERIFY(!screen.window.isVisible());

    // The ten digits typed for phone and fax are stored in the (207) 555-0100 form, and names are
    // stored in the proper case the boxes showed.
    ClinicData expected;
    expected.CoName = QStringLiteral("Harbor Wellness");
    expected.CoAddress = QStringLiteral("12 Pier Road");
    expected.CoCity = QStringLiteral("Portland");
    expected.CoState = QStringLiteral("ME");
    expected.CoZip = QStringLiteral("04101");
    expected.CoPhone = QStringLiteral("(207) 555-0100");
    expected.CoFax = QStringLiteral("(207) 555-0101");
    expected.CoPrac = {QStringLiteral("Dr Jane Reed"), {}, {}, {}, QStringLiteral("dr McDonald")};
    QCOMPARE(Clinic::Load(env.db), expected);
}

// An empty message means the row must save; focus names the box that should hold the cursor after
// a refusal.
void TestFrmCompany::phoneAndFaxOnlyWhole_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("fax");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("focus");
    // 207-555 holds only six digits, so the phone is refused even though every other field is
    // filled.
    QTest::newRow("a partly typed phone") << "207-555"
                                          << "207-555-0101"
                                          << "Clinic phone must be entered."
                                          << "TxtPhone";
    QTest::newRow("a partly typed fax") << "2075550100"
                                        << "(207) 55"
                                        << "Clinic fax must be entered."
                                        << "TxtFax";
    // Dashes or dots between the ten digits are accepted, and both numbers are stored as (207)
    // 555-0100 and (207) 555-0101.
    QTest::newRow("dashes and dots") << "207-555-0100"
                                     << "207.555.0101"
                                     << ""
                                     << "";
}

void TestFrmCompany::phoneAndFaxOnlyWhole() {
    QFETCH(QString, phone);
    QFETCH(QString, fax);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestEnv env;
    CompanyScreen screen(env);
    screen.type("txtClinicname", QStringLiteral("harbor wellness"));
    screen.type("txtClinicAddress", QStringLiteral("12 pier road"));
    screen.type("txtClinicCity", QStringLiteral("portland"));
    screen.type("txtClinicState", QStringLiteral("me"));
    screen.type("txtClinicZip", QStringLiteral("04101"));
    screen.type("TxtPhone", phone);
    screen.type("TxtFax", fax);
    screen.type("txtPrac1", QStringLiteral("dr jane reed"));
    env.messages.clear();
    QTest::mouseClick(screen.button("cmdSave"), Qt::LeftButton);
    // A refused save must leave the cursor in the refused box and write no row; the early return
    // skips the checks on the saved record.
    if (!message.isEmpty()) {
        QTRY_COMPARE(env.messages.texts(), QStringList{message});
        QCOMPARE(QApplication::focusWidget(), screen.box(focus.toLatin1().constData()));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM CoData")).toInt(), 0);
        return;
    }
    QVERIFY(env.messages.entries.isEmpty());
    const std::optional<ClinicData> saved = Clinic::Load(env.db);
    QVERIFY(saved);
    QCOMPARE(saved->CoPhone, QStringLiteral("(207) 555-0100"));
    QCOMPARE(saved->CoFax, QStringLiteral("(207) 555-0101"));
}

// left is what the state box holds after Tab. A refused code is cleared and one message is shown,
// while an empty box passes silently and is left for the OK checks to name later.
void TestFrmCompany::leavingTheStateBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("a state") << "tx"
                             << "TX" << QStringList{};
    QTest::newRow("no state") << "zz"
                              << "" << QStringList{"Invalid State, Please re-enter."};
    QTest::newRow("one letter") << "c"
                                << "" << QStringList{"Invalid State, Please re-enter."};
    QTest::newRow("nothing typed is left to OK") << ""
                                                 << "" << QStringList{};
}

void TestFrmCompany::leavingTheStateBox() {
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QFETCH(QStringList, messages);
    TestEnv env;
    CompanyScreen screen(env);
    QLineEdit* state = screen.box("txtClinicState");
    screen.type("txtClinicState", typed);
    QTest::keyClick(state, Qt::Key_Tab);
    // The short wait lets any message or focus change that follows the Tab be processed before the
    // texts are compared.
    QTest::qWait(50);
    QCOMPARE(env.messages.texts(), messages);
    QCOMPARE(state->text(), left);
    // A refused state keeps the user in the box; a good one lets the Tab through.
    QTRY_COMPARE(QApplication::focusWidget(),
                 messages.isEmpty() ? static_cast<QWidget*>(screen.box("txtClinicZip")) : state);
}

// A bad code left in the state box must not raise the state message when Cancel is clicked: the
// window closes without any message and nothing is saved.
void TestFrmCompany::cancelFromAnInvalidStateAsksNothing() {
    TestEnv env;
    CompanyScreen screen(env);
    screen.type("txtClinicname", QStringLiteral("Harbor"));
    screen.type("txtClinicState", QStringLiteral("zz"));
    QTest::mouseClick(screen.button("cmdCancel"), Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(env.messages.entries.isEmpty());
    QVERIFY(!screen.window.isVisible());
    QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM CoData")).toInt(), 0);
}

// One stored record is shown and saved again twice, each time through a fresh screen and a
// different city. The second pass opens a screen over the record the first pass saved, and CoData
// keeps a single row throughout.
void TestFrmCompany::reopenedScreenShowsTheClinicAndSavingKeepsOneRow() {
    TestEnv env;
    ClinicData stored;
    stored.CoName = QStringLiteral("Harbor Wellness");
    stored.CoAddress = QStringLiteral("12 Pier Road");
    stored.CoCity = QStringLiteral("Portland");
    stored.CoState = QStringLiteral("ME");
    stored.CoZip = QStringLiteral("04101");
    stored.CoPhone = QStringLiteral("(207) 555-0100");
    stored.CoFax = QStringLiteral("(207) 555-0101");
    // Practitioners three and four stay empty, so entries placed after a gap must still appear in
    // their own boxes and survive the save.
    stored.CoPrac = {QStringLiteral("Dr Jane Reed"), QStringLiteral("Dr Sam Lowe"), {}, {}, QStringLiteral("nurse Ng")};
    Clinic::Save(env.db, stored);

    for (const QString& city : {QStringLiteral("bangor"), QStringLiteral("augusta")}) {
        CompanyScreen screen(env);
        QCOMPARE(screen.box("txtClinicname")->text(), stored.CoName);
        QCOMPARE(screen.box("TxtPhone")->text(), stored.CoPhone);
        QCOMPARE(screen.box("txtPrac2")->text(), stored.CoPrac[1]);
        QCOMPARE(screen.box("txtPrac5")->text(), stored.CoPrac[4]);
        screen.type("txtClinicCity", city);
        QTest::mouseClick(screen.button("cmdSave"), Qt::LeftButton);
        QVERIFY(env.messages.entries.isEmpty());
        // The expected city is built with ProperCase, the same rule the box applies while typing,
        // so bangor becomes Bangor.
        stored.CoCity = ProperCase(city);
        QCOMPARE(Clinic::Load(env.db), stored);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM CoData")).toInt(), 1);
    }
}

// The main window opens the clinic screen from the navigation bar without blocking, and a second
// activation reuses the open screen. After Cancel deletes it, a new activation opens a fresh one.
void TestFrmCompany::oneClinicWindowAtATime() {
    TestEnv env;
    env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
    frmmain main(*env.session);
    main.show();
    QVERIFY(main.navigationBar()->isItemEnabled(QStringLiteral("Company Setup")));
    // Counts only visible frmCompany children of the main window, so a hidden window that still
    // exists is not counted.
    auto openClinics = [&] {
        int n = 0;
        for (frmCompany* w : main.findChildren<frmCompany*>())
            n += w->isVisible() ? 1 : 0;
        return n;
    };
    // Not modal: the dispatch returns with the window open and the main window usable.
    main.navigationBar()->activate(QStringLiteral("Company Setup"));
    QCOMPARE(openClinics(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    frmCompany* first = main.findChild<frmCompany*>();
    main.navigationBar()->activate(QStringLiteral("Company Setup"));
    QCOMPARE(openClinics(), 1);
    // The second activation leaves the same object in place and does not replace the first window
    // with a new one.
    QCOMPARE(main.findChild<frmCompany*>(), first);

    QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    QTRY_VERIFY(main.findChildren<frmCompany*>().isEmpty()); // closed windows are deleted
    main.navigationBar()->activate(QStringLiteral("Company Setup"));
    QCOMPARE(openClinics(), 1);
}

// Writes pictures of the clinic screen, once filled from a saved record and once empty, into the
// folder named by PELLORA_SCREENSHOTS; without that variable the test is skipped.
void TestFrmCompany::screenshot() {
    const QString folder = qEnvironmentVariable("PELLORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set PELLORA_SCREENSHOTS to a folder to write screenshots");
    TestEnv env;
    ClinicData c;
    c.CoName = QStringLiteral("Harbor Wellness Center");
    c.CoAddress = QStringLiteral("1200 Pier Road, Suite 4");
    c.CoCity = QStringLiteral("Portland");
    c.CoState = QStringLiteral("ME");
    c.CoZip = QStringLiteral("04101");
    c.CoPhone = QStringLiteral("(207) 555-0100");
    c.CoFax = QStringLiteral("(207) 555-0101");
    c.CoPrac = {QStringLiteral("Dr Jane Reed"), QStringLiteral("Dr Samuel Lowe"), {}, {}, {}};
    Clinic::Save(env.db, c);
    CompanyScreen screen(env);
    // The short wait lets the newly shown window paint before grab copies it.
    QTest::qWait(50);
    QVERIFY(screen.window.grab().save(QDir(folder).filePath(QStringLiteral("frmCompany.png"))));
    // A second TestEnv with no saved clinic gives the empty screen, while the first screen stays
    // open meanwhile.
    TestEnv empty;
    CompanyScreen blank(empty);
    QTest::qWait(50);
    QVERIFY(blank.window.grab().save(QDir(folder).filePath(QStringLiteral("frmCompany-empty.png"))));
}

QTEST_MAIN(TestFrmCompany)
#include "tst_frmcompany.moc"
