// Checks the delivered documents and media in the built program folder: every report
// template holds every bookmark its writer fills, every group has both education documents,
// the paper survey form holds every question, every catalogue tab sheet was generated, and
// every picture and sound the program names is there and readable.
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

namespace {

// The program looks its files up without regard to case; so does this test.
QString findNoCase(const QString& folder, const QString& name) {
    // Scans only the plain files directly in the folder and returns the first whose name equals
    // the wanted one ignoring case. It returns an empty string when the folder is absent or
    // nothing matches, and every caller treats that as a missing file.
    for (const QString& entry : QDir(folder).entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(entry);
    }
    return {};
}

// Joins the relative path onto the built program folder without checking that it exists, so a
// missing folder surfaces later as an empty lookup.
QString programPath(const QString& sub) {
    return QDir(builtProgramFolder()).filePath(sub);
}

// What the tests need of a flat ODF text document.
struct OdfText {
    // Left empty only when the XML parsed cleanly and an office:text body was seen; callers check
    // it before trusting the lists.
    QString error;
    QStringList bookmarks;  // point bookmarks and bookmark starts, in document order
    QStringList paragraphs; // the text of every paragraph and heading, in document order
};

// Streams the XML once. Bookmarks are collected wherever they occur, and paragraph text is
// gathered only between an outermost text:p or text:h and its close.
OdfText readOdf(const QString& path) {
    OdfText doc;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        doc.error = QStringLiteral("cannot read ") + path;
        return doc;
    }
    QXmlStreamReader xml(&file);
    bool sawBody = false;
    int depth = 0; // nesting of text:p / text:h, so a frame inside a paragraph keeps its own text
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            // Matches the local name "text" in the office namespace, so it recognises the body
            // element and not other elements called text.
            if (name == u"text" && xml.namespaceUri() == u"urn:oasis:names:tc:opendocument:xmlns:office:1.0")
                sawBody = true;
            // The attribute is looked up by its qualified name, so a document that binds the text
            // namespace to another prefix yields empty names here.
            if (name == u"bookmark" || name == u"bookmark-start")
                doc.bookmarks << xml.attributes().value(QStringLiteral("text:name")).toString();
            if (name == u"p" || name == u"h") {
                // Only the outermost paragraph clears the buffer, so text of a paragraph nested
                // inside another is appended to the enclosing one rather than recorded separately.
                if (depth++ == 0)
                    current.clear();
            } else if (name == u"s" || name == u"tab") {
                current += QLatin1Char(' ');
            } else if (name == u"line-break") {
                // simplified() later turns this newline into a space, so a paragraph written as
                // Upon, line break, Arising is stored as "Upon Arising".
                current += QLatin1Char('\n');
            }
        } else if (xml.isCharacters() && depth > 0) {
            current += xml.text();
        } else if (xml.isEndElement() && (name == u"p" || name == u"h")) {
            // A paragraph is recorded only when the outermost one closes, with whitespace runs
            // collapsed and ends trimmed.
            if (--depth == 0)
                doc.paragraphs << current.simplified();
        }
    }
    // An XML error takes precedence over the missing-body message, so only one reason is reported.
    if (xml.hasError())
        doc.error = path + QStringLiteral(": ") + xml.errorString();
    else if (!sawBody)
        doc.error = path + QStringLiteral(": no office:text body");
    return doc;
}

// The range is inclusive, so numbered("Sup", 1, 15) gives Sup1 through Sup15, and first greater
// than last gives an empty list.
QStringList numbered(const QString& prefix, int first, int last) {
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << prefix + QString::number(i);
    return names;
}

// CoFaxLine holds the fax label and number, so a clinic without a fax prints neither.
const QStringList kClinic = {"CoName", "CoAddress", "CoCityStZip", "CoPhone", "CoFax", "CoFaxLine"};
const QStringList kConcerns = {"TopOneGroup", "TopTwoGroup",  "TopOneScore",
                               "TopTwoScore", "GroupOneText", "GrouptwoText"};

QStringList complaintLines() {
    // Yields ten names: Comp1 to Comp5, then Comp1Sups to Comp5Sups.
    QStringList names = numbered("Comp", 1, 5);
    for (int k = 1; k <= 5; ++k)
        names << QStringLiteral("Comp%1Sups").arg(k);
    return names;
}

// Row numbers start at zero and names are emitted row by row. For example, scheduleRows(2,
// {"Prot","Sup"}) gives Prot0, Sup0, Prot1, Sup1.
QStringList scheduleRows(int rows, const QStringList& lists) {
    QStringList names;
    for (int i = 0; i < rows; ++i) {
        for (const QString& list : lists)
            names << list + QString::number(i);
    }
    return names;
}

// The group codes, their display names and the two education documents of each.
struct Group {
    const char* code;
    const char* title;
    const char* patient;
    const char* clinician;
};
// Fifteen entries, each producing a patient row and a clinician row in educationDocuments_data,
// thirty rows in all.
const Group kGroups[] = {
    {"G1", "Group 1 - Sympathetic Dominance", "PEG1.edx", "DRG1.edx"},
    {"G2", "Group 2 - Parasympathetic Dominance", "PEG2.edx", "DRG2.edx"},
    {"G3", "Group 3 - Sugar Handling", "PEG3.edx", "DRG3.edx"},
    {"G4", "Group 4 - Cardio-Vascular", "PEG4.edx", "DRG4.edx"},
    {"G5", "Group 5 - Biliary/Liver", "PEG5.edx", "DRG5.edx"},
    {"G6", "Group 6 - Digestive", "PEG6.edx", "DRG6.edx"},
    {"G7a", "Group 7a - Endocrine - Hyperthyroid", "PEG7a.edx", "DRG7a.edx"},
    {"G7b", "Group 7b - Endocrine - Hypothyroid", "PEG7b.edx", "DRG7b.edx"},
    {"G7c", "Group 7c - Endocrine - Hyperpituitary", "PEG7c.edx", "DRG7c.edx"},
    {"G7d", "Group 7d - Endocrine - Hypopituitary", "PEG7d.edx", "DRG7d.edx"},
    {"G7e", "Group 7e - Endocrine - Hyperadrenal", "PEG7e.edx", "DRG7e.edx"},
    {"G7f", "Group 7f - Endocrine - Hypoadrenal", "PEG7f.edx", "DRG7f.edx"},
    {"G8", "Group 8 - Vitamin B Deficiency", "PEG8.edx", "DRG8.edx"},
    {"GF", "Female Only", "PEGf.edx", "DRGf.edx"},
    {"GM", "Male Only", "PEGm.edx", "DRGm.edx"},
};

// A shipped document is the program's name with its extension replaced by .fodt.
QString shippedName(const QString& programName) {
    // completeBaseName drops only the last extension, so "PEG1.edx" becomes "PEG1.fodt" and
    // "a.b.doc" would become "a.b.fodt".
    return QFileInfo(programName).completeBaseName() + ".fodt";
}

struct Wave {
    QString error;
    // A format of zero after reading means no usable fmt chunk was found; readWave relies on this
    // to report the file.
    int format = 0, channels = 0, rate = 0, bits = 0;
    qint64 dataBytes = 0;
};

Wave readWave(const QString& path) {
    Wave w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        w.error = QStringLiteral("cannot read");
        return w;
    }
    const QByteArray b = f.readAll();
    // A RIFF file starts with "RIFF", a four-byte size, then the form type at offset 8, which must
    // be "WAVE".
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") {
        w.error = QStringLiteral("not a RIFF WAVE file");
        return w;
    }
    // Each chunk has an eight-byte header holding a four-byte id and a little-endian size. The
    // loop stops once another header would not fit, which also ends it when a huge size jumps past
    // the end.
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(b.constData() + at + 4);
        // The size and bounds checks keep every field read below inside the buffer. Bits per
        // sample sits at body offset 14, after the byte rate and block align, which are skipped.
        if (id == "fmt " && size >= 16 && at + 24 <= b.size()) {
            w.format = qFromLittleEndian<quint16>(b.constData() + at + 8);
            w.channels = qFromLittleEndian<quint16>(b.constData() + at + 10);
            w.rate = qFromLittleEndian<quint32>(b.constData() + at + 12);
            w.bits = qFromLittleEndian<quint16>(b.constData() + at + 22);
        } else if (id == "data") {
            // Clamped to the bytes actually present, so a truncated file reports its real sound
            // length rather than the declared one.
            w.dataBytes = qMin<qint64>(size, b.size() - at - 8);
        }
        // Chunk bodies are padded to an even length. For example, a 17-byte chunk at offset 12
        // puts the next header at 12 + 8 + 17 + 1 = 38.
        at += 8 + size + (size & 1);
    }
    if (w.format == 0 || w.dataBytes == 0)
        w.error = QStringLiteral("no fmt or data chunk");
    return w;
}

} // namespace

// Each _data slot supplies rows to the slot of the same name, which reads them with QFETCH.
class tst_content_docs : public QObject {
    Q_OBJECT
private slots:
    void templateBookmarks_data();
    void templateBookmarks();
    void educationDocuments_data();
    void educationDocuments();
    void surveyFormHoldsEveryQuestion();
    void blankSchedulerForm();
    void everyTabSheetGenerated();
    void pictures_data();
    void pictures();
    void sounds_data();
    void sounds();
    void busyAnimation();
};

void tst_content_docs::templateBookmarks_data() {
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QStringList>("bookmarks");
    const QStringList timesOfDay = {"rptUA",      "rptBF",     "rptTenAM",   "rptLunch",
                                    "rptThreePM", "rptSupper", "rptSevenPM", "rptBS"};
    // The survey report needs 6 + 2 + 6 + 15 + 15 × 12 + 10 + 1 = 220 bookmarks, with the schedule
    // rows numbered 0 to 14.
    QTest::newRow("survey report") << "PLReport.doc"
                                   << kClinic + QStringList{"PTName", "PracName"} + kConcerns + numbered("Sup", 1, 15) +
                                          scheduleRows(15, QStringList{"SelSup", "SupInst", "PtSupname", "PtSupInfo"} +
                                                               timesOfDay) +
                                          complaintLines() + QStringList{"ReferralSigns"};
    // This row lists 34 names and leaves out the clinic block.
    QTest::newRow("review report") << "PLDocReport.doc"
                                   << QStringList{"PTName"} + kConcerns + numbered("Sup", 1, 15) + complaintLines() +
                                          QStringList{"ReferralSigns", "DoseWarnings"};
    // Needs 6 + 1 + 20 = 27 bookmarks, with Prot0 to Prot9 and Sup0 to Sup9 interleaved by row.
    QTest::newRow("protocol report") << "ProtReport.doc"
                                     << kClinic + QStringList{"PracName"} + scheduleRows(10, {"Prot", "Sup"});
    // The wizard writer spells most time-of-day bookmarks in lower case.
    QTest::newRow("wizard report") << "PLWizReport.doc"
                                   << kClinic + QStringList{"PTName", "PracName"} +
                                          scheduleRows(10,
                                                       {"SelSup", "SupInst", "PtSupInfo", "rptUA", "rptbf", "rpttenam",
                                                        "rptlunch", "rptThreePM", "rptsupper", "rptsevenpm", "rptbs"});
}

void tst_content_docs::templateBookmarks() {
    QFETCH(QString, templateName);
    QFETCH(QStringList, bookmarks);
    // For example, "PLReport.doc" is looked for as PLReport.fodt in the templates folder, in any
    // letter case.
    const QString path = findNoCase(programPath("templates"), shippedName(templateName));
    QVERIFY2(!path.isEmpty(), qPrintable("no template for " + templateName));
    const OdfText doc = readOdf(path);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));

    // The filler matches names without regard to case, so two names that differ only in
    // case would leave it guessing.
    QSet<QString> present;
    QStringList clashes;
    for (const QString& name : doc.bookmarks) {
        // The later of two equal names is reported. An exact repeat counts, and so does "CoName"
        // followed by "coname", which lists "coname".
        if (present.contains(name.toLower()))
            clashes << name;
        present.insert(name.toLower());
    }
    QVERIFY2(clashes.isEmpty(), qPrintable("bookmarks named twice: " + clashes.join(", ")));
    QStringList missing;
    for (const QString& name : bookmarks) {
        // Compared in lower case, so a required "rptbf" is satisfied by a template bookmark
        // "rptBF".
        if (!present.contains(name.toLower()))
            missing << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable("missing bookmarks: " + missing.join(", ")));
}

void tst_content_docs::educationDocuments_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("groupTitle");
    QTest::addColumn<QString>("audience");
    for (const Group& g : kGroups) {
        // The program also asks for these names in lower case.
        QTest::addRow("%s patient", g.code)
            << QString::fromLatin1(g.patient).toLower() << g.title << "Patient education";
        QTest::addRow("%s clinician", g.code) << QString::fromLatin1(g.clinician) << g.title << "Clinician education";
    }
}

void tst_content_docs::educationDocuments() {
    QFETCH(QString, fileName);
    QFETCH(QString, groupTitle);
    QFETCH(QString, audience);
    const QString path = findNoCase(programPath("documents"), shippedName(fileName));
    QVERIFY2(!path.isEmpty(), qPrintable("no document for " + fileName));
    const OdfText doc = readOdf(path);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));

    // The right document for the right group and reader, and a real text rather than a stub.
    const QString text = doc.paragraphs.join(QLatin1Char('\n'));
    QVERIFY2(text.contains(groupTitle), qPrintable(fileName + " does not name " + groupTitle));
    QVERIFY2(text.contains(audience, Qt::CaseInsensitive), qPrintable(fileName + " is not marked " + audience));
    // Counts runs of non-whitespace, so 250 words is a floor that a short placeholder text fails.
    const qsizetype words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
    QVERIFY2(words >= 250, qPrintable(QStringLiteral("%1 holds only %2 words").arg(fileName).arg(words)));
}

void tst_content_docs::surveyFormHoldsEveryQuestion() {
    // The questions come from the source tree rather than the built folder, so the form is checked
    // against the authoritative list.
    QFile captions(QDir(sourceFolder()).filePath("share/survey/questions.txt"));
    QVERIFY(captions.open(QIODevice::ReadOnly | QIODevice::Text));
    // Text mode strips carriage returns, and blank lines are dropped before the exact count of 224
    // is checked.
    const QStringList lines = QString::fromUtf8(captions.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 224);

    const QString path = findNoCase(programPath("forms"), shippedName("SSF.lsl"));
    QVERIFY2(!path.isEmpty(), "no symptom survey form");
    const OdfText form = readOdf(path);
    QVERIFY2(form.error.isEmpty(), qPrintable(form.error));

    // Each question appears as its number followed by its phrase, in question order.
    qsizetype at = 0;
    for (const QString& line : lines) {
        // For example, the line "12 Feel tired" splits into "12" and "Feel tired". The phrase is
        // simplified to match the form's stored paragraphs.
        const QString number = line.section(QLatin1Char(' '), 0, 0);
        const QString phrase = line.section(QLatin1Char(' '), 1).simplified();
        bool found = false;
        // The search position is not reset between questions, so each question must appear at or
        // after the previous match. The number must be a paragraph of its own, immediately
        // followed by the phrase paragraph.
        for (; at + 1 < form.paragraphs.size(); ++at) {
            if (form.paragraphs.at(at) == number && form.paragraphs.at(at + 1) == phrase) {
                found = true;
                break;
            }
        }
        QVERIFY2(found, qPrintable("question missing or out of order on the form: " + line));
    }
}

void tst_content_docs::blankSchedulerForm() {
    const QString path = findNoCase(programPath("forms"), shippedName("BlankPL.doc"));
    QVERIFY2(!path.isEmpty(), "no blank scheduler form");
    const OdfText form = readOdf(path);
    QVERIFY2(form.error.isEmpty(), qPrintable(form.error));
    // Each time label must be a whole paragraph equal to it after simplification; text merely
    // containing the label does not count.
    for (const char* time :
         {"Upon Arising", "Breakfast", "10 A.M.", "Lunch", "3 P.M.", "Supper", "7 P.M.", "Before Sleep"})
        QVERIFY2(form.paragraphs.contains(QLatin1String(time)), time);
}

void tst_content_docs::everyTabSheetGenerated() {
    QFile source(QDir(sourceFolder()).filePath("share/catalogue/vitamins.json"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // A parse failure or a missing "Vitamins" key yields an empty array, which the next check
    // rejects.
    const QJsonArray products = QJsonDocument::fromJson(source.readAll()).object().value("Vitamins").toArray();
    QVERIFY(!products.isEmpty());

    // The negative lookahead keeps the page-tree node, whose type is /Pages, out of the count of
    // page objects.
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?!s)"));
    QStringList faults;
    int sheets = 0;
    for (const QJsonValue& value : products) {
        const QString name = value.toObject().value("TabSheetName").toString().trimmed();
        // Products without a sheet name are skipped and not counted toward the sheets total.
        if (name.isEmpty())
            continue;
        ++sheets;
        const QString path = findNoCase(programPath("Tabsheets"), name);
        if (path.isEmpty()) {
            faults << name + " missing";
            continue;
        }
        QFile pdf(path);
        if (!pdf.open(QIODevice::ReadOnly)) {
            faults << name + " unreadable";
            continue;
        }
        const QByteArray data = pdf.readAll();
        if (!data.startsWith("%PDF-"))
            faults << name + " is not a PDF";
        else if (const auto pages = QString::fromLatin1(data).count(pageObject); pages != 1)
            faults << QStringLiteral("%1 has %2 pages").arg(name).arg(pages);
    }
    // Ensures that a catalogue with no sheet names at all cannot pass without checking anything.
    QVERIFY(sheets > 0);
    // Every product is checked before failing, so one run lists all missing or faulty sheets
    // together.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

void tst_content_docs::pictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sameSizeAs"); // pictures swapped in place must match
    QTest::newRow("splash") << "Splash.jpg"
                            << "";
    QTest::newRow("banner") << "Banner.jpg"
                            << "";
    QTest::newRow("logo") << "Logo.png"
                          << "";
    QTest::newRow("bar background") << "lbar.jpg"
                                    << "";
    QTest::newRow("group header") << "topbar.jpg"
                                  << "topbarhover.jpg";
    QTest::newRow("scroll up") << "scrollup.jpg"
                               << "scrolluphover.jpg";
    QTest::newRow("scroll down") << "scrolldown.jpg"
                                 << "scrolldownhover.jpg";
    // Compares the two scroll pictures with each other, on top of each being checked against its
    // hover picture in the rows above.
    QTest::newRow("scroll buttons") << "scrollup.jpg"
                                    << "scrolldown.jpg";
    QTest::newRow("message button") << "MCRButton.jpg"
                                    << "MCRButtonRed.jpg";
    QTest::newRow("reminder background") << "RedWaterFace.jpg"
                                         << "";
    QTest::newRow("tray icon") << "NudgelyTray1.png"
                               << "NudgelyTray2.png";
}

void tst_content_docs::pictures() {
    QFETCH(QString, name);
    QFETCH(QString, sameSizeAs);
    const QString media = programPath("media");
    // An empty lookup result gives a null image, so a missing file and an undecodable one fail the
    // same check.
    const QImage picture(findNoCase(media, name));
    QVERIFY2(!picture.isNull(), qPrintable(name + " missing or unreadable"));
    if (!sameSizeAs.isEmpty()) {
        const QImage other(findNoCase(media, sameSizeAs));
        QVERIFY2(!other.isNull(), qPrintable(sameSizeAs + " missing or unreadable"));
        QCOMPARE(other.size(), picture.size());
    }
}

void tst_content_docs::sounds_data() {
    QTest::addColumn<QString>("name");
    // The upper-case extension is still found because lookup ignores case.
    QTest::newRow("introduction") << "Intro.WAV";
    QTest::newRow("greeting") << "Greeting.wav";
    QTest::newRow("goodbye") << "Goodbye.wav";
    QTest::newRow("reminder") << "Reminder.wav";
}

void tst_content_docs::sounds() {
    QFETCH(QString, name);
    const QString path = findNoCase(programPath("media"), name);
    QVERIFY2(!path.isEmpty(), qPrintable(name + " missing"));
    const Wave w = readWave(path);
    QVERIFY2(w.error.isEmpty(), qPrintable(name + ": " + w.error));
    // Plain PCM plays everywhere; a greeting is a moment, not a song.
    QCOMPARE(w.format, 1);
    QVERIFY(w.channels == 1 || w.channels == 2);
    QVERIFY(w.bits == 8 || w.bits == 16);
    // Bytes per second is rate × channels × bytes per sample. For example, 44100 Hz stereo 16-bit
    // gives 176400, so 352800 data bytes last 2.0 s. A zero rate gives an infinite duration, which
    // fails the range check.
    const double seconds = double(w.dataBytes) / (w.rate * w.channels * (w.bits / 8));
    QVERIFY2(seconds >= 0.3 && seconds <= 8.0, qPrintable(QStringLiteral("%1 lasts %2 s").arg(name).arg(seconds)));
}

void tst_content_docs::busyAnimation() {
    QFile avi(findNoCase(programPath("media"), "brwico.avi"));
    QVERIFY2(avi.open(QIODevice::ReadOnly), "brwico.avi missing");
    const QByteArray b = avi.readAll();
    QVERIFY(b.startsWith("RIFF") && b.mid(8, 4) == "AVI ");
    // Takes the first "avih" bytes anywhere in the file as the main header chunk.
    const qsizetype header = b.indexOf("avih");
    // Requires enough bytes after the chunk header for the frame-count field read next.
    QVERIFY(header > 0 && header + 32 <= b.size());
    // The total frame count follows four 32-bit fields in the header body, that is, 16 bytes after
    // the 8-byte chunk header.
    const quint32 frames = qFromLittleEndian<quint32>(b.constData() + header + 8 + 16);
    QVERIFY2(frames >= 2, "an animation needs frames");
    QVERIFY2(b.contains("movi") && b.contains("idx1"), "frames or index missing");
}

// QTEST_MAIN supplies main() and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_content_docs)
#include "tst_content_docs.moc"
