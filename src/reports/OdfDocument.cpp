/*
 * Loads an ODF text document either as one flat XML file or as a zip package whose content.xml and
 * styles.xml are kept as text parts. It indexes every bookmark in those parts by lower-case name,
 * with the character offsets of the bookmark, its range and the row or paragraph around it, and
 * records changes as edits against those offsets. The parsed text itself is never changed:
 * rendered() splices the edits into a copy of a part when the document is written, so every offset
 * taken at load time stays valid however many edits pile up. save() writes flat XML or a package,
 * splitting a flat document into package parts when needed, and writePackage() builds the zip.
 */
#include "reports/OdfDocument.h"

#include "core/AppError.h"
#include "core/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>
#include <zip.h>

namespace {

// Namespaces are matched by URI, never by prefix, since each document may choose its own prefixes.
const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
// The mimetype a text document carries; a package's mimetype entry is tested with startsWith, so a
// type that extends it, such as text-template, passes too.
const QString kTextMime = QStringLiteral("application/vnd.oasis.opendocument.text");

// Reading and format failures go out as DocumentFailed with the given message; failures to write a
// file use FileAccess instead.
AppError failed(const QString& text) {
    return AppError(ErrorNumber::DocumentFailed, text);
}

// Escapes a value for a double-quoted attribute: &, < and the double quote are enough there, so >
// and ' are left as they are.
QString escapeAttribute(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'"')
            out += QLatin1String("&quot;");
        else
            out += c;
    }
    return out;
}

// The text as paragraph content: markup escaped, blanks that XML would fold kept as <s/>,
// tabs and line breaks as their elements, characters XML cannot carry dropped.
QString textMarkup(const QString& text, const QString& prefix) {
    // Elements are written with the bookmark's own prefix for the text namespace, or unprefixed
    // when the bookmark was unprefixed, so they resolve to the same namespace as the bookmark.
    const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char(':');
    QString out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // A run of blanks is handled at once. Example: "a   b" gives "a <text:s text:c="2"/>b":
        // one literal blank, then the other two as a counted s element, since ODF folds a run of
        // blanks to one.
        if (c == u' ') {
            qsizetype run = 1;
            while (i + run < text.size() && text.at(i + run) == u' ')
                ++run;
            // A blank right after the bookmark may open the paragraph, where it would be dropped.
            qsizetype spaces = run;
            // At the very start (i == 0) every blank, even a single one, goes out as an s element;
            // elsewhere the first blank of a run stays literal.
            if (i > 0) {
                out += QLatin1Char(' ');
                --spaces;
            }
            if (spaces == 1)
                out += QStringLiteral("<%1s/>").arg(p);
            else if (spaces > 1)
                out += QStringLiteral("<%1s %1c=\"%2\"/>").arg(p).arg(spaces);
            i += run;
            continue;
        }
        // CR, LF and a CR LF pair each give one line break; the pair is taken as a unit by
        // skipping its LF here.
        if (c == u'\r' || c == u'\n') {
            out += QStringLiteral("<%1line-break/>").arg(p);
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\t') {
            out += QStringLiteral("<%1tab/>").arg(p);
        } else if (c == u'&') {
            out += QLatin1String("&amp;");
        } else if (c == u'<') {
            out += QLatin1String("&lt;");
        } else if (c == u'>') {
            out += QLatin1String("&gt;");
        } else if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
            // not allowed in XML
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // A surrogate pair is copied whole; a lone surrogate of either kind falls to the last
            // branch and is dropped, as it cannot be written as UTF-8.
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate()) {
            out += c;
        }
        ++i;
    }
    return out;
}

// Turns a libzip error code from zip_open into its message text; the zip_error_t is set up and
// torn down around the one call that reads it.
QString zipMessage(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// The top-level parts of a flat document: each child of the root with where it starts and ends.
struct FlatLayout {
    // Prefix of the root element, reused for the office namespace on the package roots built from
    // it.
    QString rootPrefix;
    QString version;
    QString mimeType;
    QString rootAttributes; // namespace declarations and attributes for the package roots
    // Local name of each office-namespace child of the root, mapped to the offset of its '<' and
    // the offset just past its end tag, so mid() on the same text gives the element with all its
    // markup.
    QHash<QString, std::pair<qsizetype, qsizetype>> children;
};

// Walks the rendered flat XML once with a depth count. At depth 1 it copies the root's namespace
// declarations and attributes, dropping office:mimetype, which goes into the package's mimetype
// entry instead, and noting office:version. At depth 2 it records where each child starts and, at
// its end tag, where it ends. A second child with the same local name replaces the first.
FlatLayout layoutOf(const QString& xml, const QString& name) {
    FlatLayout layout;
    QXmlStreamReader reader(xml);
    int depth = 0;
    qsizetype childStart = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            // characterOffset() after a start element points just past its '>'; searching back for
            // '<' finds where the tag opens.
            const qsizetype end = reader.characterOffset();
            if (depth == 1) {
                layout.rootPrefix = reader.prefix().toString();
                for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
                    layout.rootAttributes +=
                        ns.prefix().isEmpty() ? QStringLiteral(" xmlns=\"%1\"").arg(escapeAttribute(ns.namespaceUri()))
                                              : QStringLiteral(" xmlns:%1=\"%2\"")
                                                    .arg(ns.prefix().toString(), escapeAttribute(ns.namespaceUri()));
                }
                for (const QXmlStreamAttribute& a : reader.attributes()) {
                    if (a.namespaceUri() == kOfficeNs && a.name() == u"mimetype") {
                        layout.mimeType = a.value().toString();
                        continue;
                    }
                    // office:version is noted for the manifest and, unlike mimetype, also kept on
                    // the roots.
                    if (a.namespaceUri() == kOfficeNs && a.name() == u"version")
                        layout.version = a.value().toString();
                    layout.rootAttributes +=
                        QStringLiteral(" %1=\"%2\"").arg(a.qualifiedName().toString(), escapeAttribute(a.value()));
                }
            } else if (depth == 2) {
                childStart = xml.lastIndexOf(QLatin1Char('<'), end - 1);
            }
        } else if (reader.isEndElement()) {
            // Only office-namespace children are recorded, keyed by local name; any other child of
            // the root is carried into no package part.
            if (depth == 2 && reader.namespaceUri() == kOfficeNs)
                layout.children.insert(reader.name().toString(), {childStart, reader.characterOffset()});
            --depth;
        }
    }
    // A parse error also ends the loop through atEnd(); the throw discards whatever was gathered
    // up to then.
    if (reader.hasError())
        throw failed(QStringLiteral("%1 is no readable ODF document: %2 (line %3).")
                         .arg(name, reader.errorString())
                         .arg(reader.lineNumber()));
    return layout;
}

} // namespace

// A file beginning with the zip local-header signature is read as a package; anything else is read
// whole as flat XML. A package is read fully into memory and closed at once, so the file on disk
// is not used again.
OdfDocument OdfDocument::load(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw AppError(ErrorNumber::DocumentNotFound,
                       QStringLiteral("The document %1 cannot be found.").arg(info.fileName()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failed(QStringLiteral("The document %1 cannot be read: %2").arg(info.fileName(), file.errorString()));
    // peek() leaves the bytes in place, so readAll() on the flat path still gets the whole file.
    const QByteArray head = file.peek(4);
    if (!head.startsWith("PK\x03\x04"))
        return fromFlatXml(file.readAll(), info.fileName());
    file.close();

    OdfDocument doc;
    doc.m_name = info.fileName();
    doc.m_package = true;
    int code = 0;
    // The file is reopened through libzip by its encoded path, after the QFile was closed.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        throw failed(QStringLiteral("The document %1 cannot be read: %2").arg(doc.m_name, zipMessage(code)));
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    QString problem;
    // Every entry is copied into memory in archive order; the first entry that cannot be stat'ed
    // or read completely stops the loop, and the whole load fails.
    for (zip_int64_t i = 0; i < count && problem.isEmpty(); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            problem = QString::fromUtf8(zip_strerror(archive));
            break;
        }
        // Sized from the stat; zip_fread must return exactly that many bytes, so a short read
        // counts as a failure.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!entry || zip_fread(entry, data.data(), st.size) != zip_int64_t(st.size)) {
            problem = QString::fromUtf8(zip_strerror(archive));
            if (entry)
                zip_fclose(entry);
            break;
        }
        zip_fclose(entry);
        doc.m_entries.append({QString::fromUtf8(st.name), data});
    }
    // zip_discard closes the read-only archive without writing anything back.
    zip_discard(archive);
    if (!problem.isEmpty())
        throw failed(QStringLiteral("The document %1 cannot be read: %2").arg(doc.m_name, problem));

    // A package without a mimetype entry, or one whose type does not start with the text type, is
    // refused; with several entries named mimetype the last one decides.
    bool text = false;
    for (Entry& e : doc.m_entries) {
        if (e.name == u"mimetype")
            text = QString::fromUtf8(e.data).trimmed().startsWith(kTextMime);
    }
    if (!text)
        throw failed(QStringLiteral("The document %1 is no ODF text document.").arg(doc.m_name));
    // Only content.xml and styles.xml become searchable parts. Their raw bytes are dropped, and
    // Entry::part tells save() to write the rendered part in their place, while every other entry
    // is kept byte for byte.
    for (qsizetype i = 0; i < doc.m_entries.size(); ++i) {
        Entry& e = doc.m_entries[i];
        if (e.name == u"content.xml" || e.name == u"styles.xml") {
            e.part = int(doc.m_parts.size());
            doc.addPart(e.name, QString::fromUtf8(e.data));
            e.data.clear();
        }
    }
    // Reached when neither part is present: such a package has nothing a bookmark could be in.
    if (doc.m_parts.isEmpty())
        throw failed(QStringLiteral("The document %1 has no content.").arg(doc.m_name));
    return doc;
}

// The whole flat file is one part with an empty entry name, which indexPart takes as the sign of a
// flat document that needs an office:document root.
OdfDocument OdfDocument::fromFlatXml(const QByteArray& xml, const QString& name) {
    OdfDocument doc;
    doc.m_name = name;
    doc.addPart(QString(), QString::fromUtf8(xml));
    return doc;
}

// A minimal flat document with one empty paragraph, parsed like any other; it carries no
// bookmarks.
OdfDocument OdfDocument::blank() {
    return fromFlatXml(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
        " <office:body>\n  <office:text>\n   <text:p/>\n  </office:text>\n </office:body>\n</office:document>\n",
        QStringLiteral("Document1"));
}

// Parts are added through here so each one is indexed as it arrives; the index stored in
// Mark::part is the part's position in m_parts.
void OdfDocument::addPart(QString entry, QString text) {
    m_parts.append({std::move(entry), std::move(text), {}});
    indexPart(int(m_parts.size()) - 1);
}

// Scans one part with a stream reader, keeping a stack of open rows and paragraphs with the depth
// each one opened at. On each end tag the innermost open one is popped when its depth matches, and
// the point bookmarks met inside it get its span. A row closes after any paragraph inside it and
// so overwrites the paragraph's span, while a paragraph closing after a row leaves the row's span.
// m_marks spans all parts, so a name already seen in an earlier part is not taken again.
void OdfDocument::indexPart(int partIndex) {
    const QString& text = m_parts[partIndex].text;
    QXmlStreamReader reader(text);
    bool sawRoot = false;
    // The table rows and paragraphs open around the reader, with the bookmarks met inside.
    struct Open {
        bool row = false;
        qsizetype from = 0;
        QStringList marks;
    };
    QList<Open> open;
    int depth = 0;
    QList<int> openDepth;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            // depth is still that of the closing element here; it is lowered only after this
            // check.
            if (!openDepth.isEmpty() && openDepth.last() == depth) {
                const Open o = open.takeLast();
                openDepth.removeLast();
                for (const QString& key : o.marks) {
                    Mark& m = m_marks[key];
                    // The innermost table row wins; a paragraph only when there is none.
                    if (m.enclosingFrom < 0 || o.row) {
                        m.enclosingFrom = o.from;
                        // enclosingTo lies just past the end tag, so a removal takes the whole
                        // element including it.
                        m.enclosingTo = reader.characterOffset();
                    }
                }
            }
            --depth;
            continue;
        }
        if (!reader.isStartElement())
            continue;
        ++depth;
        {
            const bool row = reader.namespaceUri() == kTableNs && reader.name() == u"table-row";
            const bool paragraph = reader.namespaceUri() == kTextNs && (reader.name() == u"p" || reader.name() == u"h");
            if (row || paragraph) {
                // from is the offset of the element's opening '<', found by searching back from
                // just past its start tag.
                open.append({row, text.lastIndexOf(QLatin1Char('<'), reader.characterOffset() - 1), {}});
                openDepth.append(depth);
            }
        }
        if (!sawRoot) {
            // A flat file is a whole office document; a package part has its own root.
            const bool flat = m_parts[partIndex].entry.isEmpty();
            // The first element must be in the office namespace; a flat file's must also be
            // office:document, while a package part may have any office root.
            if (reader.namespaceUri() != kOfficeNs || (flat && reader.name() != u"document"))
                throw failed(QStringLiteral("%1 is no ODF text document.").arg(m_name));
            sawRoot = true;
            continue;
        }
        if (reader.namespaceUri() != kTextNs)
            continue;
        const QStringView element = reader.name();
        const bool point = element == u"bookmark";
        const bool start = element == u"bookmark-start";
        const bool end = element == u"bookmark-end";
        if (!point && !start && !end)
            continue;
        // Lookups use the lower-case key, while spelt keeps the document's spelling for
        // bookmarks() and for messages.
        const QString spelt = reader.attributes().value(kTextNs, QStringLiteral("name")).toString();
        const QString key = spelt.toLower();
        // Empty elements: the offset stands just after "/>"; the element opens at the last "<".
        const qsizetype after = reader.characterOffset();
        auto found = m_marks.find(key);
        // Point and start bookmarks create the entry; an end bookmark only completes a range
        // started in the same part and not yet ended, so a stray or repeated end is ignored.
        if (point || start) {
            if (found != m_marks.end())
                continue; // the first of a name counts, as names are meant to be unique
            Mark m;
            m.spelt = spelt;
            m.part = partIndex;
            m.prefix = reader.prefix().toString();
            m.after = after;
            // Only a start records rangeFrom, at its own '<'; rangeTo stays -1 until the end
            // element is met, so a start with no end leaves a range that removeBookmarked refuses.
            if (start)
                m.rangeFrom = text.lastIndexOf(QLatin1Char('<'), after - 1);
            m_marks.insert(key, m);
            m_bookmarkOrder << spelt;
            // Only point bookmarks are handed to the open rows and paragraphs; a range bookmark
            // never gets an enclosing span, so removeEnclosing refuses it.
            if (point) {
                // Kept by the innermost row and the innermost paragraph around it.
                for (qsizetype i = open.size() - 1; i >= 0; --i)
                    if (open[i].row) {
                        open[i].marks << key;
                        break;
                    }
                for (qsizetype i = open.size() - 1; i >= 0; --i)
                    if (!open[i].row) {
                        open[i].marks << key;
                        break;
                    }
            }
        } else if (found != m_marks.end() && found->part == partIndex && found->rangeFrom >= 0 && found->rangeTo < 0) {
            // after moves to the end element, so insertAfter on a range bookmark puts its text
            // behind the whole range.
            found->after = after;
            found->rangeTo = after;
        }
    }
    // A part with no element at all ends with sawRoot false and is refused like a parse error.
    if (reader.hasError() || !sawRoot)
        throw failed(QStringLiteral("%1 is no readable ODF document: %2 (line %3).")
                         .arg(m_name, reader.hasError() ? reader.errorString() : QStringLiteral("no document element"))
                         .arg(reader.lineNumber()));
}

// Case-insensitive, like every bookmark lookup here.
bool OdfDocument::hasBookmark(const QString& name) const {
    return m_marks.contains(name.toLower());
}

// Shared lookup for the three edit calls; a missing name is BookmarkMissing, reported as the
// caller spelled it.
const OdfDocument::Mark& OdfDocument::mark(const QString& bookmark) const {
    const auto found = m_marks.constFind(bookmark.toLower());
    if (found == m_marks.constEnd())
        throw AppError(ErrorNumber::BookmarkMissing,
                       QStringLiteral("The bookmark \"%1\" is not in the document %2.").arg(bookmark, m_name));
    return *found;
}

// The bookmark is checked before empty text is skipped, so a missing bookmark is an error even
// with nothing to insert. Each call adds one insertion, and several at the same bookmark come out
// in call order.
void OdfDocument::insertAfter(const QString& bookmark, const QString& text) {
    const Mark& m = mark(bookmark);
    if (text.isEmpty())
        return;
    m_parts[m.part].edits.append({m.after, -1, textMarkup(text, m.prefix)});
}

// Only a range whose start and end were both found can be taken out; the edit runs from the start
// element's '<' to just past the end element.
void OdfDocument::removeBookmarked(const QString& bookmark) {
    const Mark& m = mark(bookmark);
    if (m.rangeFrom < 0 || m.rangeTo < 0)
        throw AppError(ErrorNumber::BookmarkMissing,
                       QStringLiteral("The bookmark \"%1\" in the document %2 marks no range.").arg(bookmark, m_name));
    m_parts[m.part].edits.append({m.rangeFrom, m.rangeTo, {}});
}

// Point bookmarks only; the edit covers the innermost table row around the bookmark, or its
// innermost paragraph when no row encloses it.
void OdfDocument::removeEnclosing(const QString& bookmark) {
    const Mark& m = mark(bookmark);
    if (m.enclosingFrom < 0 || m.enclosingTo < 0)
        throw AppError(ErrorNumber::BookmarkMissing,
                       QStringLiteral("The bookmark \"%1\" in the document %2 stands in no row or paragraph.")
                           .arg(bookmark, m_name));
    m_parts[m.part].edits.append({m.enclosingFrom, m.enclosingTo, {}});
}

// Builds a part's text with its edits by copying the original between edit positions; part.text is
// left untouched, so rendering can be repeated. Example: "abcdef" with a removal of [1,3) and an
// insertion "X" at 4 copies "a", jumps to 3, copies "d", adds "X", then copies "ef", giving
// "adXef".
QString OdfDocument::rendered(const Part& part) const {
    if (part.edits.isEmpty())
        return part.text;
    QList<Edit> edits = part.edits;
    // In place order; text put where a range starts stays in front of the range.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        // Edits sort by offset; at equal offsets insertions come before removals, and the stable
        // sort keeps call order among equal edits.
        return a.at != b.at ? a.at < b.at : (a.removeTo < 0 && b.removeTo >= 0);
    });
    // Text put inside a range that goes is dropped with it.
    QList<std::pair<qsizetype, qsizetype>> removed;
    for (const Edit& e : edits) {
        if (e.removeTo >= 0)
            removed.append({e.at, e.removeTo});
    }
    // Strictly inside: an insertion at a removed range's first or last offset is kept, so text put
    // after a range bookmark survives removing that range.
    auto insideRemoved = [&](qsizetype at) {
        return std::any_of(removed.begin(), removed.end(),
                           [at](const auto& r) { return at > r.first && at < r.second; });
    };
    QString out;
    out.reserve(part.text.size() + part.text.size() / 4);
    qsizetype pos = 0;
    for (const Edit& e : edits) {
        // An edit starting before pos lies in a range already taken out and is skipped whole.
        if (e.at < pos)
            continue; // inside a range already taken out
        if (e.removeTo < 0 && insideRemoved(e.at))
            continue;
        out += QStringView(part.text).mid(pos, e.at - pos);
        pos = e.at;
        // A removal moves pos past its range without copying it; an insertion leaves pos where it
        // is.
        if (e.removeTo >= 0)
            pos = e.removeTo;
        else
            out += e.markup;
    }
    out += QStringView(part.text).mid(pos);
    return out;
}

// Only a flat document has a single whole part to render; a package's XML lives in separate
// entries.
QByteArray OdfDocument::flatXml() const {
    if (m_package)
        throw failed(QStringLiteral("The document %1 is a package and has no flat form.").arg(m_name));
    return rendered(m_parts.first()).toUtf8();
}

// The ending decides the form: .odt or .ott gives a package, any other ending gives flat XML,
// which throws for a package document.
void OdfDocument::save(const QString& path) const {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool asPackage = suffix == u"odt" || suffix == u"ott";
    if (!asPackage) {
        QString error;
        if (!Files::writeAtomically(path, flatXml(), &error))
            throw AppError(
                ErrorNumber::FileAccess,
                QStringLiteral("The document %1 cannot be written: %2").arg(QFileInfo(path).fileName(), error));
        return;
    }
    QList<Entry> entries;
    // A package is written back entry by entry in its original order, with content.xml and
    // styles.xml replaced by their rendered text.
    if (m_package) {
        entries = m_entries;
        for (Entry& e : entries) {
            if (e.part >= 0)
                e.data = rendered(m_parts[e.part]).toUtf8();
        }
    } else {
        // The split happens after rendering, so the edits are already in the sections copied out.
        const QString flat = rendered(m_parts.first());
        const FlatLayout layout = layoutOf(flat, m_name);
        const QString office = layout.rootPrefix.isEmpty() ? QString() : layout.rootPrefix + QLatin1Char(':');
        // Copies one office child verbatim with a trailing newline, or nothing when the flat file
        // lacks it.
        auto section = [&](const char* name) {
            const auto found = layout.children.constFind(QString::fromLatin1(name));
            return found == layout.children.constEnd()
                       ? QString()
                       : flat.mid(found->first, found->second - found->first) + QLatin1Char('\n');
        };
        // Wraps a body in a package root such as office:document-content, written with the flat
        // root's prefix, declarations and attributes, so every prefix used inside still resolves.
        auto rootOf = [&](const char* root, const QString& body) {
            return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<%1%2%3>\n")
                        .arg(office, QString::fromLatin1(root), layout.rootAttributes) +
                    body + QStringLiteral("</%1%2>\n").arg(office, QString::fromLatin1(root)))
                .toUtf8();
        };
        const QString mime = layout.mimeType.isEmpty() ? kTextMime : layout.mimeType;
        const QString version = layout.version.isEmpty() ? QStringLiteral("1.2") : layout.version;
        entries.append({QStringLiteral("mimetype"), mime.toUtf8()});
        // font-face-decls and automatic-styles go into both content.xml and styles.xml, so the
        // markup of either part finds them.
        entries.append({QStringLiteral("content.xml"),
                        rootOf("document-content", section("scripts") + section("font-face-decls") +
                                                       section("automatic-styles") + section("body"))});
        entries.append({QStringLiteral("styles.xml"),
                        rootOf("document-styles", section("font-face-decls") + section("styles") +
                                                      section("automatic-styles") + section("master-styles"))});
        entries.append({QStringLiteral("meta.xml"), rootOf("document-meta", section("meta"))});
        // settings.xml is written only when the flat file had office:settings; meta.xml is always
        // written, even with an empty body.
        const bool settings = layout.children.contains(QStringLiteral("settings"));
        if (settings)
            entries.append({QStringLiteral("settings.xml"), rootOf("document-settings", section("settings"))});
        QString manifest =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                           "manifest:version=\"%1\">\n"
                           " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"%1\" "
                           "manifest:media-type=\"%2\"/>\n")
                .arg(escapeAttribute(version), escapeAttribute(mime));
        // The manifest lists the root and each .xml entry added above. mimetype does not end in
        // .xml and is left out, and the manifest is appended after the loop, so it never lists
        // itself.
        for (const Entry& e : entries) {
            if (e.name.endsWith(QLatin1String(".xml")))
                manifest += QStringLiteral(" <manifest:file-entry manifest:full-path=\"%1\" "
                                           "manifest:media-type=\"text/xml\"/>\n")
                                .arg(e.name);
        }
        manifest += QStringLiteral("</manifest:manifest>\n");
        entries.append({QStringLiteral("META-INF/manifest.xml"), manifest.toUtf8()});
    }
    // Both forms end in the same zip writer.
    writePackage(path, entries);
}

// Adds the entries to a new archive that replaces any file at path; only zip_close writes it out.
void OdfDocument::writePackage(const QString& path, const QList<Entry>& entries) const {
    // libzip writes beside the target and renames the finished file into place.
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw AppError(
            ErrorNumber::FileAccess,
            QStringLiteral("The document %1 cannot be written: %2").arg(QFileInfo(path).fileName(), zipMessage(code)));
    QString problem;
    // The mime type comes first and uncompressed, so a reader can tell the file by its opening bytes.
    QList<const Entry*> ordered;
    // Pointers into entries, which the caller keeps alive for the whole call.
    for (const Entry& e : entries) {
        if (e.name == u"mimetype")
            ordered.prepend(&e);
        else
            ordered.append(&e);
    }
    for (const Entry* e : ordered) {
        // zip_source_buffer with freep 0 reads e->data in place and never frees it, so the bytes
        // must stay valid until zip_close; they do, because entries outlives the close.
        zip_source_t* source = zip_source_buffer(archive, e->data.constData(), zip_uint64_t(e->data.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, e->name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                   : -1;
        // A source that zip_file_add did not take is still owned here and must be freed.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            problem = QString::fromUtf8(zip_strerror(archive));
            break;
        }
        // The mimetype and already compressed images are stored; everything else is deflated.
        const bool store = e->name == u"mimetype" || e->name.endsWith(QLatin1String(".png")) ||
                           e->name.endsWith(QLatin1String(".jpg")) || e->name.endsWith(QLatin1String(".jpeg"));
        zip_set_file_compression(archive, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // zip_close frees the archive on success; only when it fails, or an add failed before it, is
    // the archive still open and discarded.
    if (problem.isEmpty() && zip_close(archive) != 0)
        problem = QString::fromUtf8(zip_strerror(archive));
    if (!problem.isEmpty()) {
        zip_discard(archive);
        throw AppError(
            ErrorNumber::FileAccess,
            QStringLiteral("The document %1 cannot be written: %2").arg(QFileInfo(path).fileName(), problem));
    }
}
