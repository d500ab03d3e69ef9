/*
 * Keeps at most one OdfDocument as the active document and turns it into PDF through m_converter,
 * both for printing and for the preview window. Every edit clears m_savedCopy, so show() writes a
 * fresh copy whenever the document has changed. A print run shares m_runChosen, m_runDeclined and
 * m_runFiles between beginPrintRun, printOut and endPrintRun. These flags decide which PDF file
 * each printed document may write. The printer is created on first use and reused for every later
 * print.
 */
#include "reports/LibreOfficeEngine.h"

#include "controls/PdfView.h"
#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "core/Folders.h"
#include "core/Messages.h"
#include "core/Services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString kPreviewModule = QStringLiteral("frmReportPreview");

AppError failed(const QString& text) {
    return AppError(ErrorNumber::DocumentFailed, text);
}

} // namespace

// Default options: the converter's own defaults and an empty work folder, which the next
// constructor replaces with the per-user cache.
LibreOfficeEngine::LibreOfficeEngine() : LibreOfficeEngine(Options{}) {}

LibreOfficeEngine::LibreOfficeEngine(Options options)
    : m_converter(options.office), m_workFolder(std::move(options.workFolder)) {
    if (m_workFolder.isEmpty())
        m_workFolder = Folders::cache();
}

// m_preview is a QPointer, so a preview already closed (it deletes itself on close) is skipped.
// Deleting a preview still open keeps its buttons, whose handlers capture this, from outliving the
// engine.
LibreOfficeEngine::~LibreOfficeEngine() {
    if (m_preview)
        delete m_preview.data();
}

OdfDocument& LibreOfficeEngine::active() {
    if (!m_active)
        throw failed(QStringLiteral("There is no open document."));
    return *m_active;
}

void LibreOfficeEngine::open(const QString& path) {
    // If load throws, the assignment never happens, so the previous active document and its saved
    // copy stay as they were.
    m_active = OdfDocument::load(path);
    m_savedCopy.clear();
}

void LibreOfficeEngine::add() {
    m_active = OdfDocument::blank();
    m_savedCopy.clear();
}

void LibreOfficeEngine::insertAfter(const QString& bookmark, const QString& text) {
    active().insertAfter(bookmark, text);
    // Any change makes the last saved file stale, so show() must write a new one before the
    // preview offers it.
    m_savedCopy.clear();
}

void LibreOfficeEngine::removeBookmarked(const QString& bookmark) {
    active().removeBookmarked(bookmark);
    m_savedCopy.clear();
}

void LibreOfficeEngine::removeEnclosing(const QString& bookmark) {
    active().removeEnclosing(bookmark);
    m_savedCopy.clear();
}

void LibreOfficeEngine::close() {
    m_active.reset();
    m_savedCopy.clear();
}

QPrinter& LibreOfficeEngine::printer() {
    if (!m_printer) {
        // Created on first use and then kept, so choices made in the print dialogs persist across
        // documents.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setResolution(300);
    }
    return *m_printer;
}

void LibreOfficeEngine::warmUp() {
    m_converter.warmUp();
}

void LibreOfficeEngine::saveAs(const QString& path) {
    OdfDocument& doc = active();
    // The folder is checked first so that a missing folder is reported as BadDocumentName.
    // m_savedCopy is set only after save returns without throwing.
    if (!QFileInfo(path).absoluteDir().exists())
        throw AppError(ErrorNumber::BadDocumentName,
                       QStringLiteral("The folder for %1 does not exist.").arg(QFileInfo(path).fileName()));
    doc.save(path);
    m_savedCopy = path;
}

QString LibreOfficeEngine::activePdf(const QString& pdfPath) {
    // For a PDF at print-abc/document.pdf, the source is print-abc/document-document.odt (or
    // .fodt). If toPdf throws, the remove is never reached and that source file stays.
    OdfDocument& doc = active();
    // Written beside the PDF in the form it was read, for the preview as for the printer: the
    // same filled document makes the same pages (a flat template repacked lays out differently).
    const QString source = QFileInfo(pdfPath).dir().filePath(
        QFileInfo(pdfPath).completeBaseName() +
        (doc.isPackage() ? QStringLiteral("-document.odt") : QStringLiteral("-document.fodt")));
    doc.save(source);
    m_converter.toPdf(source, pdfPath);
    QFile::remove(source);
    return pdfPath;
}

void LibreOfficeEngine::beginPrintRun() {
    m_runFiles.clear();
    // Marks the printer as chosen, so the run's first document may replace the file the user
    // picked.
    m_runChosen = true;
    m_runDeclined = false;
}

QStringList LibreOfficeEngine::endPrintRun() {
    const QStringList files = m_runFiles;
    m_runFiles.clear();
    m_runChosen = false;
    m_runDeclined = false;
    return files;
}

void LibreOfficeEngine::printOut(int copies) {
    OdfDocument& doc = active();
    QPrinter& target = printer();
    // Only a native printer target with no installed printers falls into the save-to-PDF path.
    if (target.outputFormat() == QPrinter::NativeFormat && QPrinterInfo::availablePrinterNames().isEmpty()) {
        // No printer: the run goes to a PDF file the user names, as every print path offers.
        if (m_runDeclined)
            return;
        const QString suggested = PdfPages::suggestedPdfName(QFileInfo(doc.name()).completeBaseName());
        // Without services there is no dialog; the empty name counts as declining.
        const QString file = m_services ? m_services->messages.saveFileName(QStringLiteral("Save as PDF"), suggested,
                                                                            QStringLiteral("*.pdf"))
                                        : QString();
        if (file.isEmpty()) {
            m_runDeclined = true;
            return;
        }
        target.setOutputFormat(QPrinter::PdfFormat);
        target.setOutputFileName(file);
        m_runChosen = true; // the file dialog asked before replacing it
        // Emptying the run list lets this document take the chosen name itself, under the rule
        // below.
        m_runFiles.clear();
    }
    QDir().mkpath(m_workFolder);
    // The scratch folder and the PDF in it are deleted when printOut returns, however it returns.
    QTemporaryDir scratch(QDir(m_workFolder).filePath(QStringLiteral("print-XXXXXX")));
    if (!scratch.isValid())
        throw AppError(ErrorNumber::FileAccess,
                       QStringLiteral("Cannot write in the folder %1: %2")
                           .arg(QDir::toNativeSeparators(m_workFolder), scratch.errorString()));
    const QString pdf = activePdf(QDir(scratch.path()).filePath(QStringLiteral("document.pdf")));
    // For example, copies 0 with the printer set to 3 gives 3 wanted, which goes through the
    // printer path below rather than a file copy.
    const int wanted = copies > 0 ? copies : target.copyCount();
    const QString chosenFile = target.outputFormat() == QPrinter::PdfFormat ? target.outputFileName() : QString();
    QString file = chosenFile;
    // The chosen file is reused only by the first document of a run in which the printer was
    // chosen. A later document, or any document outside such a run, gets a free name beside the
    // file when it already exists.
    if (!file.isEmpty() && !(m_runChosen && m_runFiles.isEmpty()) && QFileInfo::exists(file))
        file = PdfPages::freeName(file);
    if (!file.isEmpty() && wanted <= 1) {
        // Printing one copy to a PDF file gets the document itself: its text stays text.
        QFile::remove(file);
        if (!QFile::copy(pdf, file))
            throw AppError(ErrorNumber::FileAccess,
                           QStringLiteral("The document cannot be written to %1.").arg(QFileInfo(file).fileName()));
        m_runFiles << file;
        return;
    }
    // The dialog's copy count and file name are restored afterwards, so the next document starts
    // from what the user chose, not from this document's overrides.
    const int chosenCopies = target.copyCount();
    if (copies > 0)
        target.setCopyCount(copies);
    target.setDocName(QFileInfo(doc.name()).completeBaseName());
    if (!file.isEmpty())
        target.setOutputFileName(file);
    const std::optional<QString> problem = PdfPages::printTo(target, {pdf});
    target.setCopyCount(chosenCopies);
    if (!file.isEmpty()) {
        target.setOutputFileName(chosenFile);
        m_runFiles << file;
    }
    // The error is thrown only after the printer settings are restored and the written file is
    // recorded.
    if (problem)
        throw failed(*problem);
}

void LibreOfficeEngine::show(const QString& title) {
    OdfDocument& doc = active();
    // Without a current saved copy, the document is saved as <name>.odt in the work folder; that
    // copy becomes what the editor button opens.
    if (m_savedCopy.isEmpty()) {
        QDir().mkpath(m_workFolder);
        saveAs(QDir(m_workFolder).filePath(QFileInfo(doc.name()).completeBaseName() + QStringLiteral(".odt")));
    }
    const QString copy = m_savedCopy;
    const QFileInfo copyInfo(copy);
    // The PDF sits beside the saved copy under the same base name, so a later preview of the same
    // document reuses the same file.
    const QString pdf = copyInfo.dir().filePath(copyInfo.completeBaseName() + QStringLiteral(".pdf"));
    // One preview at a time: the next one replaces its files.
    if (m_preview)
        m_preview->close();
    activePdf(pdf);

    // The window belongs to m_owner and deletes itself when closed, and m_preview then reads as
    // null.
    auto* window = new PdfPreview(pdf, title, m_owner);
    window->setObjectName(QStringLiteral("frmReportPreview"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* editor = window->addButton(QStringLiteral("cmdOpenEditor"), QStringLiteral("Open in &Word Processor"));
    // The copy is captured by value, so a later saveAs does not change which file this preview's
    // button opens.
    QObject::connect(editor, &QPushButton::clicked, window, [this, copy] {
        try {
            edit(copy);
        } catch (const AppError& e) {
            report(e, QStringLiteral("cmdOpenEditor_Click"));
        }
    });
    window->setPrintAction([this, window, pdf, title] {
        // If the user cancels the printer dialog, nothing happens.
        if (!PdfPages::choosePrinter(printer(), window, title))
            return;
        QPrinter& target = printer();
        // One copy to a named PDF file is a plain copy of the preview's PDF, so its text stays
        // selectable.
        if (target.outputFormat() == QPrinter::PdfFormat && !target.outputFileName().isEmpty() &&
            target.copyCount() <= 1) {
            // The document itself, its text kept as text; the dialog asked before replacing the file.
            const QString file = target.outputFileName();
            QFile::remove(file);
            if (!QFile::copy(pdf, file)) {
                report(AppError(
                           ErrorNumber::FileAccess,
                           QStringLiteral("The document cannot be written to %1.").arg(QDir::toNativeSeparators(file))),
                       QStringLiteral("cmdPrint_Click"));
                return;
            }
            if (m_services)
                m_services->messages.show(
                    QStringLiteral("The printout was saved as the PDF file %1.").arg(QDir::toNativeSeparators(file)),
                    ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        // Any other target renders the pages; a failure is reported through report() rather than
        // thrown, because this runs from a button.
        if (const std::optional<QString> problem = PdfPages::printTo(target, {pdf}))
            report(failed(*problem), QStringLiteral("cmdPrint_Click"));
    });
    m_preview = window;
    window->showMaximized();
    window->raise();
    window->activateWindow();
}

void LibreOfficeEngine::report(const AppError& e, const QString& routine) {
    // Without services, a failure only goes to the Qt warning log, and the user sees nothing.
    if (m_services)
        ErrorTrap::ReportError(*m_services, e, kPreviewModule, routine);
    else
        qWarning("%s", e.what());
}

void LibreOfficeEngine::edit(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw AppError(ErrorNumber::DocumentNotFound,
                       QStringLiteral("The document %1 cannot be found.").arg(QFileInfo(path).fileName()));
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // The openUrl hook, when set, replaces the desktop call; an empty hook falls back to
    // QDesktopServices.
    const bool opened = openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened)
        throw failed(QStringLiteral("No program on this computer opens %1. Install LibreOffice Writer (the package "
                                    "libreoffice-writer) to edit it.")
                         .arg(QFileInfo(path).fileName()));
}

std::shared_ptr<DocumentEngine> MakeDocumentEngine(Services& s) {
    // Setting the services lets the preview buttons report failures and lets printOut ask for a
    // PDF file name when there is no printer.
    auto engine = std::make_shared<LibreOfficeEngine>();
    engine->setServices(&s);
    return engine;
}
