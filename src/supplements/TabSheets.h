#pragma once

#include "core/Files.h"

#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;
struct Services;

// Shows and prints tab sheets: the maker's one-page PDF on a supplement.
class TabSheetOutput {
public:
    virtual ~TabSheetOutput() = default;
    // Shows the file in a window of its own, owned by owner.
    virtual void show(const QString& filePath, QWidget* owner) = 0;
    // Prints the files in order as one job; with ask the user chooses the printer (and may
    // cancel) first. Returns a message for the user when nothing could be printed.
    virtual std::optional<QString> print(const QStringList& filePaths, bool ask, QWidget* owner) = 0;
};

// QtPdf on screen; the pages rendered onto the system's printer.
class PdfTabSheetOutput : public TabSheetOutput {
public:
    void show(const QString& filePath, QWidget* owner) override;
    std::optional<QString> print(const QStringList& filePaths, bool ask, QWidget* owner) override;
    // Renders every page of the files onto a printer already set up, each fitted to the
    // page; a message when something could not be printed.
    static std::optional<QString> printTo(QPrinter& printer, const QStringList& filePaths);
};

namespace TabSheets {

// The program folder's Tabsheets folder, matched without regard to letter case.
QString folder(const QString& programFolder);
// The tab sheet files there, sorted by name.
QStringList list(const QString& programFolder);
// Whether a name can only mean a file inside the Tabsheets folder: the rule the catalogue import checks too.
using Files::isPlainName;
// The file of a tab sheet name, or nothing when the name is not plain or the file is missing.
std::optional<QString> pathFor(const QString& programFolder, const QString& name);

// Shows one tab sheet; an empty name does nothing. A bad name or a missing file is a message,
// and the caller goes on.
void ShowPDF(Services& s, TabSheetOutput& out, const QString& name, QWidget* owner);
// Prints the named tab sheets in order, skipping empty names; the missing ones are named in
// one message and the rest still print.
void PrintPDF(Services& s, TabSheetOutput& out, const QStringList& names, bool ask, QWidget* owner);

} // namespace TabSheets
