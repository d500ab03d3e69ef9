#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An ODF text document being filled: a flat one (.fodt, one XML file) or a package (.odt, a
// zip of XML parts). Bookmarks are found in the body and in the page styles (headers and
// footers) without regard to letter case. Changes are kept beside the text and applied when
// the document is written, so the file it came from is never touched and the rest of the
// XML stays exactly as it was.
class OdfDocument {
public:
    // Reads a .fodt or .odt file. A missing file is DocumentNotFound; a file that is no ODF
    // text document is DocumentFailed.
    static OdfDocument load(const QString& path);
    // A flat document from its XML; name only names it in messages.
    static OdfDocument fromFlatXml(const QByteArray& xml, const QString& name);
    // A new empty text document.
    static OdfDocument blank();

    // The file name it came from, for messages.
    const QString& name() const { return m_name; }
    bool isPackage() const { return m_package; }
    // Every bookmark as spelt in the document, in document order (range bookmarks once).
    QStringList bookmarks() const { return m_bookmarkOrder; }
    bool hasBookmark(const QString& name) const;

    // Puts text right after the bookmark (after the end of a range bookmark), where it takes
    // the paragraph's look. Blanks, tabs and line breaks are kept. A missing bookmark is
    // BookmarkMissing.
    void insertAfter(const QString& bookmark, const QString& text);
    // Takes out a range bookmark with everything between its start and end, text put inside
    // it included. A missing or point bookmark is BookmarkMissing.
    void removeBookmarked(const QString& bookmark);
    // Takes out the table row a bookmark stands in, or its paragraph when it is in no table: a
    // row or line left empty prints as a gap.
    void removeEnclosing(const QString& bookmark);

    // The document with its changes, as a flat (.fodt) or packaged (.odt) file by the ending of
    // the path, written beside it and renamed into place. A package cannot become flat.
    void save(const QString& path) const;
    // The flat XML with the changes (flat documents only).
    QByteArray flatXml() const;

private:
    struct Edit {
        qsizetype at = 0;
        qsizetype removeTo = -1; // -1: an insertion at `at`
        QString markup;
    };
    struct Part {
        QString entry; // the package entry; empty for a flat document
        QString text;
        QList<Edit> edits;
    };
    struct Mark {
        QString spelt;
        int part = 0;
        QString prefix;               // how this part spells the text namespace
        qsizetype after = 0;          // just after the bookmark (or its end)
        qsizetype rangeFrom = -1;     // a range bookmark: from its start element...
        qsizetype rangeTo = -1;       // ...to just after its end element
        qsizetype enclosingFrom = -1; // the table row (or else the paragraph) it stands in
        qsizetype enclosingTo = -1;
    };
    struct Entry {
        QString name;
        QByteArray data;
        int part = -1; // an XML part kept in m_parts, written from there
    };

    void addPart(QString entry, QString text);
    void indexPart(int part);
    const Mark& mark(const QString& bookmark) const;
    QString rendered(const Part& part) const;
    void writePackage(const QString& path, const QList<Entry>& entries) const;

    QString m_name;
    bool m_package = false;
    QList<Part> m_parts;
    QList<Entry> m_entries;       // a package's other entries, in their order
    QHash<QString, Mark> m_marks; // by lower-case name
    QStringList m_bookmarkOrder;
};
