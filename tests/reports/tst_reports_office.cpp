// Reports made for real: the delivered template filled, turned into PDF by LibreOffice and
// printed to a PDF file (never a real queue), its text read back with pdftotext; the preview
// window with its replaced copy; and a computer without LibreOffice.
#include "controls/PdfView.h"
#include "reports/Education.h"
#include "reports/LibreOfficeEngine.h"
#include "reports/PaperForms.h"
#include "reports/ReportWorld.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs pdftotext with "-" as the output, so the text comes back on standard output. simplified()
// folds line breaks and runs of spaces to single spaces, so a phrase can be found even when the
// page layout wraps it. If pdftotext does not finish within 60 seconds, a marker string is
// returned instead, and every containment check then fails with that marker in its message.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened, so two
// missing files compare equal.
QByteArray sha(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Counts only visible top-level PdfPreview windows, so a window drops out of the count as soon as
// it is closed.
QList<PdfPreview*> openPreviews() {
    QList<PdfPreview*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<PdfPreview*>(w); p && p->isVisible())
            out << p;
    }
    return out;
}

} // namespace

// QTest runs these slots in the order they are declared, not the order they are defined below. All
// but the last share one engine and its printer, so each test sets its own output file before
// printing.
class TestReportsOffice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aFullSurveyReportPrintsToPaper();
    void aPreviewOpensAtOnceAndReplacesItsCopy();
    void paperFormsPrintTheirCopies();
    void aPrintRunToAFileKeepsEveryDocument();
    void previewAndPrintShowTheSamePages();
    void surveyReportPrintsItsRowsWhole_data();
    void surveyReportPrintsItsRowsWhole();
    void withoutLibreOfficeNothingIsPrintedOrShown();

private:
    std::shared_ptr<LibreOfficeEngine> engine(const QString& office = {});

    // Holds the office cache, the work folders and every output PDF. QTemporaryDir removes it when
    // the test object is destroyed.
    QTemporaryDir m_cache;
    std::shared_ptr<LibreOfficeEngine> m_engine; // one office for the whole test, as in the program
};

void TestReportsOffice::initTestCase() {
    QVERIFY(m_cache.isValid());
    // A QSKIP in initTestCase skips every test in the class, because none of the checks can read
    // text back without pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    m_engine = engine();
    // Started ahead, as the print dialog does, so the first report finds it coming up.
    m_engine->warmUp();
}

void TestReportsOffice::cleanupTestCase() {
    // Releases the shared engine when the test case ends, before the object and its temporary
    // folder are destroyed.
    m_engine.reset();
}

std::shared_ptr<LibreOfficeEngine> TestReportsOffice::engine(const QString& office) {
    LibreOfficeEngine::Options options;
    options.office.office = office;
    options.office.cacheFolder = m_cache.path();
    // The shared engine works in "work", and an engine given an explicit office path works in
    // "work-missing", so the two never share a work copy.
    options.workFolder =
        QDir(m_cache.path()).filePath(office.isEmpty() ? QStringLiteral("work") : QStringLiteral("work-missing"));
    auto e = std::make_shared<LibreOfficeEngine>(options);
    // Output goes to a PDF file, so a test that prints never reaches a real print queue. Each test
    // then names the file it expects.
    e->printer().setOutputFormat(QPrinter::PdfFormat);
    e->printer().setResolution(150);
    return e;
}

void TestReportsOffice::aFullSurveyReportPrintsToPaper() {
    if (m_engine->converter().officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    ReportWorld w(m_engine);
    // Points the session at the built program folder so the delivered template is the one that
    // gets filled.
    w.env.session->ProgramFolder = builtProgramFolder();
    w.schedule(4);
    const QString templ = QDir(builtProgramFolder()).filePath(QStringLiteral("templates/PLReport.fodt"));
    // The template is hashed before the run and compared after it, which shows the report is
    // filled in a copy and the template is left unchanged.
    const QByteArray before = sha(templ);
    const QString paper = QDir(m_cache.path()).filePath(QStringLiteral("paper.pdf"));
    m_engine->printer().setOutputFileName(paper);

    w.run(ReportKinds::PLReport, PrintMethods::Print);
    // An empty message list means the run reported no error to the user.
    QCOMPARE(w.env.messages.texts(), QStringList());
    QCOMPARE(sha(templ), before);
    const QString text = pdfText(paper);
    const QStringList expected = {
        QStringLiteral("Harbor Wellness"),
        QStringLiteral("12 Main Street"),
        QStringLiteral("Springfield IL, 62701"),
        QStringLiteral("Phone (217) 555-0100"),
        QStringLiteral("Fax (217) 555-0199"),
        QStringLiteral("Jane Patient"),
        QStringLiteral("Dr. Lee"),
        QStringLiteral("Primary Concern: Group 7b - Endocrine - Hypothyroid"),
        QStringLiteral("Score: 3"),
        QStringLiteral("Secondary Concern: Group 1 - Sympathetic Dominance"),
        QStringLiteral("Score: 6"),
        QStringLiteral("Tired all day"),
        QStringLiteral("Bloating: Digest Plus, Ginger Root"),
        QStringLiteral("Not Entered"),
        QStringLiteral("Cold hands: Iron Chelate"),
        QStringLiteral("Scheduled 479"),
        QStringLiteral("Take 500 daily"),
        QStringLiteral("Alpha Complex"),
    };
    for (const QString& piece : expected)
        QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" not in: ") + text));
    // Only the first 40 characters of the group text are checked, with their whitespace folded to
    // match pdftotext's output.
    QVERIFY(text.contains(GroupTextGen(QStringLiteral("G7b")).left(40).simplified()));
    QPdfDocument printed;
    // Besides having the right text, the file must be a PDF that QPdfDocument can load with at
    // least one page.
    QCOMPARE(printed.load(paper), QPdfDocument::Error::None);
    QVERIFY(printed.pageCount() >= 1);
}

// The report and its leaflets each get a file of their own: none overwrites another, and a
// later run that did not ask for the printer again leaves the chosen file alone.
void TestReportsOffice::aPrintRunToAFileKeepsEveryDocument() {
    if (m_engine->converter().officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    ReportWorld w(m_engine);
    w.schedule(4);
    const QString paper = QDir(m_cache.path()).filePath(QStringLiteral("run.pdf"));
    m_engine->printer().setOutputFileName(paper);
    // Between beginPrintRun and endPrintRun the engine gathers the files it writes, and
    // endPrintRun returns them with the chosen file first.
    m_engine->beginPrintRun();
    w.run(ReportKinds::PLReport, PrintMethods::Print, true, true);
    const QStringList files = m_engine->endPrintRun();
    QCOMPARE(w.env.messages.texts(), QStringList());
    QVERIFY2(files.size() >= 3, qPrintable(files.join(u' '))); // the report and leaflets of both kinds
    QCOMPARE(files.first(), paper);
    // Building a set from the list and comparing sizes proves no two documents were written to the
    // same path.
    QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), files.size());
    for (const QString& f : files) {
        QPdfDocument pdf;
        QCOMPARE(pdf.load(f), QPdfDocument::Error::None);
        QVERIFY(pdf.pageCount() >= 1);
    }
    QVERIFY(pdfText(paper).contains(QLatin1String("Jane Patient")));
    // The last file's text differs from the report's, so at least one leaflet is not another copy
    // of the report.
    QVERIFY(pdfText(files.last()) != pdfText(paper));

    // Education printed on its own later goes beside, not over, what is there.
    const QByteArray before = sha(paper);
    // This DoPrintEd call comes after the run has ended and no new run was begun. The next
    // endPrintRun must return exactly one new file, and the report's hash must be unchanged.
    DoPrintEd(*w.env.session, *m_engine, EducationDocument(QStringLiteral("G1"), Audience::Patient));
    const QStringList later = m_engine->endPrintRun();
    QCOMPARE(later.size(), 1);
    QVERIFY(!files.contains(later.first()));
    QCOMPARE(sha(paper), before);
}

// What the preview shows is what prints: the same pages with the same words.
void TestReportsOffice::previewAndPrintShowTheSamePages() {
    if (m_engine->converter().officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    ReportWorld w(m_engine);
    w.schedule(6);
    const QString paper = QDir(m_cache.path()).filePath(QStringLiteral("agree.pdf"));
    m_engine->printer().setOutputFileName(paper);
    m_engine->beginPrintRun();
    w.run(ReportKinds::PLReport, PrintMethods::Print);
    m_engine->endPrintRun();
    // The same schedule is printed first and then previewed, so both come from the same data.
    w.run(ReportKinds::PLReport, PrintMethods::Preview);
    // QTRY_COMPARE keeps the event loop running until the window count reaches one or the default
    // timeout passes.
    QTRY_COMPARE(openPreviews().size(), 1);
    // The preview shows this PDF in the work folder, so its text is compared with the printed
    // file's text.
    const QString shown = QDir(m_engine->workFolder()).filePath(QStringLiteral("_rpttmp.pdf"));
    QPdfDocument printed;
    QCOMPARE(printed.load(paper), QPdfDocument::Error::None);
    QCOMPARE(openPreviews().first()->document()->pageCount(), printed.pageCount());
    QCOMPARE(pdfText(shown), pdfText(paper));
    openPreviews().first()->close();
}

void TestReportsOffice::surveyReportPrintsItsRowsWhole_data() {
    // Each row pairs a number of scheduled supplements with the most pages the report may use: 4
    // or 6 supplements fit in two pages, and 15 fit in four.
    QTest::addColumn<int>("supplements");
    QTest::addColumn<int>("mostPages");
    QTest::newRow("4") << 4 << 2;
    QTest::newRow("6") << 6 << 2;
    QTest::newRow("15") << 15 << 4;
}

// Only the scheduled supplements print, each row whole on one page with its refill date, and a
// heading never ends a page.
void TestReportsOffice::surveyReportPrintsItsRowsWhole() {
    QFETCH(int, supplements);
    QFETCH(int, mostPages);
    if (m_engine->converter().officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    ReportWorld w(m_engine);
    // The scheduled date string sets the refill date, and the report must render it as 1 March
    // 2027 in the long format checked below.
    w.schedule(supplements, QStringLiteral("2027-03-01 00:00:00"));
    const QString paper = QDir(m_cache.path()).filePath(QStringLiteral("rows-%1.pdf").arg(supplements));
    m_engine->printer().setOutputFileName(paper);
    m_engine->beginPrintRun();
    w.run(ReportKinds::PLReport, PrintMethods::Print);
    m_engine->endPrintRun();
    QCOMPARE(w.env.messages.texts(), QStringList());
    QPdfDocument pdf;
    QCOMPARE(pdf.load(paper), QPdfDocument::Error::None);
    QVERIFY2(pdf.pageCount() <= mostPages, qPrintable(QString::number(pdf.pageCount())));
    QStringList pages;
    for (int p = 0; p < pdf.pageCount(); ++p)
        pages << pdf.getAllText(p).text().simplified();
    const QString runsOut =
        QStringLiteral("Runs out about %1.").arg(QLocale().toString(QDate(2027, 3, 1), QLocale::LongFormat));
    // One "Runs out about" sentence per supplement means no row is missing and no extra row is
    // printed.
    QCOMPARE(pages.join(u' ').count(runsOut), supplements);
    for (int i = 0; i < supplements; ++i) {
        // These ids are what the test expects to find, not values it reads back. With 4
        // supplements, (i*11)%4 gives 0, 3, 2, 1, which yields the ids 500, 479, 486 and 493.
        // Because 11 shares no factor with 4, 6 or 15, each i gives a different id.
        const int id = 500 - 7 * ((i * 11) % supplements);
        // The program table's row: the name, how to take it and the refill date on one page.
        const QString row = QStringLiteral("Take %1 daily %2").arg(id).arg(runsOut);
        // The search runs page by page, so a row split across a page break has its parts on two
        // pages and fails the check.
        QVERIFY2(std::any_of(pages.begin(), pages.end(), [&](const QString& p) { return p.contains(row); }),
                 qPrintable(row));
    }
    for (const QString& page : pages) {
        // Neither heading may be the last text on a page, since that would leave the heading cut
        // off from its rows.
        QVERIFY2(!page.endsWith(QLatin1String("Supplements the survey points to")), qPrintable(page.right(200)));
        QVERIFY2(!page.endsWith(QLatin1String("Daily schedule")), qPrintable(page.right(200)));
    }
}

void TestReportsOffice::paperFormsPrintTheirCopies() {
    if (m_engine->converter().officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    // Prints the blank scheduler with the given copy count to its own file and returns the page
    // count, or -1 when the PDF cannot be loaded.
    auto pages = [this](int copies) {
        const QString paper = QDir(m_cache.path()).filePath(QStringLiteral("forms-%1.pdf").arg(copies));
        m_engine->printer().setOutputFileName(paper);
        PrintBlankScheduler(*m_engine, builtProgramFolder(), copies);
        QPdfDocument pdf;
        return pdf.load(paper) == QPdfDocument::Error::None ? pdf.pageCount() : -1;
    };
    const int one = pages(1);
    QVERIFY(one > 0);
    // Three copies must give exactly three times the pages of one, so each copy is complete.
    QCOMPARE(pages(3), 3 * one);
    // The printer keeps the copies it had: the next job is one copy again.
    QCOMPARE(m_engine->printer().copyCount(), 1);
}

void TestReportsOffice::aPreviewOpensAtOnceAndReplacesItsCopy() {
    if (m_engine->converter().officeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    ReportWorld w(m_engine);
    const QString paper = QDir(m_cache.path()).filePath(QStringLiteral("no-paper.pdf"));
    m_engine->printer().setOutputFileName(paper);
    QList<QUrl> opened;
    // Records the URLs instead of opening them on the desktop, and reports success to the engine.
    m_engine->openUrl = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };

    w.run(ReportKinds::PLReport, PrintMethods::Preview, true, true);
    QCOMPARE(w.env.messages.texts(), QStringList());
    // This uses a plain QCOMPARE with no waiting, so the preview must already be open when run
    // returns.
    QCOMPARE(openPreviews().size(), 1);
    PdfPreview* first = openPreviews().first();
    QCOMPARE(first->windowTitle(), QStringLiteral("Survey Report - Jane Patient"));
    QVERIFY(first->document()->pageCount() >= 1);
    const QString copy = QDir(m_engine->workFolder()).filePath(QStringLiteral("_rpttmp.odt"));
    const QString copyPdf = QDir(m_engine->workFolder()).filePath(QStringLiteral("_rpttmp.pdf"));
    // The filled copy stays in the work folder under a fixed name, which lets the next preview
    // replace it.
    QVERIFY(QFileInfo::exists(copy));
    // The preview shows the filled document.
    QVERIFY(pdfText(copyPdf).contains(QLatin1String("Jane Patient")));
    QVERIFY(!QFileInfo::exists(paper)); // a preview prints no education documents

    // The next preview replaces the copy and the window.
    w.env.session->CurrentPatientName = QStringLiteral("John Second");
    w.run(ReportKinds::PLReport, PrintMethods::Preview);
    QTRY_COMPARE(openPreviews().size(), 1);
    QVERIFY(openPreviews().first() != first);
    QVERIFY(pdfText(copyPdf).contains(QLatin1String("John Second")));
    // The old patient's name must be gone, so the copy was overwritten rather than added to.
    QVERIFY(!pdfText(copyPdf).contains(QLatin1String("Jane Patient")));

    // "Open in Word Processor" hands the filled copy to the desktop.
    auto* editor = openPreviews().first()->findChild<QPushButton*>(QStringLiteral("cmdOpenEditor"));
    QVERIFY(editor);
    editor->click();
    // Exactly one URL is handed over: the filled .odt copy as a file URL, not the preview PDF.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(copy)});
    openPreviews().first()->close();
}

void TestReportsOffice::withoutLibreOfficeNothingIsPrintedOrShown() {
    // The office path is in a folder that is never created, so this engine has no program to
    // start.
    auto missing = engine(QDir(m_cache.path()).filePath(QStringLiteral("no-office/soffice")));
    ReportWorld w(missing);
    const QString paper = QDir(m_cache.path()).filePath(QStringLiteral("missing-office.pdf"));
    missing->printer().setOutputFileName(paper);
    // ErrorTrap::fourLines builds the expected message from the error number, the text, and the
    // form and handler names, and each run must show exactly this one message.
    const QString text = ErrorTrap::fourLines(
        ErrorNumber::OfficeMissing,
        QStringLiteral("LibreOffice is not installed on this computer, so documents cannot be printed or shown. "
                       "Install LibreOffice Writer (the package libreoffice-writer-nogui will do) and try again."),
        QStringLiteral("frmPrintReport"), QStringLiteral("cmdOk_Click"));
    // The windows already open are counted first, so leftovers from earlier tests do not affect
    // the check after the loop.
    const int previews = openPreviews().size();
    for (const QString& method : {PrintMethods::Print, PrintMethods::Preview}) {
        // Messages are cleared before each method so that every run must show exactly one message.
        w.env.messages.clear();
        w.run(ReportKinds::PLReport, method, true, true);
        QCOMPARE(w.env.messages.texts(), QStringList{text});
    }
    QVERIFY(!QFileInfo::exists(paper));
    QCOMPARE(openPreviews().size(), previews);
    // No exit code was recorded, so the program kept running after the error.
    QCOMPARE(w.env.exitCodes, QList<int>());
    // The trap logged it for support, and the program went on.
    QCOMPARE(w.env.db
                 .scalar(QStringLiteral("SELECT count(*) FROM Errorfile WHERE ErrNum = ?"),
                         {int(ErrorNumber::OfficeMissing)})
                 .toInt(),
             2);
}

// QTEST_MAIN creates the application object the preview windows need, then runs the slots.
QTEST_MAIN(TestReportsOffice)
#include "tst_reports_office.moc"
