// The ODF filler: text lands right after its bookmark exactly as given, in the body and in
// headers and footers, names match without regard to case, a range bookmark goes with what it
// holds, packages are read and written, and the file a document came from never changes.
#include "core/AppError.h"
#include "reports/OdfDocument.h"
#include "reports/OdfText.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

namespace {

// A flat document with a bookmark in the body, one in a range, and one in the page footer.
const QByteArray kFlat = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta><meta:generator xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0">test</meta:generator></office:meta>
 <office:styles><style:style style:name="Body" style:family="paragraph"/></office:styles>
 <office:automatic-styles><style:page-layout style:name="pm1"/></office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1">
   <style:footer><text:p>Page of <text:bookmark text:name="FooterName"/></text:p></style:footer>
  </style:master-page>
 </office:master-styles>
 <office:body>
  <office:text>
   <text:p text:style-name="Body">Name: <text:bookmark text:name="PTName"/></text:p>
   <text:p>Phone <text:bookmark text:name="CoPhone"/><text:bookmark-start text:name="CoFaxLine"/> Fax <text:bookmark text:name="CoFax"/><text:bookmark-end text:name="CoFaxLine"/> end</text:p>
  </office:text>
 </office:body>
</office:document>
)";

QByteArray sha(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QByteArray zipEntry(const QString& odt, const QString& name);

} // namespace

// Each slot builds its own OdfDocument, either from kFlat or from the built survey template, so no
// slot sees text written by another.
class TestOdfDocument : public QObject {
    Q_OBJECT
private slots:
    void textLandsAfterItsBookmarkAsGiven_data();
    void textLandsAfterItsBookmarkAsGiven();
    void bookmarksMatchWithoutCaseInBodyAndFooter();
    void aRangeGoesWithWhatItHolds();
    void missingThingsAreTheirOwnErrors();
    void packagesRoundTripAndTheSourceStaysAsItWas();
};

// The rows cover characters that are markup in XML, runs of blanks, blanks at both ends, tab and
// line breaks, and characters beyond Latin, including one outside the Basic Multilingual Plane
// that QString holds as a surrogate pair.
void TestOdfDocument::textLandsAfterItsBookmarkAsGiven_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Jane Q. Patient");
    QTest::newRow("markup characters") << QStringLiteral("A&B <Clinic> \"Best\" 'care'");
    QTest::newRow("two blanks between sentences") << QStringLiteral("First.  Second.   Third.");
    QTest::newRow("leading and trailing blanks") << QStringLiteral("  indented and trailing ");
    QTest::newRow("tab and line breaks") << QStringLiteral("one\ttwo\nthree\r\nfour");
    QTest::newRow("beyond Latin") << QStringLiteral(u"Zoë Ødegård 😀 ünïcödé");
}

void TestOdfDocument::textLandsAfterItsBookmarkAsGiven() {
    QFETCH(QString, text);
    // The second argument names the document in error descriptions, as the missing-bookmark check
    // in missingThingsAreTheirOwnErrors shows with "test.fodt".
    OdfDocument doc = OdfDocument::fromFlatXml(kFlat, QStringLiteral("test.fodt"));
    doc.insertAfter(QStringLiteral("PTName"), text);
    // odfParagraphs turns the flat XML back into one string per paragraph, and the comparison
    // below is on whole strings, so a trimmed, collapsed or reordered blank fails the row.
    const QStringList paragraphs = odfParagraphs(doc.flatXml());
    // A Windows line end is one line break, as any other.
    const QString expected =
        QStringLiteral("Name: ") + QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // For the tab row, "one\ttwo\nthree\r\nfour" is expected back as "Name:
    // one\ttwo\nthree\nfour". On failure every paragraph is printed, joined with '|'.
    QVERIFY2(paragraphs.contains(expected), qPrintable(paragraphs.join(QLatin1Char('|'))));
}

void TestOdfDocument::bookmarksMatchWithoutCaseInBodyAndFooter() {
    OdfDocument doc = OdfDocument::fromFlatXml(kFlat, QStringLiteral("test.fodt"));
    // The list runs in document order, and the master page's footer comes before the body. The
    // range CoFaxLine is listed once, although it has both a start and an end tag.
    QCOMPARE(doc.bookmarks(),
             (QStringList{QStringLiteral("FooterName"), QStringLiteral("PTName"), QStringLiteral("CoPhone"),
                          QStringLiteral("CoFaxLine"), QStringLiteral("CoFax")}));
    // Both names differ from the stored ones only in letter case. One lands in the body and one in
    // the footer.
    doc.insertAfter(QStringLiteral("ptname"), QStringLiteral("Ann"));
    // The apostrophe has to come back as itself in the footer paragraph.
    doc.insertAfter(QStringLiteral("FOOTERNAME"), QStringLiteral("Ann's report"));
    const QStringList paragraphs = odfParagraphs(doc.flatXml());
    QVERIFY(paragraphs.contains(QStringLiteral("Name: Ann")));
    QVERIFY(paragraphs.contains(QStringLiteral("Page of Ann's report")));
}

void TestOdfDocument::aRangeGoesWithWhatItHolds() {
    OdfDocument doc = OdfDocument::fromFlatXml(kFlat, QStringLiteral("test.fodt"));
    doc.insertAfter(QStringLiteral("CoPhone"), QStringLiteral("555-0100"));
    doc.insertAfter(QStringLiteral("CoFax"), QStringLiteral("555-0199"));
    // withFax is taken after both fills but before the removal. The check below on withFax passes
    // only if removing from doc leaves this copy untouched.
    const OdfDocument withFax = doc;
    // The range CoFaxLine holds " Fax ", the CoFax bookmark and the text inserted after it. Taking
    // it out leaves "Phone ", the phone text and " end", which is exactly what the second check
    // expects.
    doc.removeBookmarked(QStringLiteral("CoFaxLine"));
    QVERIFY(odfParagraphs(withFax.flatXml()).contains(QStringLiteral("Phone 555-0100 Fax 555-0199 end")));
    QVERIFY(odfParagraphs(doc.flatXml()).contains(QStringLiteral("Phone 555-0100 end")));
    // A point bookmark has no range to take out.
    try {
        // A name that exists only as a point bookmark gives the same error number as a name that
        // is not there at all.
        doc.removeBookmarked(QStringLiteral("PTName"));
        QFAIL("a point bookmark was taken out");
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::BookmarkMissing);
    }
}

void TestOdfDocument::missingThingsAreTheirOwnErrors() {
    OdfDocument doc = OdfDocument::fromFlatXml(kFlat, QStringLiteral("test.fodt"));
    try {
        // CoName is not among the five bookmarks of kFlat.
        doc.insertAfter(QStringLiteral("CoName"), QStringLiteral("x"));
        QFAIL("a missing bookmark was filled");
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::BookmarkMissing);
        // The description quotes the bookmark name as asked and ends with the document name that
        // was given to fromFlatXml.
        QCOMPARE(e.description(), QStringLiteral("The bookmark \"CoName\" is not in the document test.fodt."));
    }
    // The temporary folder starts empty, so the path built on the next line names a file that does
    // not exist.
    QTemporaryDir dir;
    try {
        // A path with no file behind it reports DocumentNotFound, kept apart from DocumentFailed,
        // which the junk file below reports.
        OdfDocument::load(QDir(dir.path()).filePath(QStringLiteral("PLReport.fodt")));
        QFAIL("a missing file was opened");
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::DocumentNotFound);
    }
    const QString junk = QDir(dir.path()).filePath(QStringLiteral("junk.fodt"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file exists and is readable but holds no ODF document, so loading it must fail for its
    // content, not for its path.
    f.write("<html><body>not a document");
    f.close();
    try {
        OdfDocument::load(junk);
        QFAIL("a file that is no ODF document was opened");
    } catch (const AppError& e) {
        QCOMPARE(e.number(), ErrorNumber::DocumentFailed);
    }
}

// Uses the real template from the build folder, so the package writer is exercised with real
// styles, footers and bookmarks, not only kFlat.
void TestOdfDocument::packagesRoundTripAndTheSourceStaysAsItWas() {
    // The delivered survey report template, filled and packed, then read back as a package.
    const QString source = QDir(builtProgramFolder()).filePath(QStringLiteral("templates/PLReport.fodt"));
    // The hash is taken before load and compared again after save, which shows that neither
    // loading nor saving writes to the source file.
    const QByteArray before = sha(source);
    // sha returns an empty array when the file can't be opened, so this check stops the test if
    // the template is missing.
    QVERIFY(!before.isEmpty());
    OdfDocument flat = OdfDocument::load(source);
    flat.insertAfter(QStringLiteral("PTName"), QStringLiteral("Jane Patient"));
    QTemporaryDir dir;
    // The target ends in .odt, and the checks below expect a zip package there, not flat XML.
    const QString odt = QDir(dir.path()).filePath(QStringLiteral("_rpttmp.odt"));
    flat.save(odt);
    QCOMPARE(sha(source), before);

    // The mime type opens the package, stored as it is, so the file tells what it is.
    QFile packed(odt);
    QVERIFY(packed.open(QIODevice::ReadOnly));
    // 200 bytes covers the 30-byte fixed local header, the 8-byte entry name and the 39-byte mime
    // type: 30 + 8 + 39 = 77.
    const QByteArray head = packed.read(200);
    // These four bytes are the signature that opens a zip local file header.
    QVERIFY(head.startsWith("PK\x03\x04"));
    // In the zip format the entry name follows the 30-byte fixed header. With no extra field, the
    // stored bytes of the entry begin at 38 = 30 + 8.
    QCOMPARE(head.mid(30, 8), QByteArray("mimetype"));
    // The mime type must sit at offset 38 as plain bytes, which is only true if the entry is
    // stored without compression.
    QCOMPARE(head.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
    packed.close();

    // Reading the package back goes through the same load call as the flat source. isPackage tells
    // the two kinds apart.
    OdfDocument package = OdfDocument::load(odt);
    QVERIFY(package.isPackage());
    // The bookmark list must survive a full round trip, including footer bookmarks that live
    // outside content.xml.
    QCOMPARE(package.bookmarks(), flat.bookmarks());
    // zipEntry reads content.xml with libzip itself, so this check doesn't rely on OdfDocument's
    // own package reader.
    const QStringList body = odfParagraphs(zipEntry(odt, QStringLiteral("content.xml")));
    QVERIFY(body.contains(QStringLiteral("Jane Patient")));
    QVERIFY(!odfParagraphs(zipEntry(odt, QStringLiteral("styles.xml"))).isEmpty()); // the page footer went along

    // A package filled again keeps its parts and adds the new text.
    package.insertAfter(QStringLiteral("pracname"), QStringLiteral("Dr. Lee"));
    // The second fill uses "pracname" in lower case, so case-insensitive matching is also
    // exercised on a loaded package.
    const QString again = QDir(dir.path()).filePath(QStringLiteral("again.odt"));
    package.save(again);
    // content.xml must hold both the text from the first fill and the new text, so re-saving a
    // package keeps what it already had.
    const QStringList filled = odfParagraphs(zipEntry(again, QStringLiteral("content.xml")));
    QVERIFY(filled.contains(QStringLiteral("Jane Patient")));
    QVERIFY(filled.contains(QStringLiteral("Dr. Lee")));
}

namespace {

// One entry of a zip file, read with libzip directly rather than through the filler.
QByteArray zipEntry(const QString& odt, const QString& name) {
    // libzip writes its error code here when opening fails. The function then just returns an
    // empty array.
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(odt).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return {};
    QByteArray data;
    zip_stat_t st;
    zip_stat_init(&st);
    // An entry that isn't in the archive leaves data empty, the same result as an archive that
    // can't be opened.
    if (zip_stat(archive, name.toUtf8().constData(), 0, &st) == 0) {
        // The buffer is sized from the stored uncompressed size, so a full read must return
        // exactly that many bytes.
        data.resize(qsizetype(st.size));
        zip_file_t* entry = zip_fopen(archive, name.toUtf8().constData(), 0);
        // A short or failed read clears the buffer, so callers never see a partly read entry.
        if (!entry || zip_fread(entry, data.data(), st.size) != zip_int64_t(st.size))
            data.clear();
        if (entry)
            zip_fclose(entry);
    }
    // zip_discard closes the archive without writing anything back, which fits an archive opened
    // with ZIP_RDONLY.
    zip_discard(archive);
    return data;
}

} // namespace

// QTEST_MAIN creates the application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestOdfDocument)
#include "tst_odfdocument.moc"
