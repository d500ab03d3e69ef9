/*
 * Finds tab sheet PDFs in the program's Tabsheets folder and shows or prints them. A
 * case-insensitive lookup turns names into paths and refuses names that are not plain. ShowPDF and
 * PrintPDF run inside ErrorTrap::guard, report missing sheets as information messages, and hand
 * the found paths to a TabSheetOutput. PdfTabSheetOutput opens a preview window whose print action
 * leads back into print. Printing renders through PdfPages onto a QPrinter and turns any problem
 * into a message for the caller to show.
 */
#include "supplements/TabSheets.h"

#include "controls/PdfView.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

const QString kModule = QStringLiteral("PDF.Bas");

} // namespace

void PdfTabSheetOutput::show(const QString& filePath, QWidget* owner) {
    // The window deletes itself when closed, so nothing here keeps or frees it.
    auto* window = new PdfPreview(filePath, QFileInfo(filePath).fileName(), owner);
    window->setObjectName(QStringLiteral("frmPDF"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The preview's print action always asks for a printer first, with the preview as owner.
    // Because this is captured, the output object must outlive any preview it opened.
    window->setPrintAction([this, window, filePath] { print({filePath}, true, window); });
    window->show();
}

std::optional<QString> PdfTabSheetOutput::print(const QStringList& filePaths, bool ask, QWidget* owner) {
    if (filePaths.isEmpty())
        return std::nullopt;
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    // Without a printer the sheets go to a PDF file the user names, as everywhere else.
    if (ask || QPrinterInfo::availablePrinterNames().isEmpty()) {
        if (!PdfPages::choosePrinter(printer, owner, QFileInfo(filePaths.first()).completeBaseName()))
            return std::nullopt; // the user chose not to print
    }
    return printTo(printer, filePaths);
}

std::optional<QString> PdfTabSheetOutput::printTo(QPrinter& printer, const QStringList& filePaths) {
    QStringList unreadable;
    // A problem reported by PdfPages takes precedence. Only when printing went through are
    // unreadable files named, for example "These tab sheets could not be read: a.pdf, b.pdf."
    if (std::optional<QString> problem = PdfPages::printTo(printer, filePaths, &unreadable))
        return problem;
    if (!unreadable.isEmpty())
        return QStringLiteral("These tab sheets could not be read: %1.").arg(unreadable.join(QStringLiteral(", ")));
    return std::nullopt;
}

namespace TabSheets {

QString folder(const QString& programFolder) {
    const QString found = Files::findNoCase(programFolder, QStringLiteral("Tabsheets"));
    // When no folder of any letter case exists, the plain Tabsheets path under the program folder
    // is returned anyway, so callers always get a path.
    return found.isEmpty() ? QDir(programFolder).filePath(QStringLiteral("Tabsheets")) : found;
}

QStringList list(const QString& programFolder) {
    QDir dir(folder(programFolder));
    // Only readable files matching *.pdf are listed, sorted by name without regard to case. A
    // folder that is absent gives an empty list.
    QStringList names =
        dir.entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    return names;
}

std::optional<QString> pathFor(const QString& programFolder, const QString& name) {
    // A name that is not plain is refused before any lookup and treated the same as a missing
    // file.
    if (!isPlainName(name))
        return std::nullopt;
    const QString found = Files::findNoCase(folder(programFolder), name.trimmed());
    // A match that is a folder rather than a file counts as missing.
    if (found.isEmpty() || !QFileInfo(found).isFile())
        return std::nullopt;
    return found;
}

namespace {

QString missingMessage(const QStringList& names) {
    // One missing sheet is quoted on its own, and several are joined with commas in one message.
    if (names.size() == 1)
        return QStringLiteral("The tab sheet \"%1\" is not in the Tabsheets folder.").arg(names.first());
    return QStringLiteral("These tab sheets are not in the Tabsheets folder: %1.")
        .arg(names.join(QStringLiteral(", ")));
}

} // namespace

void ShowPDF(Services& s, TabSheetOutput& out, const QString& name, QWidget* owner) {
    ErrorTrap::guard(s, kModule, QStringLiteral("ShowPDF"), [&] {
        if (name.trimmed().isEmpty())
            return;
        const std::optional<QString> path = pathFor(s.ProgramFolder, name);
        if (!path) {
            // A bad name and a missing file give the same message, naming the sheet as it was
            // given.
            s.messages.show(missingMessage({name}), ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        out.show(*path, owner);
    });
}

void PrintPDF(Services& s, TabSheetOutput& out, const QStringList& names, bool ask, QWidget* owner) {
    ErrorTrap::guard(s, kModule, QStringLiteral("PrintPDF"), [&] {
        QStringList paths;
        QStringList missing;
        for (const QString& name : names) {
            // Blank names are skipped and are not reported as missing.
            if (name.trimmed().isEmpty())
                continue;
            if (const std::optional<QString> path = pathFor(s.ProgramFolder, name))
                paths << *path;
            else
                missing << name;
        }
        // Missing sheets are reported first, and the rest still go to print. With
        // PdfTabSheetOutput, an empty list of paths returns before any printer dialog opens.
        if (!missing.isEmpty())
            s.messages.show(missingMessage(missing), ErrorTrap::ProductTitle, MsgIcon::Information);
        if (const std::optional<QString> problem = out.print(paths, ask, owner))
            s.messages.show(*problem, ErrorTrap::ProductTitle, MsgIcon::Information);
    });
}

} // namespace TabSheets
