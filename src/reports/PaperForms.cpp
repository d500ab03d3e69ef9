/*
 * Prints the program folder's blank paper forms through the word processor, and after a print run
 * tells the user which PDF files were written. Each form is opened, printed, then closed, and the
 * close also happens when printing throws, before the failure goes on to the caller.
 */
#include "reports/PaperForms.h"

#include "controls/PdfView.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "reports/DocumentEngine.h"
#include "reports/Education.h"
#include "reports/PrintContext.h"

#include <QDir>
#include <QString>

namespace {

void printForm(DocumentEngine& documents, const QString& programFolder, const QString& name, int copies) {
    documents.open(ProgramDocumentPath(programFolder, name));
    try {
        // A copy count of zero or below still prints one copy; for example, copies 0 prints 1.
        documents.printOut(std::max(1, copies));
    } catch (...) {
        // Closing before the rethrow keeps a failed form from staying open in the engine for the
        // next print.
        documents.close();
        throw;
    }
    documents.close();
}

} // namespace

bool SystemPrintDialog(QPrinter& printer, QWidget* owner) {
    return PdfPages::choosePrinter(printer, owner);
}

void PrintSurveyForms(DocumentEngine& documents, const QString& programFolder, int copies) {
    printForm(documents, programFolder, QStringLiteral("SSF.lsl"), copies);
}

void PrintBlankScheduler(DocumentEngine& documents, const QString& programFolder, int copies) {
    printForm(documents, programFolder, QStringLiteral("BlankPL.doc"), copies);
}

void PrintContext::finishPrintRun() {
    const QStringList files = documents.endPrintRun();
    // An empty list means no PDF file came out of the run, so the user is told nothing.
    if (files.isEmpty())
        return;
    QStringList shown;
    for (const QString& f : files)
        shown << QDir::toNativeSeparators(f);
    // One file gets a single sentence; several are listed one per line in the order printed.
    services.messages.show(
        files.size() == 1 ? QStringLiteral("The printout was saved as the PDF file %1.").arg(shown.first())
                          : QStringLiteral("The printouts were saved as these PDF files, in the order printed:\n\n%1")
                                .arg(shown.join(u'\n')),
        ErrorTrap::ProductTitle, MsgIcon::Information);
}
