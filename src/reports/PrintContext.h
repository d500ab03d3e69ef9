#pragma once

#include "reports/DocumentEngine.h"
#include "reports/ReportFields.h"

#include <QPrinter>
#include <QString>
#include <functional>

class Database;
class QWidget;
struct Services;

// How a print screen asks for the printer and copies: true once the user confirms, with
// the choice left in printer; false when the user cancels. Tests put their own answer here.
using ChoosePrinter = std::function<bool(QPrinter& printer, QWidget* owner)>;

// The system's printer dialog, or the PDF file dialog on a computer without a printer.
bool SystemPrintDialog(QPrinter& printer, QWidget* owner);

// What the print screens share: the services, the database, the report values, the word
// processor, the printer question and the "Printing........" window.
struct PrintContext {
    PrintContext(Services& s, Database& database, ReportState& reportState, DocumentEngine& engine)
        : services(s), db(database), reports(reportState), documents(engine) {}

    Services& services;
    Database& db;
    ReportState& reports;
    DocumentEngine& documents;
    ChoosePrinter choosePrinter = SystemPrintDialog;
    std::function<void(const QString&)> showPrintWait;
    std::function<void()> closePrintWait;

    // Asks for the word processor's printer and starts a print run; false when the user cancels.
    bool askPrinter(QWidget* owner) {
        if (choosePrinter && !choosePrinter(documents.printer(), owner))
            return false;
        documents.beginPrintRun();
        return true;
    }
    // Ends the print run; when it went to PDF files, says which, in order.
    void finishPrintRun();
    void waitShow(const QString& text) {
        if (showPrintWait)
            showPrintWait(text);
    }
    void waitClose() {
        if (closePrintWait)
            closePrintWait();
    }
};
