#include "reports/PaperForms.h"

#include "reports/DocumentEngine.h"
#include "reports/Education.h"

#include <QPrintDialog>
#include <QString>

#include "reports/PrintContext.h"

namespace {

void printForm(DocumentEngine& documents, const QString& programFolder, const QString& name, int copies) {
    documents.open(ProgramDocumentPath(programFolder, name));
    try {
        documents.printOut(std::max(1, copies));
    } catch (...) {
        documents.close();
        throw;
    }
    documents.close();
}

} // namespace

bool SystemPrintDialog(QPrinter& printer, QWidget* owner) {
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

void PrintSurveyForms(DocumentEngine& documents, const QString& programFolder, int copies) {
    printForm(documents, programFolder, QStringLiteral("SSF.lsl"), copies);
}

void PrintBlankScheduler(DocumentEngine& documents, const QString& programFolder, int copies) {
    printForm(documents, programFolder, QStringLiteral("BlankPL.doc"), copies);
}
