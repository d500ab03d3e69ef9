/*
 * Opens the survey results window over answers scored as the schedule view scores them. The tests
 * check the products in its five primary and ten secondary rows, the group and preference labels,
 * the select and change buttons of each row, the safety marks and the referral block.
 * ResultsScreen parses a compact answer string, runs the tally functions and builds frmSurveySays2
 * from a ResultsContext; each test then acts through buttons or public methods. Warning notes, the
 * browser and the guide are handled by whenModal callbacks registered before the click that opens
 * them. Message-box answers are queued on env.messages beforehand. The selection tests check that
 * ScheduleSlots changes only when OK is fully confirmed.
 */
#include "analysis/Analysis.h"
#include "analysis/Catalogue.h"
#include "controls/NameBox.h"
#include "patients/Patients.h"
#include "patients/SafetyProfile.h"
#include "supplements/ScheduleSlots.h"
#include "supplements/frmSurveySays2.h"
#include "supplements/frmWarning.h"
#include "supplements/frmsupbrowse.h"
#include "support/TestEnv.h"
#include "survey/ReferralSigns.h"
#include "survey/SurveyStore.h"
#include "survey/frmWhatAmI.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The small catalogue and one product linked only as a secondary recommendation of G1.
void loadCatalogue(TestEnv& env) {
    // The added product has Alert set with a text, so selecting it raises a warning note. It also
    // carries a tab sheet, which the selection and browser tests look for after copying.
    env.loadSmallCatalogue();
    env.db.exec(QStringLiteral(
        "INSERT INTO Vitamins (Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, NumberperDay, Alert, AlertText, "
        "Vegetarian, SupType, SupBotQuans, DefBotQuan, TabSheetName) "
        "VALUES ('Epsilon Leaf', 'Leaf', '|100|', '|5|', 1, 1, 1, 'Not with blood thinners.', 1, 0, '|30|', '30', "
        "'Epsilon.pdf')"));
}

// Scores a survey the way "View Schedule" does and opens the results over it.
struct ResultsScreen {
    // signs lists the warning-sign questions to look for; actToday is handed to the context
    // unchanged.
    ResultsScreen(TestEnv& env, const QString& answers, int vegetarian, int product,
                  const QList<WarningSign>& signs = {}, const QStringList& actToday = {}) {
        Session& s = *env.session;
        // Starts from empty answers so nothing from an earlier screen in the same session is
        // scored.
        s.SurveyAnswers = SurveyAnswers();
        // Each part has the form qN=V: mid(1) drops the q, and the question number is one-based,
        // so q224=2 sets index 223 to "2".
        for (const QString& part : answers.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList qa = part.mid(1).split(u'=');
            s.SurveyAnswers.setAnswer(qa[0].toInt() - 1, qa[1]);
        }
        // The tally is cleared before scoring so earlier totals do not add to these.
        s.clearTally();
        FindHighGroups(s, s.SurveyAnswers, s);
        TotalSurvey(s, s.db, s.SurveyAnswers, s);
        TotalSurveySecondary(s, s.db, s.SurveyAnswers, s);
        // FindDupes runs after both totals, so it sees the rows that both of them produced.
        FindDupes(s);
        ResultsContext context(s, s.db, s, s);
        context.patientVegetarian = vegetarian;
        context.productSelection = product;
        // Only the signs whose questions the answers mark are shown in the referral block.
        context.referralSigns = ReferralSigns::found(s.SurveyAnswers, signs);
        context.referralToday = actToday;
        // The window takes the session's current patient, so a safety profile saved for that
        // patient applies to the rows.
        context.patientId = s.CurrentPatientId;
        window = std::make_unique<frmSurveySays2>(context);
        window->show();
    }
    // Reads the name box of every row, primary rows first, in the same order that rows() builds.
    QStringList names() const {
        QStringList out;
        for (int i = 0; i < ResultRowCount; ++i)
            out << window->nameBox(i)->text();
        return out;
    }
    QPushButton* button(const QString& name) const { return window->findChild<QPushButton*>(name); }
    QString label(const char* name) const { return window->findChild<QLabel*>(QLatin1String(name))->text(); }

    std::unique_ptr<frmSurveySays2> window;
};

// Pads the primary list to 5 and the secondary list to 10 with empty strings. For example,
// rows({"A"}, {}) gives 15 entries, 14 of them empty. Longer lists are not cut.
QStringList rows(QStringList primary, QStringList secondary) {
    while (primary.size() < 5)
        primary << QString();
    while (secondary.size() < 10)
        secondary << QString();
    return primary + secondary;
}

} // namespace

class TestFrmSurveySays2 : public QObject {
    Q_OBJECT
private slots:
    void rowsForTheTally_data();
    void rowsForTheTally();
    void groupAndPreferenceLabels_data();
    void groupAndPreferenceLabels();
    void selectionIsHandedOnOnlyWhenEveryNoteIsConfirmed();
    void nothingSelected();
    void leavingAsksAndKeepsTheSchedule();
    void longNamesShowTheirStart();
    void changedRowIsRedAndSelected();
    void reusedSlotKeepsNothingOfTheOldProduct();
    void addThroughTheBrowser();
    void safetyMarksTheRowsAndStopsTheSelection();
    void referralBlock_data();
    void referralBlock();
};

void TestFrmSurveySays2::rowsForTheTally_data() {
    QTest::addColumn<int>("vegetarian");
    QTest::addColumn<int>("product");
    QTest::addColumn<QStringList>("shown");
    // q1..q3 and q5 (G1), q223 and q224 (GM for a male patient): Alpha 6, Beta 3, Gamma 3 as primary
    // links of G1, Delta 2 of GM; Epsilon a secondary link of G1.
    QTest::newRow("everything") << 0 << 0
                                << rows({"Alpha Complex", "Beta Enzyme", "Gamma Herb", "Delta Root"}, {"Epsilon Leaf"});
    // The vegetarian filter drops the two products not marked vegetarian, while the secondary
    // product is marked vegetarian and stays.
    QTest::newRow("vegetarian patient") << 1 << 0 << rows({"Alpha Complex", "Gamma Herb"}, {"Epsilon Leaf"});
    QTest::newRow("Corvane only") << 0 << 1 << rows({"Alpha Complex", "Beta Enzyme"}, {"Epsilon Leaf"});
    // Preference 2 keeps the other product line and drops the secondary product, so all ten
    // secondary rows are empty.
    QTest::newRow("Phytora only") << 0 << 2 << rows({"Gamma Herb", "Delta Root"}, {});
    QTest::newRow("vegetarian, Phytora") << 1 << 2 << rows({"Gamma Herb"}, {});
}

void TestFrmSurveySays2::rowsForTheTally() {
    QFETCH(int, vegetarian);
    QFETCH(int, product);
    QFETCH(QStringList, shown);
    TestEnv env;
    loadCatalogue(env);
    ResultsScreen screen(env, QStringLiteral("q1=3 q2=1 q3=2 q5=1 q223=1 q224=2"), vegetarian, product);
    QCOMPARE(screen.names(), shown);
    // Screenshots are taken only when the variable is set, and only for the unfiltered case; row 1
    // is selected first so the picture shows a selected row.
    if (qEnvironmentVariableIsSet("PELLORA_SCREENSHOTS") && vegetarian == 0 && product == 0) {
        QTest::mouseClick(screen.button(QStringLiteral("cmdselect1")), Qt::LeftButton);
        screen.window->grab().save(
            QDir(qEnvironmentVariable("PELLORA_SCREENSHOTS")).filePath(QStringLiteral("frmSurveySays2.png")));
    }
    // Select is enabled only on a row with a product, and Change reads Add on an empty row.
    for (int i = 0; i < ResultRowCount; ++i) {
        const bool empty = shown[i].isEmpty();
        QCOMPARE(screen.button(QStringLiteral("cmdselect%1").arg(i))->isEnabled(), !empty);
        QCOMPARE(screen.button(QStringLiteral("cmdChange%1").arg(i))->text(),
                 empty ? QStringLiteral("Add") : QStringLiteral("Change"));
    }
    // Opening the screen shows no message.
    QVERIFY(env.messages.entries.isEmpty());
}

void TestFrmSurveySays2::groupAndPreferenceLabels_data() {
    QTest::addColumn<QString>("answers");
    QTest::addColumn<int>("vegetarian");
    QTest::addColumn<int>("product");
    // Expected in the order the test reads them: top group, second group, preference, vegetarian.
    QTest::addColumn<QStringList>("labels"); // lblTGOne, lblTGTwo, lblPref, lblVeg
    QTest::newRow("two groups") << "q1=3 q2=3 q224=3" << 0 << 1
                                << QStringList{"Primary Group: Group 1 - Sympathetic Dominance",
                                               "Secondary Group: Male Only", "CV ONLY", "NO"};
    QTest::newRow("no second group") << "q1=3 q2=3" << 1 << 0
                                     << QStringList{"Primary Group: Group 1 - Sympathetic Dominance",
                                                    "Secondary Group: ", "CV/PHYTORA", "YES"};
    QTest::newRow("Phytora, odd preference")
        << "q1=3 q2=3" << 0 << 2
        << QStringList{"Primary Group: Group 1 - Sympathetic Dominance", "Secondary Group: ", "PHYTORA ONLY", "NO"};
}

void TestFrmSurveySays2::groupAndPreferenceLabels() {
    QFETCH(QString, answers);
    QFETCH(int, vegetarian);
    QFETCH(int, product);
    QFETCH(QStringList, labels);
    TestEnv env;
    loadCatalogue(env);
    ResultsScreen screen(env, answers, vegetarian, product);
    QCOMPARE((QStringList{screen.label("lblTGOne"), screen.label("lblTGTwo"), screen.label("lblPref"),
                          screen.label("lblVeg")}),
             labels);
}

void TestFrmSurveySays2::selectionIsHandedOnOnlyWhenEveryNoteIsConfirmed() {
    TestEnv env;
    loadCatalogue(env);
    // Alpha (no note) in row 0, Beta (note) in row 1, Epsilon (note) in row 5.
    ResultsScreen screen(env, QStringLiteral("q1=3 q2=1 q3=2 q5=1 q223=1 q224=2"), 0, 0);
    // A selected slot left from before must survive a cancelled note, which proves nothing is
    // written until every note is confirmed.
    ScheduleSlotArray before{};
    before[3].Vit = QStringLiteral("From an earlier survey");
    before[3].Selected = true;
    env.session->ScheduleSlots = before;
    // Rows 0, 1 and 5 are selected; rows 1 and 5 carry notes.
    for (int i : {0, 1, 5})
        QTest::mouseClick(screen.button(QStringLiteral("cmdselect%1").arg(i)), Qt::LeftButton);
    QSignalSpy complete(screen.window.get(), &frmSurveySays2::selectionComplete);

    // The second note is cancelled: nothing is handed on, the screen stays.
    QStringList notes;
    // Registered before OK is clicked, because the note is modal. The second note opens only after
    // the first closes, so its handler is registered from inside the first.
    whenModal<frmWarning>([&](frmWarning* w) {
        notes << w->findChild<QPlainTextEdit*>(QStringLiteral("txtwarning"))->toPlainText();
        w->cmdOK_Click();
        whenModal<frmWarning>([&](frmWarning* second) {
            notes << second->findChild<QPlainTextEdit*>(QStringLiteral("txtwarning"))->toPlainText();
            second->cmdCancel_Click();
        });
    });
    QTest::mouseClick(screen.button(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(notes, (QStringList{"Beta Enzyme - A clinical note.", "Epsilon Leaf - Not with blood thinners."}));
    QCOMPARE(complete.count(), 0);
    QVERIFY(screen.window->isVisible());
    // The cancel leaves ScheduleSlots exactly as it was before.
    QVERIFY(env.session->ScheduleSlots == before);

    // Both confirmed: the slots are filled from scratch with the chosen rows.
    whenModal<frmWarning>([&](frmWarning* w) {
        w->cmdOK_Click();
        whenModal<frmWarning>([&](frmWarning* second) { second->cmdOK_Click(); });
    });
    QTest::mouseClick(screen.button(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(complete.count(), 1);
    // The slots now follow the rows index by index: slot 3 holds the listed but unchosen product,
    // and the earlier product is gone.
    const ScheduleSlotArray& handed = env.session->ScheduleSlots;
    QStringList chosen;
    for (const ScheduleSlot& slot : handed)
        if (slot.Selected)
            chosen << slot.Vit;
    QCOMPARE(chosen, (QStringList{"Alpha Complex", "Beta Enzyme", "Epsilon Leaf"}));
    QCOMPARE(handed[3].Vit, QStringLiteral("Delta Root")); // listed, not chosen
    QVERIFY(!handed[3].Selected);
    // Slot 5 carries the tab sheet and per-day count that loadCatalogue gave the added product.
    QCOMPARE(handed[5].Tabsheet, QStringLiteral("Epsilon.pdf"));
    QCOMPARE(handed[5].Numperday, 1);
    // Leaving the screen ends the tally.
    QVERIFY(env.session->SurveyTmp.isEmpty());
}

void TestFrmSurveySays2::nothingSelected() {
    TestEnv env;
    loadCatalogue(env);
    ResultsScreen screen(env, QStringLiteral("q1=3 q2=1"), 0, 0);
    QSignalSpy complete(screen.window.get(), &frmSurveySays2::selectionComplete);
    QTest::mouseClick(screen.button(QStringLiteral("cmdOK")), Qt::LeftButton);
    // OK with no row selected is refused with a message, no signal and the screen still open.
    QCOMPARE(env.messages.texts(), QStringList{"You must select a supplement to continue."});
    QCOMPARE(complete.count(), 0);
    QVERIFY(screen.window->isVisible());
    // Select twice is no selection.
    QTest::mouseClick(screen.button(QStringLiteral("cmdselect0")), Qt::LeftButton);
    QTest::mouseClick(screen.button(QStringLiteral("cmdselect0")), Qt::LeftButton);
    QVERIFY(!screen.window->row(0).Selected);
    // Deselecting restores the row's plain white background.
    QCOMPARE(screen.window->nameBox(0)->palette().color(QPalette::Base), QColor(Qt::white));
}

void TestFrmSurveySays2::leavingAsksAndKeepsTheSchedule() {
    TestEnv env;
    loadCatalogue(env);
    ScheduleSlot kept;
    kept.Vit = QStringLiteral("Kept Product");
    // Put in the schedule before the screen opens, so the test can see that leaving the screen
    // leaves it in place.
    env.session->ScheduleSlots[0] = kept;
    ResultsScreen screen(env, QStringLiteral("q1=3 q2=1"), 0, 0);
    QSignalSpy complete(screen.window.get(), &frmSurveySays2::selectionComplete);
    QTest::mouseClick(screen.button(QStringLiteral("cmdselect0")), Qt::LeftButton);
    const QString question = QStringLiteral("Leave Survey Results without completing the selection? The supplements "
                                            "checked here are not kept; the survey's answers and any schedule stay as "
                                            "they are.");
    // No stays, with the selection; Escape and the window's close both ask.
    env.messages.answers << Messages::Answer::No << Messages::Answer::Yes;
    // Escape asks, and the queued No keeps both the screen and the row's selection.
    QTest::keyClick(screen.window.get(), Qt::Key_Escape);
    QVERIFY(screen.window->isVisible());
    QVERIFY(screen.window->row(0).Selected);
    // Closing the window asks the same question; the queued Yes lets it close, and QTRY_VERIFY
    // polls until it is hidden.
    screen.window->close();
    QTRY_VERIFY(!screen.window->isVisible());
    QCOMPARE(env.messages.texts(), (QStringList{question, question}));
    QCOMPARE(complete.count(), 0);
    // Leaving counts as a rejection and does not emit selectionComplete.
    QCOMPARE(screen.window->result(), int(QDialog::Rejected));
    // Nothing chosen here reached the schedule, and the tally ended with the screen.
    QCOMPARE(env.session->ScheduleSlots[0].Vit, QStringLiteral("Kept Product"));
    QVERIFY(env.session->SurveyTmp.isEmpty());
}

void TestFrmSurveySays2::longNamesShowTheirStart() {
    TestEnv env;
    loadCatalogue(env);
    ResultsScreen screen(env, QStringLiteral("q1=3 q2=1"), 0, 0);
    // The name box must be a NameBox for shownText to exist.
    NameBox* box = qobject_cast<NameBox*>(screen.window->nameBox(0));
    QVERIFY(box);
    const QString name = QStringLiteral("Vitamin E Mixed Tocopherols with Selenium and Marshmallow & Slippery Elm");
    box->setText(name);
    // Only the start of a name too long for the box is shown, ending in an ellipsis. The full name
    // stays in the text, tooltip and accessible name.
    QVERIFY(box->shownText().startsWith(QStringLiteral("Vitamin E")));
    QVERIFY(box->shownText().endsWith(QChar(0x2026)));
    QCOMPARE(box->text(), name);
    QCOMPARE(box->toolTip(), name);
    QCOMPARE(box->accessibleName(), name);
    // The cursor at 0 keeps the start of the name in view.
    QCOMPARE(box->cursorPosition(), 0);
}

void TestFrmSurveySays2::changedRowIsRedAndSelected() {
    TestEnv env;
    loadCatalogue(env);
    // Vegetarian with preference 2 leaves one product in the primary rows, so row 4 is empty and
    // reads Add.
    ResultsScreen screen(env, QStringLiteral("q1=3 q2=1"), 1, 2);
    // Loads the whole catalogue and finds the row by name, so the test does not depend on the row
    // order.
    const auto gamma = Catalogue::load(env.db);
    const CatalogueProduct* delta = nullptr;
    for (int i = 0; i < gamma->size(); ++i)
        if (gamma->at(i).Vit == QLatin1String("Delta Root"))
            delta = &gamma->at(i);
    QVERIFY(delta);
    QCOMPARE(screen.button(QStringLiteral("cmdChange4"))->text(), QStringLiteral("Add"));
    // Putting a product into row 4 colours it as changed, selects it, enables Select and relabels
    // Add to Change.
    screen.window->putSupplement(4, *delta);
    QCOMPARE(screen.window->nameBox(4)->text(), QStringLiteral("Delta Root"));
    QCOMPARE(screen.window->nameBox(4)->palette().color(QPalette::Text), QColor(0xc0, 0, 0));
    QCOMPARE(screen.window->nameBox(4)->palette().color(QPalette::Base), QColor(192, 255, 255));
    QVERIFY(screen.window->row(4).Selected);
    QVERIFY(screen.button(QStringLiteral("cmdselect4"))->isEnabled());
    QCOMPARE(screen.button(QStringLiteral("cmdChange4"))->text(), QStringLiteral("Change"));
}

// Checks CopyCatalogueRow on a reused slot: every field must come from the new row, with no values
// left over from the old one.
void TestFrmSurveySays2::reusedSlotKeepsNothingOfTheOldProduct() {
    CatalogueProduct old;
    old.Vit = QStringLiteral("Old Product");
    old.TabSheetName = QStringLiteral("Old.pdf");
    old.Alert = 1;
    old.AlertText = QStringLiteral("Old note");
    old.CRGInfo = QStringLiteral("Old information");
    old.VitsperDay = 2;
    old.NumberperDay = 3;
    CatalogueProduct next;
    next.Vit = QStringLiteral("New Product");
    next.VitsperDay = 1; // everything else missing in the catalogue
    ScheduleSlot slot;
    slot.Selected = true;
    CopyCatalogueRow(slot, old);
    // VitsperDay 2 goes to Numperday and NumberperDay 3 to Timesperday.
    QCOMPARE(slot.Numperday, 2);
    QCOMPARE(slot.Timesperday, 3);
    // The new row sets only Vit and VitsperDay, so the other copied fields must come out empty or
    // zero.
    CopyCatalogueRow(slot, next);
    QCOMPARE(slot.Vit, QStringLiteral("New Product"));
    QVERIFY(slot.Tabsheet.isEmpty());
    QVERIFY(slot.AlertText.isEmpty());
    QVERIFY(slot.CrgInfo.isEmpty());
    QCOMPARE(slot.Alert, 0); // a missing Alert is no note
    QCOMPARE(slot.Timesperday, 0);
    QVERIFY(slot.Selected); // the choice is the screen's, not the row's
}

// "Add" on an empty row, a search in the browser and OK without clicking a row.
void TestFrmSurveySays2::addThroughTheBrowser() {
    TestEnv env;
    loadCatalogue(env);
    // Vegetarian with no preference leaves two primary products, so row 3 is empty and reads Add.
    ResultsScreen screen(env, QStringLiteral("q1=3 q2=1"), 1, 0);
    QCOMPARE(screen.button(QStringLiteral("cmdChange3"))->text(), QStringLiteral("Add"));
    // Waits for the browser to fill, searches Eps until exactly one row remains, then presses OK
    // without clicking a row; the test expects that one row to be taken.
    whenModal<frmsupbrowse>([](frmsupbrowse* browser) {
        QTRY_VERIFY(browser->rowCount() > 0);
        QTest::keyClicks(browser->findChild<QLineEdit*>(QStringLiteral("txtSearch")), QStringLiteral("Eps"));
        QTest::mouseClick(browser->findChild<QPushButton*>(QStringLiteral("cmdSearch")), Qt::LeftButton);
        QTRY_COMPARE(browser->rowCount(), 1);
        QTest::mouseClick(browser->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QTest::mouseClick(screen.button(QStringLiteral("cmdChange3")), Qt::LeftButton);
    QCOMPARE(screen.window->nameBox(3)->text(), QStringLiteral("Epsilon Leaf"));
    QCOMPARE(screen.window->nameBox(3)->palette().color(QPalette::Text), QColor(0xc0, 0, 0));
    QVERIFY(screen.window->row(3).Selected);
    QCOMPARE(screen.window->row(3).Tabsheet, QStringLiteral("Epsilon.pdf"));
    // The session records which row the browser filled.
    QCOMPARE(env.session->ChangeSlotIndex, 3);
}

// A pregnant patient on a blood thinner: the herbal rows are to be avoided, the fish oil one needs
// caution; the row's "?" says why and names the source; Selection Complete asks first, No staying.
void TestFrmSurveySays2::safetyMarksTheRowsAndStopsTheSelection() {
    TestEnv env;
    loadCatalogue(env);
    // The fish oil in this product's information is what the caution row test relies on.
    env.db.exec(QStringLiteral("UPDATE Vitamins SET CRGInfo = 'Each tablet provides: fish oil 1,000 mg.' "
                               "WHERE Vit = 'Alpha Complex'"));
    PatientRecord ann;
    ann.ptname = QStringLiteral("Ann Carlson");
    // Becomes the current patient, so ResultsScreen passes this patient's id and the saved profile
    // applies.
    env.session->CurrentPatientId = Patients::AddPatient(env.db, ann);
    SafetyProfiles::Save(
        env.db, env.session->CurrentPatientId,
        {{{QStringLiteral("pregnant"), {}}, {QStringLiteral("anticoagulants"), {}}}, QDate(2026, 6, 1)});
    ResultsScreen screen(env, QStringLiteral("q1=3 q2=1 q3=2 q5=1 q223=1 q224=2"), 0, 0);
    QCOMPARE(screen.names(), rows({"Alpha Complex", "Beta Enzyme", "Gamma Herb", "Delta Root"}, {"Epsilon Leaf"}));
    QStringList marks;
    // Rows 0, 1, 2, 3 and 5 hold the five products; each help button's safety property gives
    // avoid, caution or empty.
    for (int i : {0, 1, 2, 3, 5})
        marks << screen.button(QStringLiteral("cmdHelp%1").arg(i))->property("safety").toString();
    QCOMPARE(marks, (QStringList{"caution", "", "avoid", "avoid", ""}));
    // The avoid row's help button carries the colour that marks avoid in its style sheet.
    QVERIFY(screen.button(QStringLiteral("cmdHelp2"))->styleSheet().contains(QStringLiteral("#c62828")));
    QVERIFY(screen.button(QStringLiteral("cmdHelp0"))->toolTip().startsWith(QStringLiteral("CAUTION - Alpha Complex")));
    if (qEnvironmentVariableIsSet("PELLORA_SCREENSHOTS"))
        screen.window->grab().save(
            QDir(qEnvironmentVariable("PELLORA_SCREENSHOTS")).filePath(QStringLiteral("frmSurveySays2-safety.png")));

    QString note;
    // The guide is modal; the handler copies its note and closes it, so the click below returns.
    whenModal<frmWhatAmI>([&](frmWhatAmI* guide) {
        note = guide->findChild<QPlainTextEdit*>(QStringLiteral("txtCN"))->toPlainText();
        guide->close();
    });
    QTest::mouseClick(screen.button(QStringLiteral("cmdHelp0")), Qt::LeftButton);
    QVERIFY2(note.startsWith(QStringLiteral("For this patient:\nCAUTION - Alpha Complex (Fish oil (omega-3)) with "
                                            "Anticoagulants/antiplatelets: ")),
             qPrintable(note));
    QVERIFY(note.contains(QStringLiteral("[Source: ODS, Omega-3 Fatty Acids fact sheet")));

    QSignalSpy complete(screen.window.get(), &frmSurveySays2::selectionComplete);
    // Selecting a caution row and an avoid row makes OK ask before handing the selection on.
    for (int i : {0, 2})
        QTest::mouseClick(screen.button(QStringLiteral("cmdselect%1").arg(i)), Qt::LeftButton);
    env.messages.answers << Messages::Answer::No;
    QTest::mouseClick(screen.button(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(env.messages.entries.size(), 1);
    QCOMPARE(env.messages.entries[0].kind, QStringLiteral("askNo"));
    const QString asked = env.messages.entries[0].text;
    // Avoid entries are listed before caution entries in the question.
    QVERIFY2(asked.indexOf(QStringLiteral("AVOID - Gamma Herb (Herbs) with Pregnant")) <
                 asked.indexOf(QStringLiteral("CAUTION - Alpha Complex")),
             qPrintable(asked));
    QCOMPARE(complete.count(), 0);
    QVERIFY(screen.window->isVisible());

    // The second OK asks again; Yes hands the selection on despite the warnings.
    env.messages.answers << Messages::Answer::Yes;
    QTest::mouseClick(screen.button(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(complete.count(), 1);
}

void TestFrmSurveySays2::referralBlock_data() {
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("block"); // empty: no block shown
    QTest::addColumn<QStringList>("actToday");
    // q61=1 does not count as answering that sign, so no block is shown.
    QTest::newRow("no warning sign answered") << "q1=3 q2=1 q61=1" << QString() << QStringList();
    QTest::newRow("two warning signs")
        << "q1=3 q2=1 q61=2 q76=3"
        << "Please see your physician about: chest tightness on exertion; pale or clay-coloured stools"
        << QStringList();
    QTest::newRow("a sign that cannot wait says so first")
        << "q1=3 q61=2"
        << "Act today: the patient's own words mention thoughts of self-harm. Speak with the patient now and "
           "arrange help from a physician or crisis service today; call emergency services if the patient is in "
           "danger.\nPlease see your physician about: chest tightness on exertion"
        << QStringList{"thoughts of self-harm"};
}

void TestFrmSurveySays2::referralBlock() {
    QFETCH(QString, answers);
    QFETCH(QString, block);
    QFETCH(QStringList, actToday);
    TestEnv env;
    loadCatalogue(env);
    // Each sign pairs a one-based question number with the wording shown in the block.
    const QList<WarningSign> signs{{61, QStringLiteral("chest tightness on exertion")},
                                   {76, QStringLiteral("pale or clay-coloured stools")}};
    ResultsScreen screen(env, answers, 0, 0, signs, actToday);
    auto* label = screen.window->findChild<QLabel*>(QStringLiteral("lblReferral"));
    QVERIFY(label);
    // The label is shown only when there is a block to show.
    QCOMPARE(label->isVisible(), !block.isEmpty());
    if (!block.isEmpty())
        QCOMPARE(label->text(), block);
    // The supplements are offered all the same: the clinician decides.
    QCOMPARE(screen.names().first(), QStringLiteral("Alpha Complex"));
    // A screenshot is saved only for the rows that show a block.
    if (qEnvironmentVariableIsSet("PELLORA_SCREENSHOTS") && !block.isEmpty())
        screen.window->grab().save(
            QDir(qEnvironmentVariable("PELLORA_SCREENSHOTS")).filePath(QStringLiteral("frmSurveySays2-referral.png")));
}

// Builds main for this test class; the moc include is needed because the Q_OBJECT class lives in
// this file.
QTEST_MAIN(TestFrmSurveySays2)
#include "tst_frmsurveysays2.moc"
