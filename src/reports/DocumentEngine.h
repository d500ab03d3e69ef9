#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;
struct Services;

// The word processor as the program drives it: one active document at a time, opened from a
// file, filled at its bookmarks, then printed, saved or shown. Every failure is an AppError:
// DocumentNotFound, BookmarkMissing, OfficeMissing, DocumentFailed, or BadDocumentName when a
// copy is saved into a folder that does not exist.
class DocumentEngine {
public:
    virtual ~DocumentEngine() = default;

    // Opens a document file (.fodt or .odt) as the active document.
    virtual void open(const QString& path) = 0;
    // A new empty active document.
    virtual void add() = 0;
    // Puts text right after a bookmark of the active document; names match without regard to case.
    virtual void insertAfter(const QString& bookmark, const QString& text) = 0;
    // Takes a range bookmark of the active document out with everything it holds.
    virtual void removeBookmarked(const QString& bookmark) = 0;
    // Takes out the table row a bookmark stands in, or its paragraph outside a table.
    virtual void removeEnclosing(const QString& bookmark) = 0;
    // Prints the active document and returns once the printer has it. copies 0: as many as the
    // printer is set to.
    virtual void printOut(int copies = 0) = 0;
    // Writes the active document to path (.odt or .fodt); the copy is what show() and edit offer.
    virtual void saveAs(const QString& path) = 0;
    // Shows the active document to the user in the preview window, where it can be printed or
    // opened in the desktop's word processor; the program keeps no hold on it.
    virtual void show(const QString& title) = 0;
    // Opens a document file in the desktop's word processor for the user.
    virtual void edit(const QString& path) = 0;
    // Closes the active document without saving it.
    virtual void close() = 0;

    // The printer printOut uses; the print dialogs let the user choose it and its copies.
    virtual QPrinter& printer() = 0;
    // Where copies for the user go (the per-user cache; the program folder may be read-only).
    virtual QString workFolder() const = 0;
    // Gets the word processor going ahead of the first document, where that saves time.
    virtual void warmUp() {}

    // A print run: what is printed from the moment the printer was chosen until the run ends.
    // On a printer that writes a PDF file, the run's first document takes the chosen file and
    // every later one (or one printed without the printer being chosen again) a free name
    // beside it: no document overwrites another, nor a file the user was not asked about.
    virtual void beginPrintRun() {}
    // The files the run wrote, in order (none on a real printer); the next run starts afresh.
    virtual QStringList endPrintRun() { return {}; }
    // The window previews open in front of, and belong to.
    virtual void setPreviewOwner(QWidget* owner) { (void)owner; }
};

// The program's word processor: LibreOffice behind our own filler, reporting the failures of
// its preview window's buttons through the error trap of s.
std::shared_ptr<DocumentEngine> MakeDocumentEngine(Services& s);
