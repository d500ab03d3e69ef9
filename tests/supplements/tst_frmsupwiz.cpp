/*
 * Drives the supplement scheduling wizard through its buttons and checks several things: the order
 * of its steps, the cap on list entries, what Finish writes to SupSch, and the questions asked
 * before cancelling or saving over an upper limit or the patient's safety profile. Each test
 * builds its own TestEnv and a Wizard helper, which loads the small catalogue, adds one patient
 * and opens the window with a patient picker that sets the session's current patient. Message-box
 * answers are queued on env.messages before the click that asks, so each enqueue must come before
 * its click. env.messages records every text shown, so the tests can compare the texts and icons
 * that were asked.
 */
#include "data/DateText.h"
#include "patients/SafetyProfile.h"
#include "supplements/CatalogueRows.h"
#include "supplements/DoseCalc.h"
#include "supplements/DosePanel.h"
#include "supplements/frmSupWiz.h"
#include "support/PatientFixture.h"
#include "support/TestEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Tab sheet output that shows nothing, records each file list handed to print and returns an empty
// optional from print, so the wizard reaches no real viewer or printer.
class NoTabSheets : public TabSheetOutput {
public:
    void show(const QString&, QWidget*) override {}
    std::optional<QString> print(const QStringList& files, bool, QWidget*) override {
        printed << files;
        return std::nullopt;
    }
    QStringList printed;
};

// The wizard over the small catalogue and one patient, whom the patient step picks as the
// patient screens would: the session's current patient becomes that patient.
struct Wizard {
    // The catalogue and patient must exist before the window is built, because the picker lambda
    // reads patientId when cmdselectpt is clicked. The lambda captures this, so the Wizard must
    // outlive the window; window is the last member and so is destroyed first.
    explicit Wizard(TestEnv& e) : env(e) {
        env.loadSmallCatalogue();
        patientId = PatientFixture::addPatient(env, QStringLiteral("Ann Lee"));
        Session& s = *env.session;
        // The session fills three of the context's roles; tabs is a member, so it is still alive
        // when the window is destroyed.
        window = std::make_unique<frmSupWiz>(frmSupWiz::Context{
            s, env.db, s, s, tabs, 0, [this, &s](bool, QWidget*) -> std::optional<frmSupWiz::ChosenPatient> {
                s.CurrentPatientId = patientId;
                s.CurrentPatientName = QStringLiteral("Ann Lee");
                // Set to 1 so the tests can see that Finish and a confirmed Cancel put it back to
                // 0.
                s.CurrentPatientVegetarian = 1;
                return frmSupWiz::ChosenPatient{patientId, QStringLiteral("Ann Lee")};
            }});
        window->show();
    }

    // findChild returns nullptr for a name the form lacks, so enabled and click would dereference
    // null; names must match the form's object names.
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(QLatin1String(name)); }
    bool enabled(const char* name) { return button(name)->isEnabled(); }
    // QVERIFY2 returns from click only, so a disabled button fails the test but the calling test
    // keeps running. The click on a button that should not be clicked is then skipped.
    void click(const char* name) {
        QVERIFY2(enabled(name), name);
        QTest::mouseClick(button(name), Qt::LeftButton);
    }
    QString title() { return window->findChild<QLabel*>(QStringLiteral("ISAniLabel1"))->text(); }
    // Clicking cmdselectpt asks whether this is a new patient; the queued No leads to the picker,
    // and Next then moves to step 2.
    void choosePatient() {
        env.messages.answers.enqueue(Messages::Answer::No);
        click("cmdselectpt");
        click("cmdNext");
    }
    // On step 2: takes catalogue row vitId and adds it, ending on step 3.
    void add(int vitId) {
        // takeSupplement sets the product on step 2 without the browser. ReadCatalogueRow's result
        // is dereferenced, so vitId must name an existing catalogue row.
        window->takeSupplement(*ReadCatalogueRow(env.db, vitId));
        click("cmdNext");
        click("cmdAddSup");
    }
    // Counts every SupSch row, whatever the patient, so it equals what Finish stored only while
    // nothing else writes to SupSch.
    int stored() { return env.db.scalar(QStringLiteral("SELECT count(*) FROM SupSch")).toInt(); }

    TestEnv& env;
    NoTabSheets tabs;
    int patientId = 0;
    std::unique_ptr<frmSupWiz> window;
};

} // namespace

class TestFrmSupWiz : public QObject {
    Q_OBJECT
private slots:
    void stepsFollowWhatIsChosen();
    void tenEntriesAtMostAndFinishStoresThem();
    void storedRowsHaveNoSurveyNorTabSheet();
    void addIsRefusedWithoutSizeOrOverTheLimit();
    void failedFinishStoresNothingAndKeepsTheList();
    void cancelStoresNothing();
    void printTabSheetFollowsTheProduct();
    void finishOverAnUpperLimitAsksFirst();
    void finishAgainstTheSafetyProfileAsksFirst();
};

// Walks steps 1 to 4 and back to 2, checking at each point which of Next, Finish, Back,
// select-patient and Add are enabled.
void TestFrmSupWiz::stepsFollowWhatIsChosen() {
    TestEnv env;
    Wizard w(env);
    // Before a patient is chosen, the title shows the fixed heading; afterwards it names the
    // patient.
    QCOMPARE(w.title(), QStringLiteral("Plannova"));
    QCOMPARE(w.window->step(), 1);
    QVERIFY(!w.enabled("cmdNext"));
    QVERIFY(!w.enabled("cmdFinish"));
    QVERIFY(w.enabled("cmdselectpt"));

    env.messages.answers.enqueue(Messages::Answer::No);
    w.click("cmdselectpt");
    // Exactly one question is asked, and the queued No answers it.
    QCOMPARE(env.messages.texts(), QStringList{"Is this a new patient?"});
    QCOMPARE(w.title(), QStringLiteral("Scheduling for Ann Lee."));
    QVERIFY(w.enabled("cmdNext"));
    QVERIFY(!w.enabled("cmdselectpt"));
    QVERIFY(!w.enabled("cmdFinish"));

    w.click("cmdNext");
    QCOMPARE(w.window->step(), 2);
    QVERIFY(!w.enabled("cmdNext"));
    w.window->takeSupplement(*ReadCatalogueRow(env.db, 1));
    QVERIFY(w.enabled("cmdNext"));
    QVERIFY(!w.enabled("cmdFinish"));
    w.click("cmdNext");
    QCOMPARE(w.window->step(), 3);
    // On step 3 the Add button's caption names the product taken on step 2.
    QCOMPARE(w.button("cmdAddSup")->text(), QStringLiteral("Add Alpha Complex to list."));
    QVERIFY(!w.enabled("cmdNext"));
    QVERIFY(!w.enabled("cmdFinish"));
    // Adding the one entry disables Add, so the same selection cannot be listed twice from this
    // step.
    w.click("cmdAddSup");
    QCOMPARE(w.window->entries().size(), 1);
    QVERIFY(w.enabled("cmdFinish"));
    QVERIFY(w.enabled("cmdNext"));
    QVERIFY(!w.enabled("cmdAddSup"));
    // Back would lead to the emptied step 2 only.
    QVERIFY(!w.enabled("cmdBack"));
    w.click("cmdNext");
    QCOMPARE(w.window->step(), 4);
    QVERIFY(!w.enabled("cmdNext"));
    // Add New returns to step 2 with no product taken, so Next is disabled until one is chosen.
    w.click("cmdAddNew");
    QCOMPARE(w.window->step(), 2);
    QVERIFY(!w.enabled("cmdNext"));
    // The emptied step is never added a second time.
    w.window->cmdAddSup_Click();
    QCOMPARE(w.window->entries().size(), 1);
}

// Fills the list up to MaxEntries, alternating catalogue rows 1 and 3. Every round after the first
// goes Next to step 4, then Add New back to step 2, before adding.
void TestFrmSupWiz::tenEntriesAtMostAndFinishStoresThem() {
    TestEnv env;
    Wizard w(env);
    w.choosePatient();
    for (int i = 0; i < frmSupWiz::MaxEntries; ++i) {
        if (i > 0) {
            w.click("cmdNext");
            w.click("cmdAddNew");
        }
        w.add(i % 2 == 0 ? 1 : 3);
    }
    // 10 is the expected value of MaxEntries; at the cap, Add New, Next and Add are all disabled
    // on step 3.
    QCOMPARE(w.window->entries().size(), 10);
    QCOMPARE(w.window->step(), 3);
    QVERIFY(!w.enabled("cmdAddNew"));
    QVERIFY(!w.enabled("cmdNext"));
    QVERIFY(!w.enabled("cmdAddSup"));
    // The slot called directly at the cap leaves both the step and the count unchanged.
    w.window->cmdAddNew_Click();
    QCOMPARE(w.window->step(), 3);
    QCOMPARE(w.window->entries().size(), 10);

    bool rowsSeen = false;
    // Runs when the wizard asks for the report. Index 0 is the first entry (row 1); index 9 is the
    // tenth, from i = 9, which is odd, so row 3. Index 10 must stay empty.
    connect(w.window.get(), &frmSupWiz::printReportRequested, this, [&] {
        const WizardReportRow& first = env.session->WizardReportRows[0];
        const WizardReportRow& last = env.session->WizardReportRows[9];
        rowsSeen = first.SelSup == "Alpha Complex" && first.PtSupInfo == "Alpha Complex description" &&
                   first.SupInst == "Take 1 supplement(s) 3 times per day." && first.times[1] == "1" &&
                   last.SelSup == "Gamma Herb" && env.session->WizardReportRows[10].SelSup.isEmpty();
        // A failing QVERIFY here returns only from the lambda; the window must already be hidden
        // when the report is requested.
        QVERIFY(!w.window->isVisible());
    });
    env.messages.clear();
    // The Yes answers the print-the-report question, which is what emits printReportRequested.
    env.messages.answers.enqueue(Messages::Answer::Yes);
    w.click("cmdFinish");
    QCOMPARE(w.stored(), 10);
    QCOMPARE(env.messages.texts(),
             (QStringList{"Information  for Ann Lee stored for Reminder.", "Would you like to print the report now"}));
    QCOMPARE(env.messages.entries[0].icon, MsgIcon::Information);
    QVERIFY(rowsSeen);
    // Once the report has been requested, the session's report rows are cleared again.
    QVERIFY(env.session->WizardReportRows[0].SelSup.isEmpty());
    QCOMPARE(env.session->CurrentPatientVegetarian, 0);
    QCOMPARE(w.window->result(), int(QDialog::Accepted));
}

// Checks one stored row field by field. Row 1 has 90 pills taken 1 at a time 3 times a day, so it
// lasts 90 / 3 = 30 days and expdate is today plus 30.
void TestFrmSupWiz::storedRowsHaveNoSurveyNorTabSheet() {
    TestEnv env;
    Wizard w(env);
    w.choosePatient();
    w.add(1); // 90 pills, 1 three times a day
    // No declines the report, so only the store is exercised.
    env.messages.answers.enqueue(Messages::Answer::No);
    w.click("cmdFinish");
    const QSqlRecord r = env.db.requireRow(QStringLiteral("SELECT * FROM SupSch"));
    QCOMPARE(r.value("PatID").toInt(), w.patientId);
    // A schedule made in the wizard has no survey, so SurID stays null.
    QVERIFY(r.value("SurID").isNull());
    QVERIFY(r.value("Tabsheet").toString().isEmpty());
    QCOMPARE(r.value("Supplement").toString(), QStringLiteral("Alpha Complex"));
    QCOMPARE(r.value("VitInfo").toString(), QStringLiteral("Alpha Complex description"));
    QCOMPARE(r.value("BotCount").toInt(), 90);
    QCOMPARE(r.value("Numperday").toInt(), 1);
    QCOMPARE(r.value("Timesperday").toInt(), 3);
    QCOMPARE(r.value("Instructions").toString(), QStringLiteral("Take 1 supplement(s) 3 times per day."));
    QCOMPARE(DateText::fromDb(r.value("expdate").toString()), QDateTime(env.clock.today().addDays(30), QTime(0, 0)));
    QStringList times;
    for (const char* column : {"UA", "BF", "TenAM", "Lunch", "ThreePM", "Supper", "SevenPM", "BS"})
        times << r.value(QLatin1String(column)).toString();
    // Three times a day sets the breakfast, lunch and supper columns to 1 and the rest to 0.
    QCOMPARE(times, (QStringList{"0", "1", "0", "1", "0", "1", "0", "0"}));
}

void TestFrmSupWiz::addIsRefusedWithoutSizeOrOverTheLimit() {
    TestEnv env;
    Wizard w(env);
    w.choosePatient();
    // A default size the product no longer offers is gone once the list is opened again.
    env.db.exec(QStringLiteral("UPDATE Vitamins SET DefBotQuan = '120' WHERE VitID = 1"));
    w.window->takeSupplement(*ReadCatalogueRow(env.db, 1));
    auto* sizes = w.window->findChild<BottleSizeBox*>(QStringLiteral("cboBotcount"));
    // Opening and closing the popup reloads the sizes from the catalogue. The stored default of
    // 120 is no longer offered, so nothing is selected.
    sizes->showPopup();
    sizes->hidePopup();
    QCOMPARE(sizes->currentIndex(), -1);
    w.click("cmdNext");
    env.messages.clear();
    w.click("cmdAddSup");
    // Add refuses without a bottle size, adds nothing and keeps Finish disabled.
    QCOMPARE(env.messages.texts(), QStringList{"You must select a bottle quantity."});
    QVERIFY(w.window->entries().isEmpty());
    QVERIFY(!w.enabled("cmdFinish"));

    // The totals rule of the dosage screen: 1 pill 3 times allows 3.
    w.click("cmdBack");
    // Choosing 90 clears the size error, so the next refusal can only come from the totals rule.
    sizes->setCurrentIndex(sizes->findText(QStringLiteral("90")));
    // Entering 2 in time box 7 pushes the planned count past the 3 the dose allows, so Add shows
    // TotalsMessage(3).
    w.window->dosePanel()->timeBox(7)->setText(QStringLiteral("2"));
    w.click("cmdNext");
    env.messages.clear();
    w.click("cmdAddSup");
    QCOMPARE(env.messages.texts(), QStringList{DoseCalc::TotalsMessage(3)});
    QVERIFY(w.window->entries().isEmpty());
}

void TestFrmSupWiz::failedFinishStoresNothingAndKeepsTheList() {
    TestEnv env;
    Wizard w(env);
    w.choosePatient();
    w.add(1);
    w.click("cmdNext");
    w.click("cmdAddNew");
    w.add(3);
    // The patient is deleted at another workstation before Finish.
    env.db.exec(QStringLiteral("DELETE FROM ptdata WHERE ptsysid = ?"), {w.patientId});
    env.messages.clear();
    // No answer is queued because Finish fails before asking anything.
    w.click("cmdFinish");
    QCOMPARE(w.stored(), 0);
    QCOMPARE(env.messages.texts(),
             QStringList{"This patient's record no longer exists; the supplements were not saved."});
    QCOMPARE(env.messages.entries.first().icon, MsgIcon::Exclamation);
    // The failed store keeps both entries and the open window, so the user can retry.
    QCOMPARE(w.window->entries().size(), 2);
    QVERIFY(w.window->isVisible());
    // The failure does not end the program.
    QVERIFY(env.exitCodes.isEmpty());
}

// Cancel asks each time; No keeps the window open, and Yes closes it without storing anything.
void TestFrmSupWiz::cancelStoresNothing() {
    TestEnv env;
    Wizard w(env);
    w.choosePatient();
    w.add(1);
    env.messages.clear();
    env.messages.answers.enqueue(Messages::Answer::No);
    w.click("cmdCancel");
    QVERIFY(w.window->isVisible());
    env.messages.answers.enqueue(Messages::Answer::Yes);
    w.click("cmdCancel");
    QCOMPARE(env.messages.texts(),
             (QStringList{"Are you sure you want to Cancel?", "Are you sure you want to Cancel?"}));
    QVERIFY(!w.window->isVisible());
    QCOMPARE(w.stored(), 0);
    // The confirmed cancel resets the vegetarian flag that the picker set, and leaves the dose
    // panel unarmed.
    QCOMPARE(env.session->CurrentPatientVegetarian, 0);
    QVERIFY(!w.window->dosePanel()->armed());
}

// cmdPrintTabSheet follows the current product's TabSheetName: row 3 with NULL disables it, and
// taking row 1 afterwards enables it again.
void TestFrmSupWiz::printTabSheetFollowsTheProduct() {
    TestEnv env;
    Wizard w(env);
    w.choosePatient();
    env.db.exec(QStringLiteral("UPDATE Vitamins SET TabSheetName = NULL WHERE VitID = 3"));
    w.window->takeSupplement(*ReadCatalogueRow(env.db, 3));
    QVERIFY(!w.enabled("cmdPrintTabSheet"));
    w.window->takeSupplement(*ReadCatalogueRow(env.db, 1));
    QVERIFY(w.enabled("cmdPrintTabSheet"));
}

// Row 1 is given 20 mg of zinc per pill against a 40 mg daily limit; 1 pill 3 times a day gives 60
// mg. That exceeds 40 mg and is also at least the 25 mg behind the copper note.
void TestFrmSupWiz::finishOverAnUpperLimitAsksFirst() {
    TestEnv env;
    Wizard w(env);
    env.db.exec(QStringLiteral("INSERT INTO VitNutrient (VitID, Nutrient, Amount) VALUES (1, 'zinc_mg', 20)"));
    env.db.exec(QStringLiteral("INSERT INTO NutrientLimit VALUES ('zinc_mg', 'Zinc', 'mg', 40)"));
    w.choosePatient();
    w.add(1); // 1 three times a day: 60 mg
    env.messages.clear();
    // No goes back without storing, and the entry stays in the list.
    env.messages.answers.enqueue(Messages::Answer::No);
    w.click("cmdFinish");
    QCOMPARE(
        env.messages.texts(),
        QStringList{"Together with the patient's other current supplements, this schedule goes above the adult "
                    "upper limit for a day:\n\nZinc: 60 mg a day (upper limit 40 mg)\n    Alpha Complex: 60 mg"
                    "\n    Leaving out Alpha Complex alone brings it within the limit.\n\nZinc: 60 mg a day and no "
                    "copper in the schedule. Taken for months, zinc from 25 mg a day can lower copper; consider a "
                    "product that carries copper.\n\nSave anyway? No goes back to change the schedule."});
    QCOMPARE(w.stored(), 0);
    QVERIFY(w.window->isVisible());
    QCOMPARE(w.window->entries().size(), 1);

    // A second Finish asks again; Yes stores, and the following No declines the report.
    env.messages.answers.enqueue(Messages::Answer::Yes); // save anyway
    env.messages.answers.enqueue(Messages::Answer::No);  // no report now
    w.click("cmdFinish");
    QCOMPARE(w.stored(), 1);
    QVERIFY(!w.window->isVisible());
}

// Gamma Herb is of the herbal line: for a pregnant patient Finish asks, No storing nothing.
void TestFrmSupWiz::finishAgainstTheSafetyProfileAsksFirst() {
    TestEnv env;
    Wizard w(env);
    // The profile is saved before the patient is chosen, so it is in place when Finish checks the
    // schedule.
    SafetyProfiles::Save(env.db, w.patientId, {{{QStringLiteral("pregnant"), {}}}, QDate(2026, 6, 1)});
    // Looks up the product's id by name instead of assuming its row number.
    const int gamma = env.db.scalar(QStringLiteral("SELECT VitID FROM Vitamins WHERE Vit = 'Gamma Herb'")).toInt();
    w.choosePatient();
    w.add(gamma);
    env.messages.clear();
    env.messages.answers.enqueue(Messages::Answer::No);
    w.click("cmdFinish");
    // Only the safety question is asked, with No as its default kind.
    QCOMPARE(env.messages.entries.size(), 1);
    QCOMPARE(env.messages.entries[0].kind, QStringLiteral("askNo"));
    QVERIFY2(env.messages.entries[0].text.contains(QStringLiteral("AVOID - Gamma Herb (Herbs) with Pregnant: ")),
             qPrintable(env.messages.entries[0].text));
    QCOMPARE(w.stored(), 0);
    QVERIFY(w.window->isVisible());

    env.messages.answers.enqueue(Messages::Answer::Yes); // save anyway
    env.messages.answers.enqueue(Messages::Answer::No);  // no report now
    w.click("cmdFinish");
    QCOMPARE(w.stored(), 1);
}

// Builds main for this test class; the moc include is needed because the Q_OBJECT class lives in
// this file.
QTEST_MAIN(TestFrmSupWiz)
#include "tst_frmsupwiz.moc"
