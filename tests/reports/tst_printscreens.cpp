// The print screens over a recording word processor: the Report Printer's practitioners and
// print method, a cancelled printer dialog, the form printer's copies, the education boxes,
// and the custom article printer. The printer dialog is a stand-in that answers as the test says.
#include "reports/CustomArticles.h"
#include "reports/ReportWorld.h"
#include "reports/frmPrintEducation.h"
#include "reports/frmPrintMenu.h"
#include "reports/frmPrintReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The printer dialog as a user answers it: confirm with some copies, or cancel.
struct FakePrinterDialog {
    // This is the value the seam returns. false stands for the user cancelling, and then the
    // copies are left untouched.
    bool confirm = true;
    int copies = 0; // 0: leave the copies as preset
    // Gets one entry per call of the seam: the copy count the screen set on the printer before the
    // dialog could change it.
    QList<int> presetCopies;

    // The returned callable captures this, so the FakePrinterDialog must live as long as any
    // PrintContext that holds it. PrintWorld keeps it as a member for that reason. Copies change
    // only when the dialog confirms and copies is above zero.
    ChoosePrinter seam() {
        return [this](QPrinter& printer, QWidget*) {
            presetCopies << printer.copyCount();
            if (confirm && copies > 0)
                printer.setCopyCount(copies);
            return confirm;
        };
    }
};

// Adds a scripted printer dialog and a record of the wait messages to ReportWorld, so screen tests
// can check both without real printers or windows.
struct PrintWorld : ReportWorld {
    // Builds the context from the world's session and its word processor, then replaces the
    // printer choice and the wait-box hooks with ones that record into this world. The hooks
    // capture this, so a screen must not outlive its PrintWorld.
    PrintContext context() {
        Session& s = *env.session;
        PrintContext c(s, s.db, s, *s.WordProcessor);
        c.choosePrinter = dialog.seam();
        // Each show is recorded with its text and each close as "close", so a test can compare the
        // exact sequence, such as one show followed by one close.
        c.showPrintWait = [this](const QString& text) { waits << QStringLiteral("show ") + text; };
        c.closePrintWait = [this] { waits << QStringLiteral("close"); };
        return c;
    }
    FakePrinterDialog dialog;
    QStringList waits;
};

// Finds a button by its object name among all of the screen's descendants, not only its direct
// children.
QPushButton* button(QWidget* screen, const char* name) {
    return screen->findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

class TestPrintScreens : public QObject {
    Q_OBJECT
private slots:
    void reportPrinterListsTheClinicsPractitioners_data();
    void reportPrinterListsTheClinicsPractitioners();
    void previewTakesTheEducationAway();
    void cancellingThePrinterDialogLeavesTheReportPrinterOpen();
    void formPrinterPrintsTheCopiesChosen_data();
    void formPrinterPrintsTheCopiesChosen();
    void educationPrintsInColumnOrder_data();
    void educationPrintsInColumnOrder();
    void customArticlesPrintLastListedFirst();
};

// With no clinic row, load is expected to fail with a message. With a clinic, the expected list
// holds only the practitioner slots that have a name, in slot order.
void TestPrintScreens::reportPrinterListsTheClinicsPractitioners_data() {
    QTest::addColumn<bool>("clinic");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("no clinic") << false << QStringList();
    QTest::newRow("first and third") << true << QStringList{QStringLiteral("Dr. Lee"), QStringLiteral("Dr. Moss")};
}

void TestPrintScreens::reportPrinterListsTheClinicsPractitioners() {
    QFETCH(bool, clinic);
    QFETCH(QStringList, listed);
    PrintWorld w;
    // All clinic rows are deleted first, so "no clinic" really starts with none and the other row
    // sees only the clinic saved below.
    w.env.db.exec(QStringLiteral("DELETE FROM CoData"));
    if (clinic) {
        // ::clinic names the free function, because the local bool clinic hides it inside this
        // method.
        ClinicData c = ::clinic(QString());
        // Index 2 is the third slot. The expected list has no second name, so a slot without a
        // name is left out of the box.
        c.CoPrac[2] = QStringLiteral("Dr. Moss");
        Clinic::Save(w.env.db, c);
    }
    // The empty second argument is the callback that runs the report. load never calls it.
    frmPrintReport dialog(w.context(), {});
    // load's return value matches whether a clinic with a practitioner exists. On false, the
    // screen shows the setup message and nothing else is checked.
    QCOMPARE(dialog.load(), clinic);
    if (!clinic) {
        QCOMPARE(w.env.messages.texts(),
                 QStringList{QStringLiteral("Please set up Company Information and enter a Practitioner.")});
        return;
    }
    QStringList shown;
    for (int i = 0; i < dialog.practitionerBox()->count(); ++i)
        shown << dialog.practitionerBox()->itemText(i);
    QCOMPARE(shown, listed);
    // The first listed practitioner is preselected. The method box starts at Print and has already
    // written that method to the session during load.
    QCOMPARE(dialog.practitionerBox()->currentText(), QStringLiteral("Dr. Lee"));
    QCOMPARE(dialog.methodBox()->currentText(), PrintMethods::Print);
    QCOMPARE(w.env.session->PrintMethod, PrintMethods::Print);
}

// Choosing Preview disables and clears both education boxes. Switching back to Print enables and
// checks both, even the patient box that was cleared by hand beforehand.
void TestPrintScreens::previewTakesTheEducationAway() {
    PrintWorld w;
    frmPrintReport dialog(w.context(), {});
    QVERIFY(dialog.load());
    QCheckBox* patient = dialog.patientEducationBox();
    QCheckBox* clinician = dialog.clinicianEducationBox();
    // The patient box is cleared first, so the checks after Print show that it comes back checked
    // and the earlier choice is not restored.
    patient->setChecked(false);

    dialog.methodBox()->setCurrentText(PrintMethods::Preview);
    // Changing the method box writes the session's PrintMethod at once, before OK is clicked.
    QCOMPARE(w.env.session->PrintMethod, PrintMethods::Preview);
    for (QCheckBox* box : {patient, clinician}) {
        QVERIFY(!box->isEnabled());
        QVERIFY(!box->isChecked());
    }
    dialog.methodBox()->setCurrentText(PrintMethods::Print);
    QCOMPARE(w.env.session->PrintMethod, PrintMethods::Print);
    for (QCheckBox* box : {patient, clinician}) {
        QVERIFY(box->isEnabled());
        QVERIFY(box->isChecked());
    }

    // A report without education keeps its boxes cleared whatever the method.
    dialog.hideEducation();
    // After hideEducation, switching to Preview and back to Print must not check the boxes again.
    dialog.methodBox()->setCurrentText(PrintMethods::Preview);
    dialog.methodBox()->setCurrentText(PrintMethods::Print);
    QVERIFY(!patient->isChecked() && !clinician->isChecked());

    // The preview opens in front of the window the report was asked from (a finder, say),
    // not behind it.
    QWidget finder;
    // The third argument is the window the report was asked from. The preview must be owned by
    // that window so it opens in front of it.
    frmPrintReport asked(w.context(), {}, &finder);
    QVERIFY(asked.load());
    asked.methodBox()->setCurrentText(PrintMethods::Preview);
    asked.show();
    QTest::mouseClick(button(&asked, "cmdOK"), Qt::LeftButton);
    // previewOwner is recorded by the word processor when the preview opens, so this shows the
    // finder was handed through to it.
    QCOMPARE(w.engine->previewOwner, &finder);
}

void TestPrintScreens::cancellingThePrinterDialogLeavesTheReportPrinterOpen() {
    PrintWorld w;
    Session& s = *w.env.session;
    s.ReportKind = ReportKinds::PLReport;
    QList<ReportRequest> requests;
    // The callback records each request before running it, so an empty list after a cancel shows
    // that the printer dialog comes before the report runs.
    frmPrintReport dialog(w.context(), [&](const ReportRequest& r) {
        requests << r;
        RunSessionReport(s, r);
    });
    QVERIFY(dialog.load());
    // The clinician box is cleared to show that a cancel keeps the choice and that the confirmed
    // request carries it.
    dialog.clinicianEducationBox()->setChecked(false);
    dialog.show();

    // A cancelled dialog must leave the screen open with nothing requested, printed or shown in
    // the wait box.
    w.dialog.confirm = false;
    QTest::mouseClick(button(&dialog, "cmdOK"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QVERIFY(requests.isEmpty());
    QVERIFY(w.engine->printed.isEmpty());
    QVERIFY(w.waits.isEmpty());
    QCOMPARE(dialog.clinicianEducationBox()->isChecked(), false);

    // Confirmed with two copies: the report and the patient education go out, then the
    // printer is back at one copy.
    w.dialog.confirm = true;
    w.dialog.copies = 2;
    QTest::mouseClick(button(&dialog, "cmdOK"), Qt::LeftButton);
    // A confirmed print closes the screen, unlike a cancelled one.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].practitioner, QStringLiteral("Dr. Lee"));
    QVERIFY(requests[0].patientEducation);
    QVERIFY(!requests[0].clinicianEducation);
    // The template prints first, then at least one patient education document, named with the PEG
    // prefix.
    QCOMPARE(w.engine->printed.value(0), QStringLiteral("PLReport.fodt"));
    QVERIFY(w.engine->printed.size() > 1);
    QVERIFY(w.engine->printed.value(1).startsWith(QLatin1String("PEG")));
    // Exactly one wait message is shown and closed for the whole run, the report and its education
    // together.
    QCOMPARE(w.waits, (QStringList{QStringLiteral("show Printing Reports, Please wait..."), QStringLiteral("close")}));
    // The session's print method is emptied once the report has run.
    QCOMPARE(s.PrintMethod, QString());
    // The dialog set two copies. The printer is back at one, so the next job doesn't inherit the
    // count.
    QCOMPARE(w.engine->printer().copyCount(), 1);
    QCOMPARE(w.env.messages.texts(), QStringList());
}

// The mode is stored as int and turned back with Mode(mode), so the enum needs no metatype
// registration. The printed string is the engine's record: the template name and "x" followed by
// the copy count.
void TestPrintScreens::formPrinterPrintsTheCopiesChosen_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("wait");
    QTest::newRow("survey forms") << int(frmprintStuff::Mode::SSF) << QStringLiteral("Symptom Survey Form Printer")
                                  << QStringLiteral("print SSF.fodt x3")
                                  << QStringLiteral("Printing Symptom Survey Form's Please Wait..");
    QTest::newRow("blank scheduler") << int(frmprintStuff::Mode::Blank) << QStringLiteral("Blank Form Printer")
                                     << QStringLiteral("print BlankPL.fodt x3")
                                     << QStringLiteral("Printing Blank Patient Report Please Wait..");
}

void TestPrintScreens::formPrinterPrintsTheCopiesChosen() {
    QFETCH(int, mode);
    QFETCH(QString, heading);
    QFETCH(QString, printed);
    QFETCH(QString, wait);
    PrintWorld w;
    frmprintStuff screen(w.context(), frmprintStuff::Mode(mode));
    QCOMPARE(screen.windowTitle(), heading);
    // The count box starts at one. It is set to five, so the dialog's preset shows that the box's
    // value reaches the printer before the dialog opens.
    QCOMPARE(screen.countBox()->value(), 1);
    screen.countBox()->setValue(5);
    screen.show();

    // The dialog offers the five asked for; the user settles on three.
    w.dialog.copies = 3;
    QTest::mouseClick(button(&screen, "cmdSave"), Qt::LeftButton);
    QCOMPARE(w.dialog.presetCopies, QList<int>{5});
    // The count the user settles on in the dialog is written back into the box: five was offered,
    // three was chosen.
    QCOMPARE(screen.countBox()->value(), 3);
    QVERIFY(w.engine->calls.contains(printed));
    // After printing three copies, the printer is reset to one.
    QCOMPARE(w.engine->printer().copyCount(), 1);
    QCOMPARE(w.waits, (QStringList{QStringLiteral("show ") + wait, QStringLiteral("close")}));
    QVERIFY(!screen.isVisible());

    // Cancelled: nothing printed, the screen stays.
    PrintWorld again;
    frmprintStuff second(again.context(), frmprintStuff::Mode(mode));
    second.show();
    again.dialog.confirm = false;
    QTest::mouseClick(button(&second, "cmdSave"), Qt::LeftButton);
    QVERIFY(again.engine->printed.isEmpty());
    QVERIFY(second.isVisible());

    // Failed: said so, and the screen stays to try again.
    PrintWorld failing;
    frmprintStuff third(failing.context(), frmprintStuff::Mode(mode));
    third.show();
    // With failPrint set, printing fails with this error. The screen shows its own lead-in
    // followed by the error's description.
    failing.engine->failPrint = AppError(ErrorNumber::DocumentFailed, QStringLiteral("The printer is out of paper."));
    QTest::mouseClick(button(&third, "cmdSave"), Qt::LeftButton);
    QCOMPARE(failing.env.messages.texts(),
             QStringList{QStringLiteral("The forms could not be printed: The printer is out of paper.")});
    QVERIFY(third.isVisible());
    QVERIFY(third.isEnabled());
    // The screen was not closed with a result, so it can be tried again.
    QCOMPARE(third.result(), 0);
}

// The columns hold box indexes. In the second row they are checked as 14, 2, 6 and 13, 0, yet
// printed as patient 2, 6, 14 (PEG3, PEG7a, PEGm) and then clinician 0, 13 (DRG1, DRGf).
void TestPrintScreens::educationPrintsInColumnOrder_data() {
    QTest::addColumn<QList<int>>("patient");
    QTest::addColumn<QList<int>>("clinician");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("nothing checked") << QList<int>{} << QList<int>{} << QStringList();
    // Checked out of order; printed down the patient column, then down the clinician column.
    QTest::newRow("both columns") << QList<int>{14, 2, 6} << QList<int>{13, 0}
                                  << QStringList{QStringLiteral("PEG3.fodt"), QStringLiteral("PEG7a.fodt"),
                                                 QStringLiteral("PEGm.fodt"), QStringLiteral("DRG1.fodt"),
                                                 QStringLiteral("DRGf.fodt")};
}

void TestPrintScreens::educationPrintsInColumnOrder() {
    QFETCH(QList<int>, patient);
    QFETCH(QList<int>, clinician);
    QFETCH(QStringList, printed);
    PrintWorld w;
    frmPrintEducation screen(w.context());
    screen.show();
    for (int i : patient)
        screen.patientBox(i)->setChecked(true);
    for (int i : clinician)
        screen.clinicianBox(i)->setChecked(true);
    // A single click prints every checked document, with one wait message around all of them.
    QTest::mouseClick(button(&screen, "cmdSave"), Qt::LeftButton);
    QCOMPARE(w.engine->printed, printed);
    QCOMPARE(w.waits,
             (QStringList{QStringLiteral("show Printing Education, please wait..."), QStringLiteral("close")}));
    QCOMPARE(w.env.messages.texts(), QStringList());
    // Still there for more, the boxes as they were.
    QVERIFY(screen.isVisible() && screen.isEnabled());
    // Printing leaves the patient boxes checked, so the same set can be printed again.
    for (int i : patient)
        QVERIFY(screen.patientBox(i)->isChecked());
}

void TestPrintScreens::customArticlesPrintLastListedFirst() {
    PrintWorld w;
    Session& s = *w.env.session;
    {
        frmCustEdSelect empty(w.context());
        empty.load();
        QCOMPARE(w.env.messages.texts(),
                 QStringList{QStringLiteral("Articles do not exist.  Please go to Maintenance and Maintain Documents "
                                            "and add a document.")});
        // With no articles, Print is disabled after the message.
        QVERIFY(!button(&empty, "cmdPrint")->isEnabled());
    }
    w.env.messages.clear();
    // Each article is created through CreateNewEd, whose callback adds the database row. The list
    // later shows them in the order they were added.
    for (const QString& name : {QStringLiteral("sleep"), QStringLiteral("diet tips"), QStringLiteral("walking")})
        QVERIFY(CreateNewEd(s, *w.engine, name, [&] { CustomArticles::addRow(w.env.db, name, {}); }));

    frmCustEdSelect screen(w.context());
    screen.load();
    QListWidget* list = screen.list();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral("sleep"));
    // Items 0 and 2 are checked. They print as item 2 then item 0, the last listed first.
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    QTest::mouseClick(button(&screen, "cmdPrint"), Qt::LeftButton);
    QCOMPARE(w.engine->printed, (QStringList{QStringLiteral("walking.odt"), QStringLiteral("sleep.odt")}));
    // One printer dialog opens for each checked article, so two were opened, not one for the
    // batch.
    QCOMPARE(w.dialog.presetCopies.size(), 2);
    // A printed article's check is cleared afterwards.
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(w.env.messages.texts(), QStringList());

    // A cancelled printer dialog prints nothing and leaves the choice.
    w.engine->printed.clear();
    list->item(1)->setCheckState(Qt::Checked);
    w.dialog.confirm = false;
    QTest::mouseClick(button(&screen, "cmdPrint"), Qt::LeftButton);
    QVERIFY(w.engine->printed.isEmpty());
    // A cancelled dialog keeps the item checked for another try.
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
}

QTEST_MAIN(TestPrintScreens)
#include "tst_printscreens.moc"
