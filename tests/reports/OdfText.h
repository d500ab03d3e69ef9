/*
 * Collects the visible text of each ODF text paragraph and heading from XML with a streaming
 * reader, so tests can compare document content as plain strings. Nested paragraphs feed the
 * outermost one, and a parse error is reported as a last entry.
 */
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QXmlStreamReader>

// The text of every paragraph of ODF XML, blanks, tabs and line breaks as a reader sees them,
// with the paragraphs of headers and footers included.
inline QStringList odfParagraphs(const QByteArray& xml) {
    const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
    QStringList paragraphs;
    QXmlStreamReader reader(xml);
    // Counts open p/h elements, so the text of a paragraph nested inside another joins the outer
    // one, and only the outermost close emits a string.
    int depth = 0;
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        const bool text = reader.namespaceUri() == textNs;
        if (reader.isStartElement() && text) {
            const QStringView name = reader.name();
            if (name == u"p" || name == u"h") {
                if (depth++ == 0)
                    current.clear();
            } else if (name == u"s") {
                // A text:s element with c="3" adds three spaces. A missing or non-numeric c reads
                // as 0 and is raised to one space.
                const int count = reader.attributes().value(textNs, QStringLiteral("c")).toInt();
                current += QString(std::max(1, count), u' ');
            } else if (name == u"tab") {
                current += u'\t';
            } else if (name == u"line-break") {
                current += u'\n';
            }
        } else if (reader.isCharacters() && depth > 0) {
            current += reader.text();
        } else if (reader.isEndElement() && text && (reader.name() == u"p" || reader.name() == u"h")) {
            if (--depth == 0)
                paragraphs << current;
        }
    }
    // The paragraphs read so far are kept, and the error text is appended so any comparison fails
    // visibly.
    if (reader.hasError())
        paragraphs << QStringLiteral("XML ERROR: ") + reader.errorString();
    return paragraphs;
}
