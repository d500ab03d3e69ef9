/*
 * A test double for the word processor that holds at most one OdfDocument in an optional. open and
 * add replace it and clear applied, and the three merge methods edit it and log each step into
 * applied. printOut, saveAs and show act on it, and close drops it. calls records each request in
 * order. A merge, print or save with no document open fails inside std::optional::value with
 * bad_optional_access, so a test must call open or add first.
 */
#include "support/RecordingEngine.h"

#include "core/AppError.h"

#include <QDir>
#include <QFileInfo>

RecordingEngine::RecordingEngine() {
    // Nothing reaches a real queue even if a test prints through this printer.
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    // Output goes to a file inside the temporary folder, which is removed with it.
    m_printer.setOutputFileName(QDir(m_dir.path()).filePath(QStringLiteral("printer.pdf")));
}

void RecordingEngine::open(const QString& path) {
    calls << QStringLiteral("open ") + QFileInfo(path).fileName();
    // applied is cleared here so it lists only the steps for the document opened last.
    applied.clear();
    m_document = OdfDocument::load(path);
}

void RecordingEngine::add() {
    calls << QStringLiteral("add");
    applied.clear();
    m_document = OdfDocument::blank();
}

void RecordingEngine::insertAfter(const QString& bookmark, const QString& text) {
    m_document.value().insertAfter(bookmark, text);
    applied << MergeStep{bookmark, text};
}

void RecordingEngine::removeBookmarked(const QString& bookmark) {
    m_document.value().removeBookmarked(bookmark);
    applied << MergeStep{bookmark, {}, true};
}

void RecordingEngine::removeEnclosing(const QString& bookmark) {
    m_document.value().removeEnclosing(bookmark);
    applied << MergeStep::dropRowOf(bookmark);
}

void RecordingEngine::printOut(int copies) {
    // The document is read before failPrint is checked, so printing with nothing open still fails
    // on the empty optional.
    const OdfDocument& doc = m_document.value();
    if (failPrint) {
        // The error is copied and failPrint is reset before throwing, so only the next print
        // fails. The one after that succeeds.
        const AppError error = *failPrint;
        failPrint.reset();
        throw error;
    }
    // Two copies give "print Name x2". Zero or fewer give just "print Name".
    calls << QStringLiteral("print %1%2").arg(doc.name(), copies > 0 ? QStringLiteral(" x%1").arg(copies) : QString());
    printed << doc.name();
    // For a packaged document, lastPrinted keeps the flat XML of the earlier print.
    if (!doc.isPackage())
        lastPrinted = doc.flatXml();
}

void RecordingEngine::saveAs(const QString& path) {
    // As the real one: a copy into a folder that does not exist is error 5152.
    if (!QFileInfo(path).absoluteDir().exists())
        throw AppError(ErrorNumber::BadDocumentName,
                       QStringLiteral("The folder for %1 does not exist.").arg(QFileInfo(path).fileName()));
    // The save happens before recording, so a failed save leaves no "saveAs" entry in calls.
    m_document.value().save(path);
    calls << QStringLiteral("saveAs ") + QFileInfo(path).fileName();
}

void RecordingEngine::show(const QString& title) {
    if (!m_document)
        throw AppError(ErrorNumber::DocumentFailed, QStringLiteral("There is no open document."));
    calls << QStringLiteral("show ") + title;
    shown << title;
}

void RecordingEngine::edit(const QString& path) {
    calls << QStringLiteral("edit ") + QFileInfo(path).fileName();
}

void RecordingEngine::close() {
    calls << QStringLiteral("close");
    // After close, merge and print calls need a new open or add.
    m_document.reset();
}
