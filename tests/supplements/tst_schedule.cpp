/*
 * Exercises the supplement scheduling screens against a TestEnv whose clock is fixed at kNow.
 * Covered are the per-product dosage dialog frmDoseSch with its DosePanel, the bottle wizard, the
 * frmSupScheduler2 grid that stores rows through ScheduleStore, the schedule browser, and the
 * tab-sheet viewer, picker and printer. Each test builds ScheduleSlot values with product() and
 * opens a screen on the session. It then drives widgets or click handlers directly and checks the
 * slot, the stored SupSch rows and the texts the env's message recorder caught. Modal dialogs are
 * driven by a callback given to whenModal before the call that opens them, and tab-sheet output
 * goes to RecordingTabSheets.
 */
#include "controls/frmFileListing.h"
#include "data/DateText.h"
#include "supplements/DoseCalc.h"
#include "supplements/DosePanel.h"
#include "supplements/ScheduleStore.h"
#include "supplements/TabSheets.h"
#include "supplements/frmBotWizard.h"
#include "supplements/frmDoseSch.h"
#include "supplements/frmSchBrowse.h"
#include "supplements/frmSupScheduler2.h"
#include "supplements/frmTabPrint.h"
#include "support/PatientFixture.h"
#include "support/TestEnv.h"
#include "survey/SurveyStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace PatientFixture;

namespace {

// Stands in for the real tab-sheet output: it keeps only the file names it was asked to show or
// print, plus each print call's ask flag, so tests can check order and count without a viewer or
// printer.
class RecordingTabSheets : public TabSheetOutput {
public:
    void show(const QString& path, QWidget*) override { shown << QFileInfo(path).fileName(); }
    // Each call appends one list of file names and one ask flag, so printed.size() counts print
    // calls, not files. It returns std::nullopt; in PdfTabSheetOutput::printTo the optional
    // carries a problem text, so callers here get none.
    std::optional<QString> print(const QStringList& paths, bool ask, QWidget*) override {
        QStringList names;
        for (const QString& p : paths)
            names << QFileInfo(p).fileName();
        printed << names;
        asked << ask;
        return std::nullopt;
    }
    QStringList shown;
    QList<QStringList> printed;
    QList<bool> asked;
};

// Builds a selected slot for product name with pills per dose and doses per day. sizes is the
// pipe-wrapped list of bottle sizes offered and size the chosen one. All eight time-of-day fields
// start at "0". Instructions are generated only when the argument is a null QString: passing {}
// gets "Take 1 supplement(s) 3 times per day.", while a non-null empty string would stay empty.
ScheduleSlot product(const QString& name, int pills, int doses, const QString& sizes = QStringLiteral("|90|360|"),
                     int size = 90, const QString& instructions = {}, const QString& tab = {}) {
    ScheduleSlot slot;
    slot.Selected = true;
    slot.Vit = name;
    slot.VitDesc = name + QStringLiteral(" description");
    slot.Numperday = pills;
    slot.Timesperday = doses;
    slot.supbotquans = sizes;
    slot.BotCount = size;
    slot.Instructions = instructions.isNull()
                            ? QStringLiteral("Take %1 supplement(s) %2 times per day.").arg(pills).arg(doses)
                            : instructions;
    slot.Tabsheet = tab;
    slot.UA = slot.BF = slot.TenAM = slot.Lunch = slot.ThreePM = slot.Supper = slot.SevenPM = slot.BS =
        QStringLiteral("0");
    return slot;
}

// Looks a spin box up by object name. It returns null if the screen has no such child, so a
// renamed widget crashes the caller rather than failing a compare.
QSpinBox* spin(QWidget* w, const char* name) {
    return w->findChild<QSpinBox*>(QLatin1String(name));
}

// Fixed "now" for every test, set in init. Refill dates below are counted from this day, 13
// December 2026; for example 15 days lands on 28 December.
const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 15));

// Points the session's ProgramFolder at the env folder and creates Tabsheets/<name> for each name.
// Each file holds only a PDF header line, so it is found by name but is not a readable PDF. A
// failing QVERIFY here returns from this helper only, not from the calling test.
void touchTabSheets(TestEnv& env, const QStringList& names) {
    env.session->ProgramFolder = env.folder();
    QDir(env.folder()).mkpath(QStringLiteral("Tabsheets"));
    for (const QString& name : names) {
        QFile f(QDir(env.folder()).filePath(QStringLiteral("Tabsheets/") + name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
}

} // namespace

// Qt Test runs init before every private slot, and runs each *_data slot to feed rows to the slot
// of the same name without the suffix.
class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    void init();
    void doseScreenOpensAndStores();
    void overTheLimitIsRefusedAndKept();
    void clearedTimeBecomesZero();
    void bottleClicksKeepTheSendingPhrase();
    void cancelLeavesTheSlot();
    void okWithoutABottleSizeIsRefused();
    void okNeverStoresADateShownFromBefore();
    void unreadableSizesAreNamedNotFatal();
    void bottleWizardOptions_data();
    void bottleWizardOptions();
    void bottleWizardChoiceComesBack();
    void bottleWizardChoiceRewritesTheInstructions_data();
    void bottleWizardChoiceRewritesTheInstructions();
    void timesShortOfTheDosageAskBeforeOk_data();
    void timesShortOfTheDosageAskBeforeOk();
    void schedulerStoresEveryChosenRow();
    void schedulerCancelAsksUntilStored();
    void viewingAStoredSchedule();
    void viewingASurveyWithoutSchedule();
    void printTabSheetsInRowOrder();
    void failedSaveStoresNothing();
    void gonePatientStoresNothing();
    void browserRangeEdges();
    void browserNeedsAPatient();
    void browserDatesCanBeTyped();
    void tabSheetNamesStayInTheirFolder_data();
    void tabSheetNamesStayInTheirFolder();
    void tabSheetViewer();
    void filePicker();
    void tabSheetsPrintPageByPage();

private:
    // Rebuilt in init, so no database rows, message entries or answers carry from one test to the
    // next.
    std::unique_ptr<TestEnv> m_env;
    // Held by value and reset in init; screens get a reference to it, so it must outlive every
    // screen built in a test.
    RecordingTabSheets m_out;
};

void TestSchedule::init() {
    m_env = std::make_unique<TestEnv>();
    m_env->clock.setFixed(kNow);
    // Assigning a fresh recorder clears shown, printed and asked without replacing the object the
    // screens refer to.
    m_out = RecordingTabSheets();
}

// Alpha at 2 per dose, 3 doses a day, with 2 each at breakfast, lunch and supper: 6 a day, the
// exact limit.
void TestSchedule::doseScreenOpensAndStores() {
    ScheduleSlot slot = product(QStringLiteral("Alpha"), 2, 3);
    slot.BF = QStringLiteral("2");
    slot.Lunch = QStringLiteral("2");
    slot.Supper = QStringLiteral("2");
    frmDoseSch screen(*m_env->session, slot);
    DosePanel* panel = screen.panel();
    QVERIFY(m_env->messages.entries.isEmpty());
    // Offered sizes come from "|90|360|" with 360 listed first, and the slot's own 90 is added
    // again. That gives three entries, and a repeated size is not merged.
    auto* sizes = screen.findChild<QComboBox*>(QStringLiteral("cboBotcount"));
    QCOMPARE(sizes->count(), 3); // 360, 90 and the slot's own size appended, chosen
    QCOMPARE(sizes->itemText(0), QStringLiteral("360"));
    QCOMPARE(sizes->currentText(), QStringLiteral("90"));
    // One bottle of 90 at 2 x 3 = 6 a day lasts 15 days: 13 + 15 = 28 December, at midnight.
    QCOMPARE(panel->refillDate(), QDateTime(QDate(2026, 12, 28), QTime(0, 0))); // 90 / 6 = 15 days

    // 1 bottle of 90 at 2 x 2: 22.5 days, kept as noon.
    spin(&screen, "txttimesperday")->setValue(2);
    // Changing times per day rewrites the generated instruction text to match.
    QCOMPARE(panel->instructions(), QStringLiteral("Take 2 supplement(s) 2 times per day."));
    // Box 5 is supper, from the box order Upon Arising, breakfast, ten o'clock, lunch, three
    // o'clock, supper, seven o'clock, before sleep. Zeroing it leaves breakfast 2 + lunch 2 = 4,
    // the new limit of 2 x 2.
    panel->timeBox(5)->setText(QStringLiteral("0")); // the limit is now 4
    screen.cmdSave_Click();
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(slot.Timesperday, 2);
    QCOMPARE(slot.Numperday, 2);
    QCOMPARE(slot.BotCount, 90);
    // 90 / 4 = 22.5 days from midnight on 13 December: 22 days reach 4 January and the half day
    // adds twelve hours, so the fractional day is stored, not rounded.
    QCOMPARE(DateText::toDb(slot.expdate), QStringLiteral("2027-01-04 12:00:00"));
    // Saving copies the boxes back into the slot: supper, zeroed above, is stored as "0".
    QCOMPARE(QStringList({slot.UA, slot.BF, slot.Lunch, slot.Supper}), QStringList({"0", "2", "2", "0"}));
    QCOMPARE(slot.Instructions, QStringLiteral("Take 2 supplement(s) 2 times per day."));
}

// Alpha at 2 x 3 allows at most 6 across all eight time boxes; typing 7 into one box goes past it.
void TestSchedule::overTheLimitIsRefusedAndKept() {
    ScheduleSlot slot = product(QStringLiteral("Alpha"), 2, 3);
    frmDoseSch screen(*m_env->session, slot);
    screen.show();
    QLineEdit* breakfast = screen.panel()->timeBox(1);
    breakfast->setFocus();
    breakfast->selectAll();
    // The total is checked as the text changes, so the message comes while typing, not only on
    // save.
    QTest::keyClicks(breakfast, QStringLiteral("7"));
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("The total in all scheduling fields can not be more than 6."));
    // The refused value is kept and left selected, so the next keystroke replaces it.
    QCOMPARE(breakfast->text(), QStringLiteral("7"));
    QCOMPARE(breakfast->selectedText(), QStringLiteral("7"));
    // Letters are not taken at all.
    QTest::keyClicks(breakfast, QStringLiteral("x"));
    QCOMPARE(breakfast->text(), QStringLiteral("7"));

    // Cleared so that the next compare sees only the message raised by saving.
    m_env->messages.clear();
    const ScheduleSlot before = slot;
    screen.cmdSave_Click();
    QCOMPARE(m_env->messages.texts(), QStringList{"The total in all scheduling fields can not be more than 6."});
    QVERIFY(screen.isVisible());
    QCOMPARE(slot, before);
    // After the refusal, focus goes to the first time box, Upon Arising, and not to the box that
    // went over the limit.
    QCOMPARE(screen.focusWidget(), screen.panel()->timeBox(0));
}

// Emptying a time box puts "0" back in it, with no message.
void TestSchedule::clearedTimeBecomesZero() {
    ScheduleSlot slot = product(QStringLiteral("Alpha"), 1, 3);
    frmDoseSch screen(*m_env->session, slot);
    QLineEdit* lunch = screen.panel()->timeBox(3);
    lunch->setText(QStringLiteral("2"));
    lunch->clear();
    QCOMPARE(lunch->text(), QStringLiteral("0"));
    QVERIFY(m_env->messages.entries.isEmpty());
}

// The instructions are custom ("With food."), so only the bottle phrase is added to them and taken
// away again.
void TestSchedule::bottleClicksKeepTheSendingPhrase() {
    ScheduleSlot slot =
        product(QStringLiteral("Alpha"), 1, 3, QStringLiteral("|90|"), 90, QStringLiteral("With food."));
    frmDoseSch screen(*m_env->session, slot);
    QSpinBox* bottles = spin(&screen, "txtNumofBots");
    QStringList seen;
    // Up to 2, up to 3, down to 2, down to 1: the phrase tracks the count and is dropped at one
    // bottle.
    for (int step : {1, 1, -1, -1}) {
        bottles->stepBy(step);
        seen << screen.panel()->instructions();
    }
    QCOMPARE(seen, QStringList({"With food. sending 2 bottles", "With food. sending 3 bottles",
                                "With food. sending 2 bottles", "With food."}));
    bottles->stepBy(1);
    // 3 bottles x 90 = 270 pills at 1 x 3 = 3 a day is 90 days: 13 December + 90 = 13 March 2027.
    bottles->stepBy(1); // 3 bottles of 90 at 1 x 3: 90 days
    QCOMPARE(screen.panel()->refillDate(), QDateTime(QDate(2027, 3, 13), QTime(0, 0)));
}

// Changes pills per dose, the bottle count and a time box, then cancels; none of it may reach the
// slot.
void TestSchedule::cancelLeavesTheSlot() {
    ScheduleSlot slot = product(QStringLiteral("Alpha"), 2, 3);
    const ScheduleSlot before = slot;
    frmDoseSch screen(*m_env->session, slot);
    spin(&screen, "txtsupnum")->setValue(1);
    spin(&screen, "txtNumofBots")->stepBy(1);
    screen.panel()->timeBox(2)->setText(QStringLiteral("1"));
    // reject() is the dialog's cancel path; the slot passed by reference must still equal the copy
    // taken before the screen opened.
    screen.reject();
    QCOMPARE(slot, before);
    QVERIFY(!screen.panel()->armed());
}

void TestSchedule::okWithoutABottleSizeIsRefused() {
    ScheduleSlot slot = product(QStringLiteral("Alpha"), 1, 1);
    frmDoseSch screen(*m_env->session, slot);
    // Index -1 leaves the size box with no current item, as if nothing were chosen.
    screen.findChild<QComboBox*>(QStringLiteral("cboBotcount"))->setCurrentIndex(-1);
    const ScheduleSlot before = slot;
    screen.cmdSave_Click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("You must select a bottle quantity."));
    QCOMPARE(slot, before);
}

// 100 bottles of 32767 at 1 a day run past the year 9999: the box keeps the date it showed
// for one bottle, and OK must not store that.
void TestSchedule::okNeverStoresADateShownFromBefore() {
    // 32767 pills at 1 a day is about 89 years a bottle; 100 bottles is 3,276,700 days, past the
    // year 9999.
    ScheduleSlot slot = product(QStringLiteral("Alpha"), 1, 1, QStringLiteral("|32767|"), 32767);
    slot.UA = QStringLiteral("1");
    frmDoseSch screen(*m_env->session, slot);
    // Taken with one bottle, while the date can still be worked out.
    const std::optional<QDateTime> oneBottle = screen.panel()->refillDate();
    QVERIFY(oneBottle && oneBottle->isValid());
    spin(&screen, "txtNumofBots")->setValue(100);
    // When the larger count cannot give a date, the panel still reports the last date it could
    // work out.
    QCOMPARE(screen.panel()->refillDate(), oneBottle);
    const ScheduleSlot before = slot;
    screen.cmdSave_Click();
    QCOMPARE(m_env->messages.texts(), QStringList{"The refill date could not be worked out. Please check the bottle "
                                                  "size and the dosage."});
    QCOMPARE(slot, before);
    // The refusal leaves the dialog result at Rejected, its starting value, and the slot
    // unchanged.
    QCOMPARE(screen.result(), int(QDialog::Rejected));
}

void TestSchedule::unreadableSizesAreNamedNotFatal() {
    // "big" is not a number among the offered sizes; the product name has a space so the
    // quoted-name check is exact.
    ScheduleSlot slot = product(QStringLiteral("Beta Root"), 1, 1, QStringLiteral("|90|big|"), 90);
    slot.UA = QStringLiteral("1");
    frmDoseSch screen(*m_env->session, slot);
    // The message names the product in double quotes, so the clinician can tell which product's
    // sizes could not be read.
    QVERIFY(m_env->messages.lastText().contains(QStringLiteral("\"Beta Root\"")));
    // No exit code was recorded, so a size that cannot be read does not end the program.
    QVERIFY(m_env->exitCodes.isEmpty());
    // The slot's own size is still there to schedule with.
    screen.cmdSave_Click();
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(slot.BotCount, 90);
}

// One row per wizard case: bottle sizes, days to cover, pills per dose and doses a day. Also the
// captions expected on the enabled options of the last step, and whether a message is expected.
void TestSchedule::bottleWizardOptions_data() {
    QTest::addColumn<QString>("sizes");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("pills");
    QTest::addColumn<int>("doses");
    QTest::addColumn<QStringList>("captions"); // of the enabled options, in order
    QTest::addColumn<bool>("message");
    // 30 days x 1 x 3 = 90 pills: one 90 bottle leaves 0 over and one 360 bottle leaves 360 - 90 =
    // 270.
    QTest::newRow("two sizes") << "|90|360|" << 30 << 1 << 3
                               << QStringList{"Bottle used: 90 - Number of supplements left over: 0 - Number of "
                                              "bottles used: 1",
                                              "Bottle used: 360 - Number of supplements left over: 270 - Number of "
                                              "bottles used: 1"}
                               << false;
    // 90 days x 10 x 3 = 2700 pills, 30 bottles of 90; this ends with no option enabled and a
    // message.
    QTest::newRow("too many bottles") << "|90|" << 90 << 10 << 3 << QStringList{} << true;
    // A size of 0 cannot hold a count of pills, so no option is offered.
    QTest::newRow("powder") << "|0|" << 30 << 1 << 1 << QStringList{} << true;
    // 90 x 100 x 100 = 900,000 pills; with 32767-pill bottles that is about 28 bottles, yet no
    // option is enabled and a message is shown.
    QTest::newRow("past a 16-bit count") << "|32767|" << 90 << 100 << 100 << QStringList{} << true;
}

void TestSchedule::bottleWizardOptions() {
    QFETCH(QString, sizes);
    QFETCH(int, days);
    QFETCH(int, pills);
    QFETCH(int, doses);
    QFETCH(QStringList, captions);
    QFETCH(bool, message);
    frmBotWizard wizard(*m_env->session, sizes, QStringLiteral("Alpha"), pills, doses);
    // Before any step, finish is disabled; the first option is enabled and the second is not.
    QVERIFY(!wizard.finishButton()->isEnabled());
    QVERIFY(wizard.option(0)->isEnabled());
    QVERIFY(!wizard.option(1)->isEnabled());
    wizard.findChild<QSpinBox*>(QStringLiteral("txtNumofDays"))->setValue(days);
    // Two steps forward reach step 3, where the options for the entered days and dosage are filled
    // in.
    wizard.goNext();
    wizard.goNext();
    QCOMPARE(wizard.step(), 3);
    QStringList enabled;
    // Only enabled options count, in their index order, so disabled ones never show up in
    // captions.
    for (int i = 0; i < frmBotWizard::OptionCount; ++i)
        if (wizard.option(i)->isEnabled())
            enabled << wizard.option(i)->text();
    QCOMPARE(enabled, captions);
    QCOMPARE(!m_env->messages.entries.isEmpty(), message);
    QVERIFY(m_env->exitCodes.isEmpty());
    // No option has been clicked, so finish stays disabled even when options are offered.
    QVERIFY(!wizard.finishButton()->isEnabled());
}

// Custom instructions "Eat." with sizes 90 and 360; the wizard's default days and dosage make
// option 1 the 360 bottle.
void TestSchedule::bottleWizardChoiceComesBack() {
    ScheduleSlot slot = product(QStringLiteral("Alpha"), 1, 3, QStringLiteral("|90|360|"), 90, QStringLiteral("Eat."));
    frmDoseSch screen(*m_env->session, slot);
    screen.show();
    // Runs on the wizard once it shows. It is set up before openBottleWizard so the wizard can be
    // driven and closed before that call returns.
    whenModal<frmBotWizard>([](frmBotWizard* wizard) {
        wizard->goNext();
        wizard->goNext();
        // A choice must be clicked before finish becomes enabled.
        wizard->option(1)->click();
        QVERIFY(wizard->finishButton()->isEnabled());
        wizard->finish();
    });
    screen.openBottleWizard();
    auto* sizes = screen.findChild<QComboBox*>(QStringLiteral("cboBotcount"));
    // After the wizard, the size box holds only the chosen size rather than every offered one.
    QCOMPARE(sizes->count(), 1);
    QCOMPARE(sizes->currentText(), QStringLiteral("360"));
    QCOMPARE(spin(&screen, "txtNumofBots")->value(), 1);
    QCOMPARE(screen.panel()->instructions(), QStringLiteral("Eat."));                   // set by the program: no phrase
    // One bottle of 360 at 1 x 3 = 3 a day is 120 days: 13 December + 120 = 12 April 2027.
    QCOMPARE(screen.panel()->refillDate(), QDateTime(QDate(2027, 4, 12), QTime(0, 0))); // 360 / 3 = 120 days
}

// Rows start Alpha at 1 x 3 with sizes 90 and 360, step the bottles spin box up clicksUp times,
// then run the wizard with the given days and dosage, pick an option, and expect a bottle count
// and instruction text.
void TestSchedule::bottleWizardChoiceRewritesTheInstructions_data() {
    QTest::addColumn<int>("clicksUp"); // on the bottles spin box before the wizard
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("pills"); // chosen in the wizard
    QTest::addColumn<int>("doses");
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("bottles");
    QTest::addColumn<QString>("instructions");
    // Sizes 90 and 360, starting from 1 pill 3 times a day.
    QTest::newRow("3 bottles where 2 were said")
        << 1 << 90 << 1 << 3 << 0 << 3 << "Take 1 supplement(s) 3 times per day. sending 3 bottles";
    QTest::newRow("3 bottles where 3 were said")
        << 2 << 90 << 1 << 3 << 0 << 3 << "Take 1 supplement(s) 3 times per day. sending 3 bottles";
    QTest::newRow("3 bottles where none were said")
        << 0 << 90 << 1 << 3 << 0 << 3 << "Take 1 supplement(s) 3 times per day. sending 3 bottles";
    // Option 1 is one 360 bottle, so the phrase for 2 bottles is removed rather than rewritten to
    // 1.
    QTest::newRow("1 bottle where 2 were said")
        << 1 << 90 << 1 << 3 << 1 << 1 << "Take 1 supplement(s) 3 times per day.";
    // 30 days x 4 x 1 = 120 pills fits one 360 bottle; the dosage chosen in the wizard replaces 1
    // x 3 in the text.
    QTest::newRow("the dosage jumps") << 0 << 30 << 4 << 1 << 1 << 1 << "Take 4 supplement(s) 1 times per day.";
    // 90 days x 2 x 2 = 360 pills, 4 bottles of 90 with option 0; the text gets both the new
    // dosage and the count.
    QTest::newRow("the dosage jumps, 4 bottles")
        << 1 << 90 << 2 << 2 << 0 << 4 << "Take 2 supplement(s) 2 times per day. sending 4 bottles";
}

// The instructions print with the schedule: after the wizard they name the bottles and the
// dosage it set, whatever they said before.
void TestSchedule::bottleWizardChoiceRewritesTheInstructions() {
    QFETCH(int, clicksUp);
    QFETCH(int, days);
    QFETCH(int, pills);
    QFETCH(int, doses);
    QFETCH(int, option);
    QFETCH(int, bottles);
    QFETCH(QString, instructions);
    ScheduleSlot slot = product(QStringLiteral("Alpha"), 1, 3);
    frmDoseSch screen(*m_env->session, slot);
    screen.show();
    QSpinBox* bottleSpin = spin(&screen, "txtNumofBots");
    for (int i = 0; i < clicksUp; ++i)
        bottleSpin->stepBy(1);
    // Captures the row values by copy, since the callback runs while openBottleWizard is in
    // progress.
    whenModal<frmBotWizard>([=](frmBotWizard* wizard) {
        wizard->findChild<QSpinBox*>(QStringLiteral("txtNumofDays"))->setValue(days);
        wizard->goNext();
        // The second step takes the dosage; these boxes belong to the wizard, not to the dose
        // screen.
        wizard->findChild<QSpinBox*>(QStringLiteral("txtsupnum"))->setValue(pills);
        wizard->findChild<QSpinBox*>(QStringLiteral("txttimesperday"))->setValue(doses);
        wizard->goNext();
        wizard->option(option)->click();
        wizard->finish();
    });
    screen.openBottleWizard();
    QCOMPARE(bottleSpin->value(), bottles);
    QCOMPARE(screen.panel()->instructions(), instructions);
    // The bottles spin box goes on from there as before.
    bottleSpin->stepBy(1);
    // Stepping up afterwards must edit the wizard's text the same way ReplaceBottles turns a count
    // of bottles into bottles + 1.
    QCOMPARE(screen.panel()->instructions(), DoseCalc::ReplaceBottles(instructions, bottles, bottles + 1));
    QVERIFY(screen.panel()->instructions().endsWith(QStringLiteral(" sending %1 bottles").arg(bottles + 1)));
}

// Alpha at 4 per dose, 4 doses a day needs 16 across the eight boxes. Each row gives the boxes'
// texts, the answer queued for the question, the expected question text, and whether the times are
// stored.
void TestSchedule::timesShortOfTheDosageAskBeforeOk_data() {
    QTest::addColumn<QStringList>("times"); // Upon Arising ... Before Sleep
    QTest::addColumn<QString>("answer");    // to the question, if asked
    QTest::addColumn<QString>("question");  // empty: none
    QTest::addColumn<bool>("stored");
    const QString shortOf16 = QStringLiteral("The times of day add up to 2 a day, but 4 per dose 4 times a day makes "
                                             "16. Keep the times of day as they are?");
    // Breakfast and supper at 1 each: 2 a day, short of 16.
    const QStringList two{"0", "1", "0", "0", "0", "1", "0", "0"};
    // 4 + 4 + 4 + 4 = 16 matches the dosage, so no question is asked.
    QTest::newRow("adding up") << QStringList{"4", "0", "0", "4", "0", "4", "0", "4"} << ""
                               << "" << true;
    QTest::newRow("short, kept") << two << "Yes" << shortOf16 << true;
    QTest::newRow("short, not kept") << two << "No" << shortOf16 << false;
    // All zero also falls short, 0 against 16, and is asked about like any other shortfall.
    QTest::newRow("empty, not kept") << QStringList{"0", "0", "0", "0", "0", "0", "0", "0"} << "No"
                                     << QStringLiteral("The times of day add up to 0 a day, but 4 per dose 4 times a "
                                                       "day makes 16. Keep the times of day as they are?")
                                     << false;
}

// The instructions and the times of day print side by side: times that fall short of the
// dosage are stored only when the clinician keeps them so.
void TestSchedule::timesShortOfTheDosageAskBeforeOk() {
    QFETCH(QStringList, times);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(bool, stored);
    ScheduleSlot slot = product(QStringLiteral("Alpha"), 4, 4);
    frmDoseSch screen(*m_env->session, slot);
    screen.show();
    // keyClicks reaches a box only while the window is active, so the window must be active before
    // typing starts.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    // Typing over a selection replaces each box's "0"; the values stay within the limit of 16 so
    // no message comes up while typing.
    for (int i = 0; i < 8; ++i) {
        QLineEdit* box = screen.panel()->timeBox(i);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, times[i]);
    }
    QVERIFY(m_env->messages.entries.isEmpty());
    // The answer is queued before the click so the question finds it when it is asked; with no
    // question the queue stays empty.
    if (!answer.isEmpty())
        m_env->messages.answers << (answer == QLatin1String("Yes") ? Messages::Answer::Yes : Messages::Answer::No);
    const ScheduleSlot before = slot;
    // A real mouse click on the OK button, so the path through the button's signal is covered too.
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
    QCOMPARE(m_env->messages.texts(), question.isEmpty() ? QStringList() : QStringList{question});
    if (!question.isEmpty()) {
        QCOMPARE(m_env->messages.entries.first().kind, QStringLiteral("ask"));
        QCOMPARE(m_env->messages.entries.first().icon, MsgIcon::Question);
    }
    // "No" leaves the dialog open with result Rejected. "Yes" or no question closes it with
    // Accepted.
    QCOMPARE(screen.result(), stored ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(screen.isVisible(), !stored);
    if (!stored) {
        QCOMPARE(slot, before);
        // After "No", focus returns to the first time box so the times can be corrected.
        QCOMPARE(screen.focusWidget(), screen.panel()->timeBox(0));
        return;
    }
    QCOMPARE(QStringList({slot.UA, slot.BF, slot.TenAM, slot.Lunch, slot.ThreePM, slot.Supper, slot.SevenPM, slot.BS}),
             times);
    QCOMPARE(slot.Instructions, QStringLiteral("Take 4 supplement(s) 4 times per day."));
}

// Slots 0, 2 and 4 are chosen and slot 1 is not. Slot 0 has a tab sheet and three daily times,
// slot 2 one time at ten o'clock, and slot 4 takes 0 pills from size 0 bottles.
void TestSchedule::schedulerStoresEveryChosenRow() {
    Session& s = *m_env->session;
    const int patient = addPatient(*m_env, QStringLiteral("Ada Quill"));
    const int survey = addSurvey(*m_env, patient);
    s.ScheduleSlots[0] =
        product(QStringLiteral("Alpha"), 1, 3, QStringLiteral("|90|"), 90, {}, QStringLiteral("a.pdf"));
    s.ScheduleSlots[0].BF = s.ScheduleSlots[0].Lunch = s.ScheduleSlots[0].Supper = QStringLiteral("1");
    s.ScheduleSlots[2] = product(QStringLiteral("Gamma"), 1, 3, QStringLiteral("|90|"), 90);
    s.ScheduleSlots[4] = product(QStringLiteral("Delta"), 0, 3, QStringLiteral("|0|"), 0);
    s.ScheduleSlots[2].TenAM = QStringLiteral("1");
    s.ScheduleSlots[1] = product(QStringLiteral("Not chosen"), 1, 1);
    s.ScheduleSlots[1].Selected = false;

    // Binds the scheduler to the session, its database and the recording output; the patient and
    // survey ids are set afterwards on the context.
    SchedulerContext context(s, s.db, s, m_out);
    context.patientId = patient;
    context.surveyId = survey;
    frmSupScheduler2 scheduler(context);
    scheduler.fillFromSlots();
    // fillFromSlots copies the session slots into the rows and load must then succeed before the
    // rows are checked.
    QVERIFY(scheduler.load());
    // An unchosen slot's row is disabled, name and dose button alike.
    QVERIFY(!scheduler.nameBox(1)->isEnabled());
    QVERIFY(!scheduler.doseButton(1)->isEnabled());
    QVERIFY(scheduler.doseButton(0)->isEnabled());
    QVERIFY(scheduler.tabBox(0)->isChecked());
    // A row with no tab sheet cannot have its tab-sheet box ticked; row 0, which has one, starts
    // ticked.
    QVERIFY(!scheduler.tabBox(2)->isEnabled()); // no tab sheet

    // Slot 0 through its dosage screen: two bottles.
    whenModal<frmDoseSch>([](frmDoseSch* dose) {
        dose->findChild<QSpinBox*>(QStringLiteral("txtNumofBots"))->stepBy(1);
        dose->cmdSave_Click();
    });
    QSignalSpy stored(&scheduler, &frmSupScheduler2::scheduleStored);
    scheduler.cmdSetDoseSch_Click(0);
    // Opening a row's dose screen records that row as the session's current slot.
    QCOMPARE(s.CurrentSlot, 0);
    // Stores every chosen row, shows the confirmation and emits scheduleStored once.
    scheduler.cmdSendtoVM_Click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("Information stored for Reminder."));
    QCOMPARE(stored.count(), 1);

    const QList<ScheduleRecord> rows = ScheduleStore::ForSurvey(s.db, survey);
    // Three rows for the three chosen slots, in slot order; the unchosen slot 1 is not stored.
    QCOMPARE(rows.size(), 3);
    const ScheduleRecord& alpha = rows[0];
    QCOMPARE(alpha.PatID, patient);
    QCOMPARE(alpha.SurID, std::optional<int>(survey));
    QCOMPARE(alpha.Supplement, QStringLiteral("Alpha"));
    QCOMPARE(alpha.VitInfo, QStringLiteral("Alpha description"));
    QCOMPARE(alpha.BotCount, 90);
    QCOMPARE(alpha.Numperday, 1);
    QCOMPARE(alpha.Timesperday, 3);
    QCOMPARE(alpha.Instructions, QStringLiteral("Take 1 supplement(s) 3 times per day. sending 2 bottles"));
    // 2 x 90 = 180 pills at 1 x 3 = 3 a day is 60 days: 13 December + 60 = 11 February 2027.
    QCOMPARE(alpha.expdate, QDateTime(QDate(2027, 2, 11), QTime(0, 0))); // 180 / 3 = 60 days
    QCOMPARE(alpha.Tabsheet, QStringLiteral("a.pdf"));
    // Gamma's dosage was never opened: one bottle, 90 / 3 = 30 days.
    QCOMPARE(rows[1].Supplement, QStringLiteral("Gamma"));
    QCOMPARE(rows[1].expdate, QDateTime(QDate(2027, 1, 12), QTime(0, 0)));
    QCOMPARE(rows[1].TenAM, QStringLiteral("1"));
    // No dose, no refill date: stored as the zero date.
    QVERIFY(!rows[2].expdate.isValid());
    QCOMPARE(count(*m_env, QStringLiteral("SELECT count(*) FROM SupSch WHERE expdate = ?"), {DateText::ZeroDate}), 1);

    // Once stored, sending again is disabled and the report becomes available.
    QVERIFY(!scheduler.findChild<QPushButton*>(QStringLiteral("cmdSendtoVM"))->isEnabled());
    QVERIFY(scheduler.findChild<QPushButton*>(QStringLiteral("cmdReport"))->isEnabled());
    // Stored: Cancel closes without asking, and takes the survey window with it.
    QSignalSpy closeSurvey(&scheduler, &frmSupScheduler2::closeSurveyRequested);
    m_env->messages.clear();
    // Cancel after a store asks nothing and asks for the survey window to close as well.
    scheduler.cmdCancel_Click();
    QCOMPARE(closeSurvey.count(), 1);
    QVERIFY(m_env->messages.entries.isEmpty());
}

// Cancel before any store asks first: "No" keeps the scheduler and its rows, "Yes" closes it with
// nothing stored.
void TestSchedule::schedulerCancelAsksUntilStored() {
    Session& s = *m_env->session;
    s.ScheduleSlots[0] = product(QStringLiteral("Alpha"), 1, 3);
    SchedulerContext context(s, s.db, s, m_out);
    frmSupScheduler2 scheduler(context);
    scheduler.fillFromSlots();
    scheduler.load();
    scheduler.show();
    // Queued before the click so the question finds its answer.
    m_env->messages.answers.enqueue(Messages::Answer::No);
    scheduler.cmdCancel_Click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("If you cancel without saving you will not be able to print "
                                                        "reports for this survey.  Are you sure?"));
    QVERIFY(scheduler.isVisible());
    QCOMPARE(scheduler.nameBox(0)->text(), QStringLiteral("Alpha"));
    m_env->messages.answers.enqueue(Messages::Answer::Yes);
    scheduler.cmdCancel_Click();
    QVERIFY(!scheduler.isVisible());
    QCOMPARE(count(*m_env, QStringLiteral("SELECT count(*) FROM SupSch")), 0);
}

// Stores three rows for one survey, only "Two" with a tab sheet, then opens the scheduler
// read-only on that survey.
void TestSchedule::viewingAStoredSchedule() {
    Session& s = *m_env->session;
    const int patient = addPatient(*m_env, QStringLiteral("Ada Quill"));
    const int survey = addSurvey(*m_env, patient);
    ScheduleRecord r;
    r.PatID = patient;
    r.SurID = survey;
    QList<ScheduleRecord> rows;
    // The same record is reused, so every field set above is kept and only name and tab sheet
    // change per row.
    for (const QString& name : {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}) {
        r.Supplement = name;
        r.Tabsheet = name == QLatin1String("Two") ? QStringLiteral("two.pdf") : QString();
        rows << r;
    }
    ScheduleStore::Store(s.db, rows);
    SchedulerContext context(s, s.db, s, m_out);
    context.surveyId = survey;
    context.viewOnly = true;
    frmSupScheduler2 scheduler(context);
    // In view mode load reads the stored rows instead of session slots; fillFromSlots is not
    // called.
    QVERIFY(scheduler.load());
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        names << scheduler.nameBox(i)->text();
        QVERIFY(!scheduler.doseButton(i)->isEnabled());
    }
    QCOMPARE(names, QStringList({"One", "Two", "Three"}));
    QVERIFY(scheduler.tabBox(1)->isChecked());
    QVERIFY(!scheduler.tabBox(0)->isEnabled());
    // Loading also writes the stored tab sheet back into the session's slot for that row.
    QCOMPARE(s.ScheduleSlots[1].Tabsheet, QStringLiteral("two.pdf"));
    // Rows past the stored three are disabled up to RowCount.
    for (int i = 3; i < frmSupScheduler2::RowCount; ++i)
        QVERIFY(!scheduler.nameBox(i)->isEnabled());
    QVERIFY(scheduler.findChild<QPushButton*>(QStringLiteral("cmdReport"))->isEnabled());
    QVERIFY(!scheduler.findChild<QPushButton*>(QStringLiteral("cmdSendtoVM"))->isEnabled());
}

// Survey 77 has no stored rows, so load fails and tells the user to start a new survey.
void TestSchedule::viewingASurveyWithoutSchedule() {
    Session& s = *m_env->session;
    SchedulerContext context(s, s.db, s, m_out);
    context.surveyId = 77;
    context.viewOnly = true;
    frmSupScheduler2 scheduler(context);
    QVERIFY(!scheduler.load());
    QCOMPARE(m_env->messages.lastText(),
             QStringLiteral("Supplements not scheduled for this survey. \rPlease create a new survey."));
}

// Slots 0, 1 and 3 name tab sheets, but only a.pdf and c.pdf are on disk; slot 5 names none and is
// left out of printing.
void TestSchedule::printTabSheetsInRowOrder() {
    Session& s = *m_env->session;
    touchTabSheets(*m_env, {QStringLiteral("a.pdf"), QStringLiteral("c.pdf")});
    s.ScheduleSlots[0] = product(QStringLiteral("A"), 1, 1, QStringLiteral("|90|"), 90, {}, QStringLiteral("a.pdf"));
    s.ScheduleSlots[1] = product(QStringLiteral("B"), 1, 1, QStringLiteral("|90|"), 90, {}, QStringLiteral("b.pdf"));
    s.ScheduleSlots[3] = product(QStringLiteral("C"), 1, 1, QStringLiteral("|90|"), 90, {}, QStringLiteral("c.pdf"));
    s.ScheduleSlots[5] = product(QStringLiteral("D"), 1, 1);
    SchedulerContext context(s, s.db, s, m_out);
    frmSupScheduler2 scheduler(context);
    scheduler.fillFromSlots();
    scheduler.load();
    // The ask box is passed to the output as the ask flag of the single print call.
    scheduler.findChild<QCheckBox*>(QStringLiteral("chkAsk"))->setChecked(true);
    scheduler.cmdPrintTabSheet_Click();
    // b.pdf is missing: named, and the others still print, in row order, asking once.
    QCOMPARE(m_out.printed, QList<QStringList>{QStringList({"a.pdf", "c.pdf"})});
    QCOMPARE(m_out.asked, QList<bool>{true});
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("The tab sheet \"b.pdf\" is not in the Tabsheets folder."));
}

// The trigger aborts the insert of the "Bad" row, the third of three, so Store must throw.
void TestSchedule::failedSaveStoresNothing() {
    const int patient = addPatient(*m_env, QStringLiteral("Ada Quill"));
    m_env->db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON SupSch WHEN NEW.Supplement = 'Bad' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ScheduleRecord good;
    good.PatID = patient;
    good.Supplement = QStringLiteral("Good");
    ScheduleRecord bad = good;
    bad.Supplement = QStringLiteral("Bad");
    // The two "Good" rows inserted before the failure must not stay: Store keeps all rows or none.
    QVERIFY_THROWS_EXCEPTION(AppError, ScheduleStore::Store(m_env->db, {good, good, bad}));
    QCOMPARE(count(*m_env, QStringLiteral("SELECT count(*) FROM SupSch")), 0);
}

// Patient 4242 has no record, so storing is refused with a message.
void TestSchedule::gonePatientStoresNothing() {
    Session& s = *m_env->session;
    s.ScheduleSlots[0] = product(QStringLiteral("Alpha"), 1, 3);
    SchedulerContext context(s, s.db, s, m_out);
    context.patientId = 4242;
    frmSupScheduler2 scheduler(context);
    scheduler.fillFromSlots();
    scheduler.load();
    scheduler.cmdSendtoVM_Click();
    QCOMPARE(m_env->messages.lastText(),
             QStringLiteral("This patient's record no longer exists; the schedule was not saved."));
    QCOMPARE(count(*m_env, QStringLiteral("SELECT count(*) FROM SupSch")), 0);
    // The send button stays enabled after the refusal, so the user can try again.
    QVERIFY(scheduler.findChild<QPushButton*>(QStringLiteral("cmdSendtoVM"))->isEnabled());
}

// With today 13 December, the default range is 13 November to 13 December 2027. The rows test each
// edge, a row with no date, a row without a survey and another patient's row.
void TestSchedule::browserRangeEdges() {
    Session& s = *m_env->session;
    const int patient = addPatient(*m_env, QStringLiteral("Ada Quill"));
    const int other = addPatient(*m_env, QStringLiteral("Bo Reed"));
    const int survey = addSurvey(*m_env, patient);
    const QDate today = kNow.date();
    auto row = [&](int pat, std::optional<int> sur, const QString& name, const QDateTime& when, const QString& text) {
        ScheduleRecord r;
        r.PatID = pat;
        r.SurID = sur;
        r.Supplement = name;
        r.expdate = when;
        r.Instructions = text;
        r.VitInfo = name + QStringLiteral(" info");
        return r;
    };
    ScheduleStore::Store(
        s.db, {row(patient, survey, QStringLiteral("first day"), today.addDays(-30).startOfDay(), QStringLiteral("i1")),
               row(patient, survey, QStringLiteral("day before"), QDateTime(today.addDays(-31), QTime(23, 59)), {}),
               row(patient, std::nullopt, QStringLiteral("wizard, last day"), QDateTime(today, QTime(23, 30)), {}),
               row(patient, survey, QStringLiteral("day after"), today.addDays(1).startOfDay(), {}),
               row(patient, survey, QStringLiteral("no date"), QDateTime(), {}),
               row(other, std::nullopt, QStringLiteral("someone else"), today.startOfDay(), {})});

    // The picker callback stands in for the patient search and always returns Ada Quill.
    frmSchBrowse browse(s, s.db, [&](QWidget*) {
        return std::optional<frmSchBrowse::ChosenPatient>({patient, QStringLiteral("Ada Quill")});
    });
    // Opened on a range that shows the courses still being taken.
    QCOMPARE(browse.fromDate()->date(), today.addDays(-30));
    QCOMPARE(browse.toDate()->date(), today.addYears(1));
    // Browse runs the picker and OK runs the query; rows come back ordered by date.
    browse.cmdBrowse_Click();
    browse.cmdOK_Click();
    const auto shownNames = [&browse] {
        QStringList names;
        for (const ScheduleBrowseRow& r : browse.rows())
            names << r.record.Supplement;
        return names;
    };
    // "day before" (12 November 23:59) is just outside the start, "no date" has no date and
    // "someone else" is another patient, so all three are left out.
    QCOMPARE(shownNames(), QStringList({"first day", "wizard, last day", "day after"}));
    // Both ends count, and "To" means its midnight.
    browse.toDate()->setDate(today);
    browse.cmdOK_Click();
    QCOMPARE(shownNames(), QStringList({"first day", "wizard, last day"}));
    // The first row has a survey, so it gets a survey date; the wizard row has none.
    QVERIFY(browse.rows()[0].surveyDate.isValid());
    QVERIFY(!browse.rows()[1].surveyDate.isValid());
    // The second row has no instructions: the box keeps the first row's.
    auto* instructions = browse.findChild<QPlainTextEdit*>(QStringLiteral("txtVitInfo"));
    QCOMPARE(instructions->toPlainText(), QStringLiteral("i1"));
    browse.grid()->selectRow(1);
    // Row 1 has empty instructions, so selecting it leaves the first row's text in the box while
    // the other box changes.
    QCOMPARE(instructions->toPlainText(), QStringLiteral("i1"));
    QCOMPARE(browse.findChild<QPlainTextEdit*>(QStringLiteral("txtInstructions"))->toPlainText(),
             QStringLiteral("wizard, last day info"));
}

// Types dates into the browser's "To" box from the keyboard, the way a user would.
void TestSchedule::browserDatesCanBeTyped() {
    Session& s = *m_env->session;
    frmSchBrowse browse(s, s.db, [](QWidget*) { return std::optional<frmSchBrowse::ChosenPatient>(); });
    browse.show();
    QVERIFY(QTest::qWaitForWindowActive(&browse));
    QDateEdit* box = browse.toDate();
    auto* edit = box->findChild<QLineEdit*>();
    QVERIFY(edit);
    // Tabbed into, a whole date typed in the form the box shows.
    const QDate wanted(2027, 3, 5);
    box->setFocus(Qt::TabFocusReason);
    // Lets the focus change be handled before the first key arrives.
    QTest::qWait(0);
    // The date is written in the locale's text for the box's own display format, so the typed keys
    // match its sections whatever the locale.
    QTest::keyClicks(box, QLocale().toString(wanted, box->displayFormat()));
    QCOMPARE(box->date(), wanted);
    // A click on the year, then a year typed in full.
    const QString text = edit->text();
    const qsizetype year = text.indexOf(QStringLiteral("2027"));
    QVERIFY(year >= 0);
    // x is the text width up to two characters into the year, so the click lands inside the year
    // section. The 2 below is added to the contents' left edge.
    const int x = edit->fontMetrics().horizontalAdvance(text.left(year + 2));
    const QRect contents = edit->contentsRect();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(contents.left() + 2 + x, contents.center().y()));
    QTest::qWait(0);
    QCOMPARE(box->currentSection(), QDateTimeEdit::YearSection);
    // Typing four digits in the year section replaces only the year; day and month stay.
    QTest::keyClicks(box, QStringLiteral("2029"));
    QCOMPARE(box->date(), QDate(2029, 3, 5));
}

// The picker returns no patient, as a cancel would, so OK refuses with a message and leaves the
// grid empty.
void TestSchedule::browserNeedsAPatient() {
    Session& s = *m_env->session;
    frmSchBrowse browse(s, s.db, [](QWidget*) { return std::optional<frmSchBrowse::ChosenPatient>(); });
    browse.cmdBrowse_Click(); // cancelled
    browse.cmdOK_Click();
    QCOMPARE(m_env->messages.texts(), QStringList{"You must select a patient first."});
    QCOMPARE(browse.grid()->model()->rowCount(), 0);
}

// Only a bare file name in the Tabsheets folder is found, matched without regard to letter case.
// Names that go up a folder, into a subfolder, use a backslash, are absolute or are empty are
// refused.
void TestSchedule::tabSheetNamesStayInTheirFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("plain") << "alpha.pdf" << true;
    QTest::newRow("other letter case") << "ALPHA.PDF" << true;
    QTest::newRow("missing") << "beta.pdf" << false;
    QTest::newRow("up a folder") << "../qn.mdb" << false;
    // sub/alpha.pdf does exist on disk, so it is refused because of its form, not because it is
    // absent.
    QTest::newRow("into a folder") << "sub/alpha.pdf" << false;
    QTest::newRow("backslash") << "..\\alpha.pdf" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSchedule::tabSheetNamesStayInTheirFolder() {
    QFETCH(QString, name);
    QFETCH(bool, found);
    touchTabSheets(*m_env, {QStringLiteral("alpha.pdf")});
    // Puts a copy of alpha.pdf in a subfolder so the "into a folder" row has a real file to
    // refuse.
    QDir(m_env->folder()).mkpath(QStringLiteral("Tabsheets/sub"));
    QFile(QDir(m_env->folder()).filePath(QStringLiteral("Tabsheets/alpha.pdf")))
        .copy(QDir(m_env->folder()).filePath(QStringLiteral("Tabsheets/sub/alpha.pdf")));
    QCOMPARE(TabSheets::pathFor(m_env->folder(), name).has_value(), found);
    // ShowPDF gets past the lookup only for a found name; a refused name shows nothing and records
    // no exit code.
    TabSheets::ShowPDF(*m_env->session, m_out, name, nullptr);
    QCOMPARE(m_out.shown.size(), found ? 1 : 0);
    QVERIFY(m_env->exitCodes.isEmpty());
}

// Of three files only the two PDFs are listed, A.pdf first; OK with nothing selected gives a
// message and prints nothing.
void TestSchedule::tabSheetViewer() {
    touchTabSheets(*m_env, {QStringLiteral("b.pdf"), QStringLiteral("A.pdf"), QStringLiteral("notes.txt")});
    frmTabPrint viewer(*m_env->session, m_out);
    QCOMPARE(viewer.fileList()->count(), 2);
    QCOMPARE(viewer.fileList()->item(0)->text(), QStringLiteral("A.pdf"));
    viewer.cmdOK_Click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("TabSheet must be selected."));
    QVERIFY(m_out.printed.isEmpty());
    viewer.fileList()->setCurrentRow(1);
    viewer.cmdOK_Click();
    // The viewer prints the selected sheet with the ask flag set.
    QCOMPARE(m_out.printed, QList<QStringList>{QStringList{"b.pdf"}});
    QCOMPARE(m_out.asked, QList<bool>{true});
}

// The "*.PDF" filter takes one.PDF and two.pdf alike and leaves out pic.jpg; the folder list is
// hidden.
void TestSchedule::filePicker() {
    touchTabSheets(*m_env, {QStringLiteral("one.PDF"), QStringLiteral("two.pdf"), QStringLiteral("pic.jpg")});
    const QString tabs = QDir(m_env->folder()).filePath(QStringLiteral("Tabsheets"));
    frmFileListing picker(*m_env->session, QStringLiteral("PDF File Listing"), QStringLiteral("*.PDF"), tabs, true);
    QCOMPARE(picker.fileList()->count(), 2);
    QVERIFY(!picker.folderList()->isVisible());
    picker.cmdSave_Click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("A file must be selected."));
    picker.fileList()->setCurrentRow(1);
    picker.cmdSave_Click();
    // Row 1 is two.pdf, so the list puts one.PDF first; saving with a row chosen accepts the
    // dialog.
    QCOMPARE(QFileInfo(picker.chosenPath()).fileName(), QStringLiteral("two.pdf"));
    QCOMPARE(picker.result(), int(QDialog::Accepted));
}

void TestSchedule::tabSheetsPrintPageByPage() {
    // Two delivered tab sheets and a file that is no PDF, printed to a PDF file.
    const QStringList sheets = TabSheets::list(builtProgramFolder()).mid(0, 2);
    QCOMPARE(sheets.size(), 2);
    QStringList paths;
    for (const QString& name : sheets)
        paths << *TabSheets::pathFor(builtProgramFolder(), name);
    // Written with text that is not PDF content, to be placed between the two real sheets.
    const QString junk = QDir(m_env->folder()).filePath(QStringLiteral("junk.pdf"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a pdf");
    f.close();
    // Sum of the two real sheets' page counts, read with QPdfDocument, is what the printed file
    // must contain.
    int expectedPages = 0;
    for (const QString& path : paths) {
        QPdfDocument doc;
        QCOMPARE(doc.load(path), QPdfDocument::Error::None);
        expectedPages += doc.pageCount();
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(150);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = QDir(m_env->folder()).filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(out);
    // The unreadable file is named in the returned problem text while the other two still print,
    // in order.
    const std::optional<QString> problem = PdfTabSheetOutput::printTo(printer, {paths[0], junk, paths[1]});
    QCOMPARE(problem, std::optional<QString>(QStringLiteral("These tab sheets could not be read: junk.pdf.")));
    QPdfDocument printed;
    QCOMPARE(printed.load(out), QPdfDocument::Error::None);
    // The printed file has exactly the real sheets' pages, so the unreadable file adds none.
    QCOMPARE(printed.pageCount(), expectedPages);
}

// The class with Q_OBJECT is declared in this file, so its moc output is included here to build.
QTEST_MAIN(TestSchedule)
#include "tst_schedule.moc"
